// Fuzz target: the catalogue and theme readers (fruit, knives, themes). Each input goes to all three.
// What a reader takes keeps the catalogue's rules (counts, unique names, ranges) and, written back as a
// file of the same format and read again, gives the same items; what it refuses leaves the output
// empty and is one line naming the file.
#include "game/level/catalogue_loader.h"

#include "fuzz/fuzz_check.h"
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

using fuzzcheck::Check;
using nlohmann::json;

namespace {

// Feeds the same bytes to the fruit, knife and theme readers in turn and checks each outcome. A
// refusal must leave the output empty and give a well-formed message. An accepted input is checked
// against the catalogue's rules, then rebuilt as JSON, parsed into a second container and compared
// item by item in the same order. The three paths share no state apart from this file name, which
// is passed to each parse and expected at the start of each error.
constexpr std::string_view kName = "fuzz.json";

void CheckRefusal(const std::string& error) {
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  Check(error.rfind(std::string(kName) + ": ", 0) == 0, "a refusal does not start with the file's name");
  // The cast matters where char is signed: bytes from 0x80 up would turn negative and fail the
  // test, though they are legal in UTF-8 text. Line breaks are below 0x20, which holds the message
  // to one line.
  for (char c : error)
    Check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f, "a refusal holds a control character");
}

// Writes a colour as # and eight hex digits, red first and alpha last. A channel of 0.5 gives
// 127.5, rounds to 128 and becomes "80".
std::string Hex(const glm::vec4& c) {
  static const char* digits = "0123456789abcdef";
  std::string s = "#";
  for (int i = 0; i < 4; ++i) {
    const long v = std::lround(c[i] * 255.0f);
    // Must come before the digit lookups, since a value outside 0..255 would index past the table.
    Check(v >= 0 && v <= 255, "a colour channel is outside 0..1");
    s += digits[v / 16];
    s += digits[v % 16];
  }
  return s;
}

// Exact on purpose: the reader has to turn the written digits back into the very same floats, with
// no tolerance.
bool SameColour(const glm::vec4& a, const glm::vec4& b) {
  return a == b;
}

// Zero, negative values, NaN and infinity all fail.
bool Positive(float f) {
  return std::isfinite(f) && f > 0.0f;
}

// Writes out every field that Fruit compares afterwards. A field added to the comparison has to be
// added here too, or the second parse cannot return its value.
json FruitFile(const FoodItems& items) {
  json list = json::array();
  for (const SliceableData* f : items.Items())
    list.push_back({{"asset", f->name()},
                    {"name", f->displayName},
                    {"icon", f->icon},
                    {"preunlocked", f->isPreunlocked},
                    {"distance", f->distance},
                    {"scale", f->scale},
                    {"positionXPlus", f->positionXPlus},
                    {"positionYPlus", f->positionYPlus},
                    {"rotateY", f->rotateY},
                    {"colorA", Hex(f->colorA)},
                    {"colorB", Hex(f->colorB)},
                    {"body", Hex(f->bodyColor)},
                    {"shape", std::string(FruitShapeName(f->shape))},
                    {"size", {f->size.x, f->size.y, f->size.z}},
                    {"pieces", f->pieces}});
  return {{"format", kCatalogueFormat}, {"fruit", list}};
}

void Fruit(std::string_view text) {
  FoodItems items;
  const std::string error = ParseFruitCatalogue(text, kName, items);
  // An empty error string means the input was accepted; anything else is the refusal message.
  if (!error.empty()) {
    Check(items.Items().empty(), "a refused fruit file changed the catalogue");
    CheckRefusal(error);
    return;
  }
  Check(items.TotalItems() >= kMinFruit, "too few fruit were taken");
  std::set<std::string> names;
  bool preunlocked = false;
  for (const SliceableData* f : items.Items()) {
    // insert reports false in second for a name already in the set, which is how duplicates are
    // found.
    Check(!f->name().empty() && names.insert(f->name()).second, "fruit names are not unique");
    Check(Positive(f->distance) && Positive(f->scale), "a fruit's distance or scale is not positive");
    Check(Positive(f->size.x) && Positive(f->size.y) && Positive(f->size.z),
          "a fruit's size is not positive");
    Check(f->pieces >= 2 && f->pieces <= 4, "a fruit's pieces are outside 2..4");
    Check(std::isfinite(f->positionXPlus) && std::isfinite(f->positionYPlus) && std::isfinite(f->rotateY),
          "a fruit's placement is not finite");
    // One such fruit is enough, so the flag is gathered over the loop and checked after it.
    preunlocked = preunlocked || f->isPreunlocked;
  }
  Check(preunlocked, "no fruit is pre-unlocked");

  FoodItems again;
  // The second parse gets an empty container of its own, so nothing from the first can hide a lost
  // item.
  Check(ParseFruitCatalogue(FruitFile(items).dump(), kName, again).empty(),
        "the written-back fruit file is refused");
  // Compared before the loop below, which uses the same index in both lists.
  Check(again.TotalItems() == items.TotalItems(), "the written-back fruit file has other fruit");
  for (int i = 0; i < items.TotalItems(); ++i) {
    const SliceableData& a = *items.Items()[static_cast<std::size_t>(i)];
    const SliceableData& b = *again.Items()[static_cast<std::size_t>(i)];
    // Plain equality works for the floats because the JSON library prints a number with enough
    // digits to read back the same value.
    Check(a.name() == b.name() && a.displayName == b.displayName && a.icon == b.icon &&
              a.isPreunlocked == b.isPreunlocked && a.distance == b.distance && a.scale == b.scale &&
              a.positionXPlus == b.positionXPlus && a.positionYPlus == b.positionYPlus &&
              a.rotateY == b.rotateY && SameColour(a.colorA, b.colorA) && SameColour(a.colorB, b.colorB) &&
              SameColour(a.bodyColor, b.bodyColor) && a.shape == b.shape && a.size == b.size &&
              a.pieces == b.pieces,
          "written back and read again, a fruit differs");
  }
}

void Knives(std::string_view text) {
  KnifeItems items;
  const std::string error = ParseKnifeCatalogue(text, kName, items);
  if (!error.empty()) {
    Check(items.Items().empty(), "a refused knife file changed the catalogue");
    CheckRefusal(error);
    return;
  }
  Check(items.Items().size() >= static_cast<std::size_t>(kMinKnives), "too few knives were taken");
  std::set<std::string> names;
  json list = json::array();
  for (const Skin* s : items.Items()) {
    // The list hands out base Skin pointers, and this unchecked cast relies on each item of a
    // KnifeItems being a KnifeSkin.
    const auto* k = static_cast<const KnifeSkin*>(s);
    Check(!k->name().empty() && names.insert(k->name()).second, "knife names are not unique");
    // The JSON is built in the same pass as the checks, so its order is the catalogue's order and
    // the comparison by index holds.
    list.push_back({{"asset", k->name()},
                    {"name", k->displayName},
                    {"icon", k->icon},
                    {"preunlocked", k->isPreunlocked},
                    {"blade", Hex(k->bladeColor)},
                    {"handle", Hex(k->handleColor)},
                    {"shape", std::string(KnifeShapeName(k->shape))}});
  }
  // Names are already known to be unique here, so the count can only be 0 or 1 and this tests for
  // presence.
  Check(names.count("Default") == 1, "no knife is the Default");
  KnifeItems again;
  Check(
      ParseKnifeCatalogue(json{{"format", kCatalogueFormat}, {"knives", list}}.dump(), kName, again).empty(),
      "the written-back knife file is refused");
  Check(again.Items().size() == items.Items().size(), "the written-back knife file has other knives");
  for (std::size_t i = 0; i < items.Items().size(); ++i) {
    const auto& a = static_cast<const KnifeSkin&>(*items.Items()[i]);
    const auto& b = static_cast<const KnifeSkin&>(*again.Items()[i]);
    Check(a.name() == b.name() && a.displayName == b.displayName && a.icon == b.icon &&
              a.isPreunlocked == b.isPreunlocked && a.bladeColor == b.bladeColor &&
              a.handleColor == b.handleColor && a.shape == b.shape,
          "written back and read again, a knife differs");
  }
}

void Themes(std::string_view text) {
  std::vector<engine::Gradient> themes;
  const std::string error = ParseThemes(text, kName, themes);
  if (!error.empty()) {
    Check(themes.empty(), "a refused theme file changed the themes");
    CheckRefusal(error);
    return;
  }
  Check(themes.size() >= static_cast<std::size_t>(kMinThemes), "too few themes were taken");
  std::set<std::string> names;
  json list = json::array();
  for (const engine::Gradient& g : themes) {
    Check(!g.name().empty() && names.insert(g.name()).second, "theme names are not unique");
    const auto& keys = g.colorKeys();
    Check(keys.size() >= 2 && keys.size() <= 4, "a theme has other than 2..4 keys");
    json jkeys = json::array();
    for (std::size_t i = 0; i < keys.size(); ++i) {
      // NaN fails both comparisons, so it is caught here as well.
      Check(keys[i].time >= 0.0f && keys[i].time <= 1.0f, "a key's time is outside 0..1");
      // Equal neighbours are allowed: 0, 0.5, 0.5, 1 passes, while 0, 0.6, 0.5 does not. The first
      // key has no predecessor, and the i == 0 test keeps the index from wrapping.
      Check(i == 0 || keys[i - 1].time <= keys[i].time, "key times decrease");
      jkeys.push_back({{"time", keys[i].time}, {"color", Hex(keys[i].color)}});
    }
    list.push_back({{"name", g.name()}, {"keys", jkeys}});
  }
  std::vector<engine::Gradient> again;
  Check(ParseThemes(json{{"format", kCatalogueFormat}, {"themes", list}}.dump(), kName, again).empty(),
        "the written-back theme file is refused");
  Check(again.size() == themes.size(), "the written-back theme file has other themes");
  for (std::size_t i = 0; i < themes.size(); ++i) {
    // The key counts are compared first because the inner loop indexes both key lists with the
    // same k.
    Check(again[i].name() == themes[i].name() && again[i].colorKeys().size() == themes[i].colorKeys().size(),
          "written back and read again, a theme differs");
    for (std::size_t k = 0; k < themes[i].colorKeys().size(); ++k)
      Check(again[i].colorKeys()[k].time == themes[i].colorKeys()[k].time &&
                again[i].colorKeys()[k].color == themes[i].colorKeys()[k].color,
            "written back and read again, a colour key differs");
  }
}

}  // namespace

// libFuzzer calls this once before the first input, so logging is quieted for the whole run.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzcheck::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A view over the fuzzer's buffer, without a copy. The bytes have no terminating zero and may be
  // empty, so the readers must go by the length.
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Fruit(text);
  Knives(text);
  Themes(text);
  // Zero tells libFuzzer that the input may be kept in the corpus, whether the readers took it or
  // refused it.
  return 0;
}
