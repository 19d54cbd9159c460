// The readers fed bad input where the program cannot reach them with it: the level's catalogue files
// (the program always reads the assets it was built with), and the analytics journal and event texts.
#include "engine/core/log.h"
#include "game/level/catalogue_loader.h"
#include "sdk/analytics/analytics.h"
#include "sdk/dispatch/clock.h"
#include "sdk/dispatch/main_thread_queue.h"
#include "sdk/dispatch/worker.h"

#include "tests/badinput/program_harness.h"
#include "tests/support/temp_dir.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

namespace badinput {
namespace {

using nlohmann::json;

// A copy of the shipped catalogue folder with one file replaced: the fault is one line naming that
// file, and nothing is built from a folder that has one.
TEST(CatalogueBadInput, EveryBrokenFileIsOneLineNamingIt) {
  const std::string fruit = ReadBytes(DefaultAssetFolder() + "/fruit.json");
  json fruitDoc = json::parse(fruit);
  auto spoiled = [&](const std::function<void(json&)>& spoil) {
    json d = fruitDoc;
    spoil(d);
    return d.dump();
  };
  struct Case {
    const char* what;
    const char* file;
    std::function<void(const std::string& path)> make;
    const char* fault;
  };
  auto bytes = [](std::string b) { return [b](const std::string& path) { WriteBytes(path, b); }; };
  const std::string deepFormat =
      R"({"themes":[],"format":)" + std::string(300000, '[') + std::string(300000, ']') + "}";
  const std::vector<Case> cases = {
      {"over 1 MiB", "fruit.json", bytes(fruit + std::string(1u << 20, ' ')), "larger than 1048576 bytes"},
      {"a folder", "knives.json",
       [](const std::string& p) {
         fs::remove(p);
         fs::create_directory(p);
       },
       "cannot be read (Is a directory)"},
      {"missing", "themes.json", [](const std::string& p) { fs::remove(p); }, "cannot be read (No such file"},
      {"empty", "themes.json", bytes(""), "not valid JSON"},
      {"NUL bytes", "knives.json", bytes(std::string("{\"format\":1,\0\"knives\":[]}", 26)),
       "not valid JSON"},
      {"invalid UTF-8", "fruit.json", bytes("{\"format\":1,\"fruit\":[{\"asset\":\"\xff\xfe\"}]}"),
       "not valid JSON"},
      {"a number beyond a double", "fruit.json", bytes(R"({"format":1,"fruit":[{"distance":1e400}]})"),
       "not valid JSON"},
      {"a number beyond a float", "fruit.json",
       bytes(spoiled([](json& d) { d["fruit"][1]["distance"] = 1e39; })), "\"distance\" is out of range"},
      {"a huge integer", "fruit.json",
       bytes(spoiled([](json& d) { d["fruit"][1]["pieces"] = UINT64_C(18446744073709551615); })),
       "\"pieces\" must be 2 to 4, got 18446744073709551615"},
      // Once a stack overflow: the fault line printed the nested value whole, one recursion per level.
      {"a deeply nested format", "themes.json", bytes(deepFormat), "\"format\" must be 1, got an array"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    for (const char* f : {"fruit.json", "knives.json", "themes.json"})
      WriteBytes(dir.File(f), ReadBytes(DefaultAssetFolder() + "/" + f));
    const std::string path = dir.File(c.file);
    c.make(path);
    LevelCatalogues out;
    const std::string err = LoadLevelCatalogues(dir.path, out);
    EXPECT_EQ(err.rfind(path + ": ", 0), 0u) << err;
    EXPECT_NE(err.find(c.fault), std::string::npos) << err;
    for (char ch : err) EXPECT_TRUE(static_cast<unsigned char>(ch) >= 0x20 && ch != 0x7f) << err;
    EXPECT_TRUE(out.themes.empty());
  }
}

class AnalyticsBadInput : public ::testing::Test {
 protected:
  std::unique_ptr<sdk::analytics::Analytics> Make(std::string collector = {}) {
    sdk::analytics::AnalyticsOptions options;
    options.dataDir = dir.path;
    options.collectorUrl = std::move(collector);
    options.clientId = "c1";
    return std::make_unique<sdk::analytics::Analytics>(options, sdk::MakeWorker("analytics", clock),
                                                       mainThread);
  }
  std::vector<json> Journal() const {
    std::vector<json> lines;
    std::istringstream in(ReadBytes(dir.File("analytics.jsonl")));
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) lines.push_back(json::parse(line, nullptr, false));
    return lines;
  }

  engine::LogCapture log;
  TempDir dir;
  sdk::SimClock clock;
  sdk::MainThreadQueue mainThread;
};

// Event texts that are not UTF-8 (a skin name from a damaged file, a device string) are kept with
// U+FFFD in place of the bad bytes; the event once threw out of LogEvent instead.
TEST_F(AnalyticsBadInput, TextThatIsNotUtf8IsJournaledWithReplacementCharacters) {
  auto analytics = Make("http://127.0.0.1:1/collect");  // the upload form is built too
  EXPECT_NO_THROW(
      analytics->LogEvent("earn_virtual_currency", "item_name", std::string_view("Blue\xff\xfe", 6)));
  EXPECT_NO_THROW(analytics->LogEvent(std::string_view("bad\xc3", 4)));
  const auto journal = Journal();
  ASSERT_EQ(journal.size(), 2u);
  EXPECT_EQ(journal[0]["params"]["item_name"], "Blue\xef\xbf\xbd\xef\xbf\xbd");
  EXPECT_EQ(journal[1]["upload"], false) << "an invalid name is kept but not uploaded";
  EXPECT_EQ(analytics->LastSequence(), 2u);
}

// Journal lines with numbers out of range or nested parameters are damage: skipped with one line,
// and the numbering goes on from the good lines. Each of these once ran into undefined behaviour.
TEST_F(AnalyticsBadInput, OutOfRangeJournalLinesAreSkippedAndNumberingGoesOn) {
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  WriteBytes(dir.File("analytics.jsonl"), R"({"seq":1,"time_ms":1704067200000,"name":"a","params":{"n":1}})"
                                          "\n"
                                          R"({"seq":2,"time_ms":9223372036854775807,"name":"a","params":{}})"
                                          "\n"
                                          R"({"seq":3.5e300,"time_ms":1,"name":"a","params":{}})"
                                          "\n"
                                          R"({"seq":-4,"time_ms":1,"name":"a","params":{}})"
                                          "\n"
                                          R"({"seq":5,"time_ms":-1e300,"name":"a","params":{}})"
                                          "\n"
                                          R"({"seq":6,"time_ms":1,"name":"a","params":{"x":)" +
                                              deep + "}}\n" +
                                              R"({"seq":7,"time_ms":1,"name":"a","params":{},"upload":"yes"})"
                                              "\n");
  WriteBytes(dir.File("analytics_upload.json"), R"({"format":1,"client_id":"c1","uploaded_seq":0})");
  auto analytics = Make("http://127.0.0.1:1/collect");
  EXPECT_EQ(log.Count("skipped 6 damaged line(s)"), 1);
  EXPECT_EQ(analytics->UnsentCount(), 1u) << "the good line waits for upload";
  analytics->LogEvent("b");
  EXPECT_EQ(analytics->LastSequence(), 2u);
}

}  // namespace
}  // namespace badinput
