// Utilities: formatting, random picks, object files, one-shot markers and store links.
#include "game/core/brenvo_utils.h"

#include "engine/platform/platform_services.h"
#include "engine/prefs/preference_store.h"
#include "game/core/config.h"

#include "tests/support/temp_dir.h"
#include <gtest/gtest.h>

#include <fstream>
#include <set>

using Brenvo::BrenvoUtils;

// Checks the static helpers one by one: number formatting, random picks, typed object files,
// preference markers and platform links. The file helpers get the most attention: Serialize wraps
// a value with its type's name, and Deserialize hands it to a callback only if that wrapper and
// the type's own FromJson both accept it. Files and preference stores live in a temporary folder
// for each test, while the link test changes the global Config and has to put it back.
TEST(BrenvoUtils, IntToStringGroupsDigitsAndKeepsTheSign) {
  // The cases sit on the edges: 999 and 1000 are either side of the first comma, and INT32_MIN has
  // no positive int32 counterpart, so a plain negation would overflow.
  const std::pair<int32_t, const char*> cases[] = {{0, "0"},
                                                   {999, "999"},
                                                   {1000, "1,000"},
                                                   {1234567, "1,234,567"},
                                                   {-1234, "-1,234"},
                                                   {INT32_MAX, "2,147,483,647"},
                                                   {INT32_MIN, "-2,147,483,648"}};
  for (auto [n, text] : cases) EXPECT_EQ(BrenvoUtils::IntToString(n), text) << n;
}

TEST(BrenvoUtils, RandomPicksStayInRange) {
  std::set<int32_t> seen;
  for (int i = 0; i < 500; ++i) seen.insert(BrenvoUtils::RandomInt(0, 3));
  // The upper bound is exclusive. With 500 draws the chance of missing one of three values is
  // negligible, so the set can be compared exactly.
  EXPECT_EQ(seen, (std::set<int32_t>{0, 1, 2}));
  EXPECT_EQ(BrenvoUtils::RandomInt(5, 5), 5);
  engine::Random r(3);
  std::vector<int> one{42};
  EXPECT_EQ(BrenvoUtils::GetRandom(one, r), 42);
  std::vector<int> none;
  EXPECT_THROW(BrenvoUtils::GetRandom(none, r), std::out_of_range);
}

// The shape an object file needs of its type: a name in kObjectType, ToJson to write, and
// FromJson, which returns nullopt to refuse a value.
struct Progress {
  static constexpr const char* kObjectType = "Progress";
  int level = 0;
  std::string name;
  nlohmann::json ToJson() const { return {{"level", level}, {"name", name}}; }
  static std::optional<Progress> FromJson(const nlohmann::json& j) {
    // Presence and type are checked before reading, since indexing a const json by a missing key
    // is not allowed and get would throw on a wrong type.
    if (!j.is_object() || !j.contains("level") || !j["level"].is_number_integer() || !j.contains("name") ||
        !j["name"].is_string())
      return std::nullopt;
    return Progress{j["level"].get<int>(), j["name"].get<std::string>()};
  }
};
// Its FromJson takes anything, so when a Progress file is refused as Other, only the stored type
// name can be the reason.
struct Other {
  static constexpr const char* kObjectType = "Other";
  static std::optional<Other> FromJson(const nlohmann::json&) { return Other{}; }
};

TEST(BrenvoUtils, ObjectFilesRoundTripAndRefuseWhatTheyDoNotHold) {
  TempDir dir;
  std::string path = dir.File("save.bin");
  std::string error;
  bool absent = false;
  ASSERT_TRUE(BrenvoUtils::Deserialize<Progress>(
      path, [](std::optional<Progress>) { FAIL(); }, [&] { absent = true; }, &error));
  EXPECT_TRUE(absent);
  EXPECT_TRUE(BrenvoUtils::Deserialize<Progress>(
      path, [](std::optional<Progress>) {}, nullptr, &error))
      << "a missing file with no absent-callback does nothing";

  ASSERT_TRUE(BrenvoUtils::Serialize(path, Progress{7, "x"}, &error)) << error;
  std::optional<Progress> got;
  ASSERT_TRUE(BrenvoUtils::Deserialize<Progress>(
      path, [&](std::optional<Progress> p) { got = p; }, nullptr, &error));
  ASSERT_TRUE(got);
  EXPECT_EQ(got->level, 7);
  EXPECT_EQ(got->name, "x");

  EXPECT_FALSE(BrenvoUtils::Deserialize<Other>(
      path, [](std::optional<Other>) { FAIL(); }, nullptr, &error));
  EXPECT_NE(error.find("another type"), std::string::npos);
  // In turn: no text, cut-off JSON, JSON that is not an object, a foreign format name, and a sound
  // wrapper whose level is text, which gets as far as Progress::FromJson.
  const char* damaged[] = {"", "{", "[1,2]", R"({"format":"x","type":"Progress","value":{}})",
                           R"({"format":"twinchop-object/1","type":"Progress","value":{"level":"7"}})"};
  for (const char* text : damaged) {
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // Deserialize reads it.
    std::ofstream(path, std::ios::trunc) << text;
    // Cleared so that the non-empty check below proves this very call reported a fault.
    error.clear();
    EXPECT_FALSE(BrenvoUtils::Deserialize<Progress>(
        path, [](std::optional<Progress>) { FAIL(); }, nullptr, &error))
        << text;
    EXPECT_FALSE(error.empty());
  }
}

TEST(BrenvoUtils, DeleteFileNeverFailsAndMarkersSurviveARestart) {
  TempDir dir;
  engine::LogCapture log;
  BrenvoUtils::DeleteFile(dir.File("missing"));
  EXPECT_EQ(log.Lines().size(), 0u) << "deleting a missing file is not an error";
  std::ofstream(dir.File("a")) << "x";
  BrenvoUtils::DeleteFile(dir.File("a"));
  EXPECT_FALSE(std::filesystem::exists(dir.File("a")));

  {
    engine::PreferenceStore store(dir.path);
    store.Load();
    EXPECT_FALSE(BrenvoUtils::HasKey(store, "Tutorial"));
    BrenvoUtils::SetKey(store, "Tutorial");
  }
  // A second store on the same folder stands for the restart; the first is already destroyed, so
  // the marker must come from disk.
  engine::PreferenceStore again(dir.path);
  again.Load();
  EXPECT_TRUE(BrenvoUtils::HasKey(again, "Tutorial"));
}

TEST(BrenvoUtils, StoreLinksGoToThePlatformOpener) {
  BrenvoLibs::Config::ResetDefaults("com.example.app");
  engine::RecordingPlatform platform("/tmp");
  BrenvoUtils::RateGame(platform);
  ASSERT_EQ(platform.openedUrls.size(), 1u);
  EXPECT_EQ(platform.openedUrls[0], "market://details?id=com.example.app");
  platform.reachability = engine::Reachability::NotReachable;
  EXPECT_FALSE(BrenvoUtils::InternetAvailable(platform));
  platform.reachability = engine::Reachability::ViaCarrierDataNetwork;
  EXPECT_TRUE(BrenvoUtils::InternetAvailable(platform));
  // Config is global, so the test's package name must not leak into later tests.
  BrenvoLibs::Config::ResetDefaults();
}
