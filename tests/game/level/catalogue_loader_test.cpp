// The catalogue and theme files: the shipped files load and obey the rules; every broken rule gives
// one line naming the file and the fault, and leaves the catalogue untouched.
#include "game/level/catalogue_loader.h"

#include "tests/game/level/level_world.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <set>

namespace {

using nlohmann::json;

// Tests the parsers by spoiling good documents. GoodFruit, GoodKnives and GoodThemes build the
// smallest lists the rules accept; each BadCase then breaks one of them and names a fragment of
// the fault it expects. The parsers return an empty string on success or a single line beginning
// with the file's name, and fill the output passed in only on success. Other tests load the
// shipped files and check the values that a good document yields.
json GoodFruit() {
  json list = json::array();
  for (int i = 0; i < kMinFruit; ++i)
    list.push_back({{"asset", i == 0 ? "Default" : "Fruit" + std::to_string(i)},
                    {"name", "Fruit " + std::to_string(i)},
                    {"icon", "icon"},
                    {"preunlocked", i == 0},
                    {"distance", 1.0 + 0.25 * i},
                    {"colorA", "#ff0000"},
                    {"colorB", "#00ff0080"},
                    {"body", "#123456"},
                    {"shape", "sphere"},
                    {"size", {0.5, 0.5, 0.5}},
                    {"pieces", 2}});
  return {{"format", 1}, {"fruit", list}};
}

// The smallest knife file that passes. Only the first skin is named "Default" and pre-unlocked, so
// a case can break either rule by editing entry 0.
json GoodKnives() {
  json list = json::array();
  for (int i = 0; i < kMinKnives; ++i)
    list.push_back({{"asset", i == 0 ? "Default" : "Knife" + std::to_string(i)},
                    {"name", "Knife " + std::to_string(i)},
                    {"icon", "icon"},
                    {"preunlocked", i == 0},
                    {"blade", "#cccccc"},
                    {"handle", "#442200"},
                    {"shape", "cleaver"}});
  return {{"format", 1}, {"knives", list}};
}

// The smallest theme file that passes, each theme with two keys, the fewest allowed, at times 0
// and 1. Removing one key or one theme is therefore enough to break a rule.
json GoodThemes() {
  json list = json::array();
  for (int i = 0; i < kMinThemes; ++i)
    list.push_back({{"name", "Theme" + std::to_string(i)},
                    {"keys", {{{"time", 0}, {"color", "#ff0000"}}, {{"time", 1}, {"color", "#0000ff"}}}}});
  return {{"format", 1}, {"themes", list}};
}

// One way to break a good document. The edit works on the JSON tree, not on text, so the result
// still parses and the fault comes from the catalogue's rules.
struct BadCase {
  const char* what;
  std::function<void(json&)> spoil;
  const char* fault;  // a fragment of the expected line
};

// Checks the form shared by the faults: the file name and a colon at the very start, the expected
// fragment somewhere after, and no line break.
void ExpectOneLineFault(const std::string& err, const std::string& file, const char* fault) {
  // rfind from position 0 can only match at the start, so this is a starts-with test.
  EXPECT_EQ(err.rfind(file + ": ", 0), 0u) << err;
  EXPECT_NE(err.find(fault), std::string::npos) << err;
  EXPECT_EQ(err.find('\n'), std::string::npos) << err;
}

TEST(CatalogueLoader, TheShippedFilesLoadAndKeepTheRules) {
  LevelCatalogues c;
  // The empty string means no fault; an assert, because the checks below are pointless on empty
  // catalogues.
  ASSERT_EQ(LoadLevelCatalogues(DefaultAssetFolder(), c), "");
  EXPECT_GE(c.food.TotalItems(), 8);
  EXPECT_GE(c.knives.Items().size(), 8u);
  EXPECT_GE(c.themes.size(), 5u);
  ASSERT_NE(c.food.Find("Default"), nullptr);
  EXPECT_TRUE(c.food.Find("Default")->isPreunlocked);
  EXPECT_FALSE(c.food.Find("Default")->displayName.empty());
  ASSERT_NE(c.knives.Find("Default"), nullptr);
  EXPECT_TRUE(c.knives.Find("Default")->isPreunlocked);
  for (SliceableData* f : c.food.Items()) {
    EXPECT_GT(f->distance, 0.0f) << f->name();
    // The same 2 to 4 range that the parser enforces, checked here on the items it built.
    EXPECT_GE(f->pieces, 2) << f->name();
    EXPECT_LE(f->pieces, 4) << f->name();
  }
  const SliceableData* banana = c.food.Find("Banana");
  ASSERT_NE(banana, nullptr);
  EXPECT_FLOAT_EQ(banana->rotateY, 90.0f);
  EXPECT_GT(c.food.Find("Watermelon")->scale, 1.0f);
  for (const auto& g : c.themes) {
    EXPECT_GE(g.colorKeys().size(), 2u);
    EXPECT_LE(g.colorKeys().size(), 4u);
  }
}

TEST(CatalogueLoader, AGoodDocumentBuildsTheItems) {
  FoodItems food;
  json doc = GoodFruit();
  // Only the second fruit gets the optional fields; the first goes without, which shows the
  // default scale further down.
  doc["fruit"][1]["scale"] = 1.5;
  doc["fruit"][1]["rotateY"] = 90;
  doc["fruit"][1]["positionYPlus"] = -0.05;
  ASSERT_EQ(ParseFruitCatalogue(doc.dump(), "fruit.json", food), "");
  ASSERT_EQ(food.TotalItems(), kMinFruit);
  const SliceableData& f = *food.Items()[1];
  EXPECT_EQ(f.name(), "Fruit1");
  EXPECT_FLOAT_EQ(f.scale, 1.5f);
  EXPECT_FLOAT_EQ(f.rotateY, 90.0f);
  EXPECT_FLOAT_EQ(f.positionYPlus, -0.05f);
  EXPECT_FLOAT_EQ(food.Items()[0]->scale, 1.0f) << "scale defaults to 1";
  EXPECT_EQ(f.colorA, glm::vec4(1, 0, 0, 1));
  // The colour is "#00ff0080": the fourth pair is alpha, and 0x80 is 128 of 255, about 0.502. A
  // colour with six digits, such as colorA, gets alpha 1.
  EXPECT_NEAR(f.colorB.w, 128.0f / 255.0f, 1e-6f);

  std::vector<engine::Gradient> themes;
  ASSERT_EQ(ParseThemes(GoodThemes().dump(), "themes.json", themes), "");
  // Time 0 falls on the first key, so the gradient gives that key's plain red.
  EXPECT_EQ(themes[0].Evaluate(0.0f), glm::vec4(1, 0, 0, 1));
}

// Each case spoils a fresh copy, so one rule is broken at a time and faults cannot hide each
// other.
TEST(CatalogueLoader, EveryBrokenFruitRuleIsOneLineNamingTheFileAndTheFault) {
  // Several cases guard a particular slip. Only fruit 0 starts pre-unlocked, so clearing it leaves
  // none. The huge piece count is the largest unsigned 64-bit value, which would become -1 if
  // narrowed to int before the range check. A duplicate names both entries, and a misspelt
  // optional field such as "rotatey" is a fault, not silently ignored.
  const std::vector<BadCase> cases = {
      {"no pre-unlocked fruit", [](json& d) { d["fruit"][0]["preunlocked"] = false; },
       "no fruit is pre-unlocked"},
      {"zero distance", [](json& d) { d["fruit"][3]["distance"] = 0; },
       "fruit[3] \"Fruit3\": distance must be positive"},
      {"negative distance", [](json& d) { d["fruit"][2]["distance"] = -1.5; }, "distance must be positive"},
      {"duplicate asset", [](json& d) { d["fruit"][5]["asset"] = "Fruit2"; },
       "fruit[5]: duplicate asset name \"Fruit2\" (also fruit[2])"},
      {"missing field", [](json& d) { d["fruit"][1].erase("colorB"); }, "missing field \"colorB\""},
      {"ill-typed field", [](json& d) { d["fruit"][1]["distance"] = "far"; },
       "\"distance\" must be a number"},
      {"ill-typed flag", [](json& d) { d["fruit"][1]["preunlocked"] = 1; },
       "\"preunlocked\" must be true or false"},
      {"bad colour", [](json& d) { d["fruit"][1]["colorA"] = "red"; }, "\"colorA\" must be a colour"},
      {"unknown shape", [](json& d) { d["fruit"][1]["shape"] = "cube"; }, "unknown shape \"cube\""},
      {"too many pieces", [](json& d) { d["fruit"][1]["pieces"] = 5; }, "\"pieces\" must be 2 to 4, got 5"},
      {"one piece", [](json& d) { d["fruit"][1]["pieces"] = 1; }, "\"pieces\" must be 2 to 4"},
      {"huge pieces", [](json& d) { d["fruit"][1]["pieces"] = 18446744073709551615ull; },
       "\"pieces\" must be 2 to 4"},
      {"fractional pieces", [](json& d) { d["fruit"][1]["pieces"] = 2.5; },
       "\"pieces\" must be a whole number"},
      {"bad size",
       [](json& d) {
         // Two numbers where three are needed.
         d["fruit"][1]["size"] = {0.5, 0.5};
       },
       "\"size\" must be an array of three"},
      {"zero scale", [](json& d) { d["fruit"][1]["scale"] = 0; }, "scale must be positive"},
      {"typo", [](json& d) { d["fruit"][1]["rotatey"] = 90; }, "unknown field \"rotatey\""},
      {"empty asset", [](json& d) { d["fruit"][1]["asset"] = ""; }, "\"asset\" must not be empty"},
      {"too few", [](json& d) { d["fruit"].erase(d["fruit"].size() - 1); },
       "at least 8 fruit needed, found 7"},
      {"wrong format", [](json& d) { d["format"] = 2; }, "\"format\" must be 1, got 2"},
      {"no list", [](json& d) { d.erase("fruit"); }, "missing field \"fruit\""},
      {"not an object", [](json& d) { d = json::array(); }, "the document must be an object"},
      {"item not an object", [](json& d) { d["fruit"][4] = 7; }, "fruit[4] must be an object"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.what);
    json doc = GoodFruit();
    c.spoil(doc);
    FoodItems food;
    ExpectOneLineFault(ParseFruitCatalogue(doc.dump(), "assets/fruit.json", food), "assets/fruit.json",
                       c.fault);
    // The other fruit in the document are good, so a zero count shows that nothing is added before
    // the whole document has passed.
    EXPECT_EQ(food.TotalItems(), 0);
  }
}

TEST(CatalogueLoader, BrokenKnifeAndThemeFilesAndMalformedTextAreFaults) {
  // The "too few" case removes entry 0, which is also "Default", so two rules break at once; the
  // expected text fixes that the count is reported ahead of the missing name.
  const std::vector<BadCase> knives = {
      {"no Default", [](json& d) { d["knives"][0]["asset"] = "Chef"; },
       "no knife skin has the asset name \"Default\""},
      {"Default locked", [](json& d) { d["knives"][0]["preunlocked"] = false; },
       "\"Default\" must be pre-unlocked"},
      {"duplicate", [](json& d) { d["knives"][7]["asset"] = "Default"; }, "duplicate asset name \"Default\""},
      {"too few", [](json& d) { d["knives"].erase(0); }, "at least 8 knife skins needed"},
      {"bad shape", [](json& d) { d["knives"][2]["shape"] = 3; }, "\"shape\" must be a string"},
  };
  for (const BadCase& c : knives) {
    SCOPED_TRACE(c.what);
    json doc = GoodKnives();
    c.spoil(doc);
    KnifeItems items;
    ExpectOneLineFault(ParseKnifeCatalogue(doc.dump(), "knives.json", items), "knives.json", c.fault);
    EXPECT_TRUE(items.Items().empty());
  }
  const std::vector<BadCase> themes = {
      {"one key", [](json& d) { d["themes"][1]["keys"].erase(1); }, "2 to 4 colour keys"},
      {"five keys",
       [](json& d) {
         // Two keys plus three make five. The added ones all sit at time 1, level with the last
         // key and not before it, so the times stay in order and only the count is wrong.
         for (int i = 0; i < 3; ++i) d["themes"][1]["keys"].push_back({{"time", 1}, {"color", "#000000"}});
       },
       "2 to 4 colour keys"},
      {"time out of range", [](json& d) { d["themes"][0]["keys"][1]["time"] = 1.5; },
       "\"time\" must be 0 to 1"},
      {"times decrease",
       [](json& d) {
         // Both times lie within 0 to 1, so the range rule holds and only the order is broken.
         d["themes"][0]["keys"][0]["time"] = 0.8;
         d["themes"][0]["keys"][1]["time"] = 0.2;
       },
       "must not be less than the key before"},
      {"too few", [](json& d) { d["themes"].erase(0); }, "at least 5 themes needed"},
      {"duplicate", [](json& d) { d["themes"][3]["name"] = "Theme0"; }, "duplicate theme name"},
  };
  for (const BadCase& c : themes) {
    SCOPED_TRACE(c.what);
    json doc = GoodThemes();
    c.spoil(doc);
    std::vector<engine::Gradient> out;
    ExpectOneLineFault(ParseThemes(doc.dump(), "themes.json", out), "themes.json", c.fault);
    EXPECT_TRUE(out.empty());
  }
  FoodItems food;
  // A malformed file: its own text (with a line break) must not break the line.
  ExpectOneLineFault(ParseFruitCatalogue("{\"format\": 1,\n \"fruit\": [\n", "fruit.json", food),
                     "fruit.json", "not valid JSON");
  // Empty text is malformed JSON, not an empty catalogue.
  ExpectOneLineFault(ParseFruitCatalogue("", "fruit.json", food), "fruit.json", "not valid JSON");
  // A file that cannot be opened is reported in the same one-line form, with the path as given in
  // front.
  ExpectOneLineFault(LoadFruitCatalogue("/nonexistent/fruit.json", food), "/nonexistent/fruit.json",
                     "cannot be read");
}

}  // namespace
