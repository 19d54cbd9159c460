// The program fed bad input: command lines, files named on it, damaged stored values, tuning documents
// from a local server and a data folder that cannot be written. Each case runs the real twinchop and
// checks its exit status, what it printed on stderr and every byte of the data folder afterwards.
#include "tests/badinput/program_harness.h"
#include "tests/game/services/local_server.h"
#include "tests/support/temp_dir.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace badinput {
namespace {

using nlohmann::json;

// A player's data folder after a few launches: progress and its backup, activated tuning (LevelGoal 10)
// and the analytics journal with its upload state.
constexpr const char* kPrefs =
    R"({"format":1,"values":{"BestScore":50,"Level":3,"Money":120,"Music":1,"ShopKnife":"Default"}})";
constexpr const char* kBackup =
    R"({"format":1,"values":{"BestScore":40,"Level":2,"Money":80,"Music":1,"ShopKnife":"Default"}})";
constexpr const char* kTuning = "{\n \"format\": 1,\n \"values\": {\n  \"LevelGoal\": 10\n }\n}\n";
constexpr const char* kJournal = R"({"seq":1,"time_ms":1704067200000,"name":"tutorial_begin","params":{}})"
                                 "\n";
constexpr const char* kUploadState = R"({"format":1,"client_id":"c1","uploaded_seq":1})"
                                     "\n";

std::string SeededFolder(const TempDir& dir, const std::string& name = "data") {
  const std::string data = dir.File(name);
  fs::create_directories(data);
  WriteBytes(data + "/prefs.json", kPrefs);
  WriteBytes(data + "/prefs.json.bak", kBackup);
  WriteBytes(data + "/remote_config.json", kTuning);
  WriteBytes(data + "/analytics.jsonl", kJournal);
  WriteBytes(data + "/analytics_upload.json", kUploadState);
  return data;
}

json ReadReport(const std::string& path) {
  return json::parse(ReadBytes(path), nullptr, false);
}

// A refused start: status 2, exactly one line "twinchop: ..." naming what is wrong, and the data
// folder (and the folder around it) exactly as it was.
void ExpectRefused(const Outcome& o, const std::string& fragment, const Snapshot& before,
                   const Snapshot& after) {
  EXPECT_EQ(o.status, 2) << o.err;
  ASSERT_EQ(o.ErrLines().size(), 1u) << o.err;
  EXPECT_EQ(o.ErrLines()[0].rfind("twinchop: ", 0), 0u) << o.ErrLines()[0];
  EXPECT_NE(o.ErrLines()[0].find(fragment), std::string::npos) << o.ErrLines()[0];
  EXPECT_EQ(Changes(before, after), "");
}

TEST(ProgramBadInput, RefusedCommandLinesNameTheOptionAndTouchNothing) {
  struct Case {
    std::vector<std::string> args;
    const char* fragment;
  };
  const std::vector<Case> cases = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"-x"}, "unknown option '-x'"},
      {{"--seed"}, "--seed"},
      {{"--seed", "-1"}, "--seed: '-1'"},
      {{"--seed", "0x10"}, "--seed: '0x10'"},
      {{"--seed", "18446744073709551616"}, "--seed"},
      {{"--seed", "--headless"}, "--seed: '--headless'"},
      {{"--frames", "1.5"}, "--frames: '1.5'"},
      {{"--frames", "2000000000000000"}, "--frames"},
      {{"--frames", ""}, "--frames"},
      {{"--max-seconds", "-1"}, "--max-seconds"},
      {{"--max-seconds", "nan"}, "--max-seconds"},
      {{"--max-seconds", "1e400"}, "--max-seconds"},
      {{"--levels", "0"}, "--levels: '0'"},
      {{"--levels", "100001"}, "--levels"},
      {{"--window-size", "540"}, "--window-size"},
      {{"--window-size", "10x10"}, "--window-size"},
      {{"--window-size", "540x960x2"}, "--window-size"},
      {{"--remote-config"}, "--remote-config needs a URL"},
      {{"--remote-config", "ftp://127.0.0.1/t.json"}, "--remote-config"},
      {{"--remote-config", "http://"}, "--remote-config"},
      {{"--ads", "fill=2"}, "--ads"},
      {{"--ads", "nonsense"}, "--ads"},
      {{"--ads"}, "--ads needs settings"},
      {{"--data-dir"}, "--data-dir needs a folder"},
      {{"--data-dir", ""}, "--data-dir needs a folder"},
      {{"--script"}, "--script needs a file"},
      {{"--report"}, "--report needs a file"},
      {{"--log"}, "--log needs a file"},
      {{"--screenshot", "shot.png", "--headless", "--frames", "1"}, "--screenshot needs the window"},
      {{"--screenshot", "shot.png"}, "--screenshot needs"},
  };
  TempDir dir;
  const std::string data = SeededFolder(dir);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
    const Snapshot before = Take(data);
    std::vector<std::string> args = {"--headless", "--data-dir", data};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Outcome o = RunGame(args);
    ExpectRefused(o, c.fragment, before, Take(data));
  }
}

TEST(ProgramBadInput, BadFilesOnTheCommandLineAreNamedOnOneLineAndTouchNothing) {
  struct Case {
    const char* what;
    std::function<std::vector<std::string>(const TempDir&)> make;  // writes the file, answers the options
    const char* fragment;
  };
  auto script = [](const std::string& text) {
    return [text](const TempDir& d) {
      WriteBytes(d.File("s.txt"), text);
      return std::vector<std::string>{"--script", d.File("s.txt")};
    };
  };
  const std::vector<Case> cases = {
      {"missing script",
       [](const TempDir& d) {
         return std::vector<std::string>{"--script", d.File("none.txt")};
       },
       "cannot read script"},
      {"script is a folder",
       [](const TempDir& d) {
         fs::create_directory(d.File("folder"));
         return std::vector<std::string>{"--script", d.File("folder")};
       },
       "cannot read script"},
      {"script is a pipe with no writer",  // must not wait for one
       [](const TempDir& d) {
         EXPECT_EQ(::mkfifo(d.File("pipe").c_str(), 0600), 0);
         return std::vector<std::string>{"--script", d.File("pipe")};
       },
       "cannot read script"},
      {"unknown action", script("2.2 tap start\n3 jump\n"), "line 2: unknown action 'jump'"},
      {"bad time", script("soon press left\n"), "line 1: 'soon' is not a time"},
      {"negative time", script("-1 press left\n"), "line 1"},
      {"time too late", script("1e7 press left\n"), "line 1"},
      {"nan time", script("nan press left\n"), "line 1"},
      {"press without a side", script("1 press\n"), "press needs left or right"},
      {"key that is not space", script("1 key enter down\n"), "key needs 'space down'"},
      {"binary garbage", script(std::string("\x01\x02\xff\x00 tap\n", 9)), "line 1"},
      {"unknown control", script("2.2 tap start\n2.5 tap nosuchbutton\n"),
       "line 2: unknown control 'nosuchbutton'"},
      {"script over 1 MiB", script(std::string((1u << 20) + 1, '#')), "larger than 1 MiB"},
      {"report in a missing folder",
       [](const TempDir& d) {
         return std::vector<std::string>{"--report", d.File("none/r.json")};
       },
       "--report: no folder"},
      {"log in a missing folder",
       [](const TempDir& d) {
         return std::vector<std::string>{"--log", d.File("none/x.log")};
       },
       "cannot open log file"},
      {"data folder under a regular file",
       [](const TempDir& d) {
         WriteBytes(d.File("plain"), "a file, not a folder");
         return std::vector<std::string>{"--data-dir", d.File("plain/data")};
       },
       "cannot use data folder"},
      {"data folder is a regular file",
       [](const TempDir& d) {
         WriteBytes(d.File("plain"), "a file, not a folder");
         return std::vector<std::string>{"--data-dir", d.File("plain")};
       },
       "cannot use data folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string data = SeededFolder(dir);
    std::vector<std::string> args = {"--headless", "--frames", "10", "--data-dir", data};
    const std::vector<std::string> extra = c.make(dir);
    args.insert(args.end(), extra.begin(), extra.end());  // a later --data-dir wins
    const Snapshot before = Take(dir.path);
    const Outcome o = RunGame(args);
    ExpectRefused(o, c.fragment, before, Take(dir.path));
  }
}

// A damaged stored file is kept aside byte for byte, named in one log line, and the run goes on with
// the backup or the defaults; the good backup is left as it was.
TEST(ProgramBadInput, DamagedStoredValuesAreKeptAsideAndTheRunGoesOn) {
  struct Case {
    const char* what;
    const char* file;    // in the data folder
    std::string bytes;   // what it holds
    const char* logged;  // a fragment of the one line that reports it
    const char* keptAs;  // where those bytes are afterwards (the journal: at its start, events may follow)
    int level;           // the level the run plays
    int goal;            // that level's goal
  };
  const std::string huge = R"({"format":1,"values":{"Level":3,"Pad":")" + std::string(5u << 20, 'x') + "\"}}";
  const std::string deep = std::string(200000, '[') + std::string(200000, ']');
  const std::string prefsDamaged = "prefs.json.damaged";
  // Level 2 from the backup with LevelGoal 10: 10 x 2 + 20; level 3 without tuning: 50 x 3 + 20.
  const std::vector<Case> cases = {
      {"empty prefs", "prefs.json", "", "prefs.json is damaged (empty)", "prefs.json.damaged", 2, 40},
      {"truncated prefs", "prefs.json", std::string(kPrefs).substr(0, 40), "prefs.json is damaged (not JSON",
       "prefs.json.damaged", 2, 40},
      {"prefs not JSON", "prefs.json", "Level=3\nMoney=120\n", "prefs.json is damaged (not JSON",
       "prefs.json.damaged", 2, 40},
      {"prefs with NUL bytes", "prefs.json", std::string("{\"format\":1,\0\0\0", 15), "prefs.json is damaged",
       "prefs.json.damaged", 2, 40},
      {"prefs an array", "prefs.json", "[1,2,3]", "prefs.json is damaged (not a JSON object)",
       "prefs.json.damaged", 2, 40},
      {"prefs nested deeply", "prefs.json", deep, "prefs.json is damaged", "prefs.json.damaged", 2, 40},
      {"prefs of a later format", "prefs.json", R"({"format":2,"values":{"Level":9}})",
       "prefs.json is damaged (format 2, expected 1)", "prefs.json.damaged", 2, 40},
      {"prefs over 4 MiB", "prefs.json", huge, "prefs.json is damaged (larger than 4 MiB)",
       "prefs.json.damaged", 2, 40},
      {"tuning not JSON", "remote_config.json", "{\"format\":1,\"values\":{\"LevelGoal\":",
       "remote_config.json is damaged", "remote_config.json.damaged", 3, 170},
      {"tuning of another layout", "remote_config.json", R"({"LevelGoal":10})",
       "remote_config.json is damaged", "remote_config.json.damaged", 3, 170},
      {"tuning of a later format", "remote_config.json", R"({"format":2,"values":{"LevelGoal":10}})",
       "remote_config.json is damaged (format 2", "remote_config.json.damaged", 3, 170},
      {"tuning with a nested value", "remote_config.json", R"({"format":1,"values":{"LevelGoal":{"x":10}}})",
       "remote_config.json is damaged", "remote_config.json.damaged", 3, 170},
      {"tuning nested deeply", "remote_config.json", R"({"format":1,"values":)" + deep + "}",
       "remote_config.json is damaged", "remote_config.json.damaged", 3, 170},
      {"tuning with a nested format", "remote_config.json", R"({"values":{},"format":)" + deep + "}",
       "remote_config.json is damaged (the format is an array", "remote_config.json.damaged", 3, 170},
      {"tuning file far too large", "remote_config.json", huge, "remote_config.json is damaged (larger than",
       "remote_config.json.damaged", 3, 170},
      {"upload state not JSON", "analytics_upload.json", "{\"format\":1,", "analytics_upload.json is damaged",
       "analytics_upload.json.damaged", 3, 50},
      {"upload state with a negative count", "analytics_upload.json",
       R"({"format":1,"client_id":"c1","uploaded_seq":-1})", "analytics_upload.json is damaged",
       "analytics_upload.json.damaged", 3, 50},
      {"journal lines out of range", "analytics.jsonl",
       std::string(kJournal) +
           R"({"seq":2,"time_ms":9223372036854775807,"name":"a","params":{}})"
           "\n" +
           R"({"seq":3.5e300,"time_ms":1,"name":"a","params":{}})"
           "\n" +
           R"({"seq":-4,"time_ms":1,"name":"a","params":{}})"
           "\n" +
           R"({"seq":5,"time_ms":-1e300,"name":"a","params":{}})"
           "\n" +
           R"({"seq":6,"time_ms":1,"name":"a","params":{"x":)" + deep + "}}\n",
       "skipped 5 damaged line(s)", "analytics.jsonl", 3, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string data = SeededFolder(dir);
    WriteBytes(data + "/" + c.file, c.bytes);
    const std::string report = dir.File("report.json");
    const Outcome o = RunGame({"--headless", "--frames", "150", "--data-dir", data, "--report", report});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.CountErr(c.logged), 1) << o.err;
    const std::string kept = ReadBytes(data + "/" + c.keptAs);
    EXPECT_TRUE(std::string(c.keptAs) == c.file ? kept.rfind(c.bytes, 0) == 0 : kept == c.bytes)
        << "the damaged bytes are kept as " << c.keptAs;
    if (prefsDamaged == c.keptAs) {
      // The run saves as it goes, so the backup moves on; but only ever to a state the game saved.
      const std::string backup = ReadBytes(data + "/prefs.json.bak");
      EXPECT_NE(backup, c.bytes) << "a damaged file never replaces the backup";
      EXPECT_TRUE(json::parse(backup, nullptr, false).is_object()) << backup;
    }
    const json r = ReadReport(report);
    ASSERT_TRUE(r.is_object() && !r["attempts"].empty()) << o.err;
    EXPECT_EQ(r["attempts"][0]["level"], c.level);
    EXPECT_EQ(r["attempts"][0]["goal"], c.goal);
  }
}

// The SDKs' files of the data folder replaced by what an attacker or a broken disk plants there: a
// link out of the folder, the endless zero device, a FIFO, a folder; and links planted at temporary
// names. Under a 2 GiB address-space limit, within 20 s: each is one line, kept aside (the link as
// a link), nothing outside the folder is read or written, and the run goes on with defaults.
TEST(ProgramBadInput, PlantedLinksFifosAndDevicesAmongTheSdkFilesAreRefusedOnOneLine) {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer's shadow memory needs terabytes of address space: there the read's own cap is checked
  // by its line and the clean exit alone.
  const uint64_t kMemoryLimit = 0;
#else
  const uint64_t kMemoryLimit = uint64_t{2} << 30;
#endif
  struct Case {
    const char* what;
    const char* file;  // in the data folder
    std::function<void(const std::string& path, const std::string& outside)> plant;
    const char* logged;  // a fragment of the one line that reports it ("": nothing to report)
  };
  auto linkTo = [](const std::string& to) {
    return [to](const std::string& p, const std::string& outside) {
      fs::remove(p);
      fs::create_symlink(to.empty() ? outside : to, p);
    };
  };
  auto fifo = [](const std::string& p, const std::string&) {
    fs::remove(p);
    ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0);
  };
  const std::vector<Case> cases = {
      {"tuning linked out", "remote_config.json", linkTo(""),
       "remote_config.json is damaged (a link, which is not followed)"},
      {"tuning linked to /dev/zero", "remote_config.json", linkTo("/dev/zero"),
       "remote_config.json is damaged (a link"},
      {"tuning a FIFO", "remote_config.json", fifo, "remote_config.json is damaged (not a regular file)"},
      {"tuning a folder", "remote_config.json",
       [](const std::string& p, const std::string&) {
         fs::remove(p);
         fs::create_directory(p);
       },
       "remote_config.json is damaged (not a regular file)"},
      {"journal linked out", "analytics.jsonl", linkTo(""), "analytics.jsonl is damaged (a link"},
      {"journal linked to /dev/zero", "analytics.jsonl", linkTo("/dev/zero"),
       "analytics.jsonl is damaged (a link"},
      {"journal a FIFO", "analytics.jsonl", fifo, "analytics.jsonl is damaged (not a regular file)"},
      {"upload state linked out", "analytics_upload.json", linkTo(""),
       "analytics_upload.json is damaged (a link"},
      {"upload state a FIFO", "analytics_upload.json", fifo,
       "analytics_upload.json is damaged (not a regular file)"},
      // Both files are written at this launch (a new upload state, the fetched tuning activated).
      {"links at the temporary names", "analytics_upload.json",
       [](const std::string& p, const std::string& outside) {
         fs::remove(p);
         const std::string folder = fs::path(p).parent_path().string();
         fs::create_symlink(outside, folder + "/analytics_upload.json.tmp");
         fs::create_symlink(outside, folder + "/remote_config.json.tmp");
       },
       ""},
  };
  servicetest::LocalServer server;
  server.Routes().Get("/t.json", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"LevelGoal":12})", "application/json");
  });
  server.Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string data = SeededFolder(dir);
    const std::string outside = dir.File("outside.txt");
    WriteBytes(outside, "not the game's\n");
    c.plant(data + "/" + c.file, outside);
    testsupport::ProgramOptions limits;
    limits.memoryLimitBytes = kMemoryLimit;
    limits.timeoutSeconds = 20;
    const Outcome o = RunGame({"--headless", "--bot", "--frames", "150", "--data-dir", data,
                               "--remote-config", server.Url("/t.json")},
                              limits);
    const std::string& log = o.err;
    ASSERT_TRUE(o.status >= 0 && o.status < 128) << "ended by a signal or the time limit: " << o.Describe();
    EXPECT_EQ(o.status, 0) << log;
    if (*c.logged) {
      std::istringstream lines(log);
      int count = 0;
      for (std::string line; std::getline(lines, line);) count += line.find(c.logged) != std::string::npos;
      EXPECT_EQ(count, 1) << log;
      std::error_code ec;
      EXPECT_TRUE(fs::exists(fs::symlink_status(data + "/" + c.file + ".damaged", ec))) << "kept aside";
    }
    EXPECT_EQ(ReadBytes(outside), "not the game's\n") << "nothing outside the folder is written";
    EXPECT_NE(ReadBytes(data + "/remote_config.json").find("\"LevelGoal\": 12"), std::string::npos);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(data + "/analytics_upload.json")));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(data + "/analytics.jsonl")));
  }
}

// Stored values of the wrong type are not lost silently: a whole number written with a fraction part
// reads as the number; any other wrong-typed value is named in one line of its own and the file's bytes
// are kept as prefs.json.damaged before the first save replaces them.
TEST(ProgramBadInput, WrongTypedStoredValuesAreNamedAndTheFileKeptAside) {
  struct Case {
    const char* what;
    std::string values;              // inside {"format":1,"values":{...}}
    std::vector<std::string> named;  // keys that must each be named in exactly one line
    int level;                       // the level the run plays
  };
  const std::vector<Case> cases = {
      {"whole numbers written with a fraction part", R"("Level":3.0,"Money":120.0,"Music":1e0)", {}, 3},
      {"a level of 40.0 and coins as a string", R"("Level":40.0,"Money":"9000")", {"Money"}, 40},
      {"a fraction, a bool, a list, null",
       R"("Level":2,"Money":1.5,"Music":true,"Sounds":[1],"Vibration":null)",
       {"Money", "Music", "Sounds", "Vibration"},
       2},
      {"numbers beyond 32 bits",
       R"("Level":-4294967296,"Money":4294967296,"BestScore":1e300)",
       {"Level", "Money", "BestScore"},
       1},
      {"a level as a string, a skin name as a number",
       R"("Level":"three","ShopKnife":7)",
       {"Level", "ShopKnife"},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string data = SeededFolder(dir);
    const std::string bytes = R"({"format":1,"values":{)" + c.values + "}}";
    WriteBytes(data + "/prefs.json", bytes);
    const std::string report = dir.File("report.json");
    const Outcome o = RunGame({"--headless", "--frames", "150", "--data-dir", data, "--report", report});
    EXPECT_EQ(o.status, 0) << o.err;
    for (const std::string& key : c.named)
      EXPECT_EQ(o.CountErr("\"" + key + "\" holds"), 1) << key << "\n" << o.err;
    EXPECT_EQ(o.CountErr(" holds "), static_cast<int>(c.named.size())) << o.err;
    if (c.named.empty()) {
      EXPECT_FALSE(fs::exists(data + "/prefs.json.damaged"));
    } else {
      EXPECT_EQ(ReadBytes(data + "/prefs.json.damaged"), bytes) << "the stored bytes are kept";
    }
    const json r = ReadReport(report);
    ASSERT_TRUE(r.is_object() && !r["attempts"].empty()) << o.err;
    EXPECT_EQ(r["attempts"][0]["level"], c.level);
  }
}

// Links planted in the data folder are never followed: the files they point at are neither read nor
// written nor replaced, the store's own files end up plain files, and a linked lock refuses the start.
TEST(ProgramBadInput, LinksPlantedInTheDataFolderAreNotFollowed) {
  struct Case {
    const char* what;
    const char* name;    // the link in the data folder
    const char* logged;  // a fragment of the one line that reports it
    int status;
    int level;  // the level the run plays (status 0)
  };
  const std::vector<Case> cases = {
      {"prefs.json", "prefs.json", "prefs.json (it is a link, which is not followed); loaded the backup", 0,
       2},
      {"the backup", "prefs.json.bak", "", 0, 3},
      {"an old temp file", "prefs.json.tmp", "", 0, 3},
      {"the folder's lock", "twinchop.lock", "twinchop.lock is a link", 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string data = SeededFolder(dir);
    const std::string outside = dir.File("outside.json");
    WriteBytes(outside, R"({"format":1,"values":{"Level":9}})");
    fs::remove(data + "/" + c.name);
    fs::create_symlink(outside, data + "/" + c.name);
    const std::string report = dir.File("report.json");
    // Long enough for the level's start and a save as it goes: the shop is opened and closed.
    const std::string script = dir.File("s.txt");
    WriteBytes(script, "2.5 tap dev_add_coins\n");
    const Outcome o = RunGame({"--headless", "--dev", "--frames", "200", "--data-dir", data, "--script",
                               script, "--report", report});
    EXPECT_EQ(o.status, c.status) << o.err;
    if (*c.logged) {
      EXPECT_EQ(o.CountErr(c.logged), 1) << o.err;
    }
    EXPECT_EQ(ReadBytes(outside), R"({"format":1,"values":{"Level":9}})");
    if (c.status != 0) continue;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(data + "/prefs.json"))) << "never made a link";
    EXPECT_FALSE(fs::exists(fs::symlink_status(data + "/prefs.json.tmp"))) << "a stale temp name is cleared";
    const json r = ReadReport(report);
    ASSERT_TRUE(r.is_object() && !r["attempts"].empty()) << o.err;
    EXPECT_EQ(r["attempts"][0]["level"], c.level);
  }
}

// Tuning documents that cannot be read fail the fetch with one line; the values activated on the
// earlier launch (LevelGoal 10) stay in use and on disk, byte for byte.
TEST(ProgramBadInput, UnreadableTuningDocumentsKeepTheStoredValues) {
  struct Case {
    const char* what;
    std::string body;
    int status;
    const char* logged;
  };
  const std::vector<Case> cases = {
      {"not JSON", R"({"LevelGoal": 1)", 200, "is not valid: it is not JSON"},
      {"empty", "", 200, "is not valid: it is not JSON"},
      {"an array", "[1,2]", 200, "is not valid: the document is an array"},
      {"a nested value", R"({"LevelGoal":{"x":1}})", 200,
       "is not valid: the value of 'LevelGoal' is an object"},
      {"a null value", R"({"LevelGoal":null})", 200, "is not valid: the value of 'LevelGoal' is null"},
      {"a key with a line break", "{\"Level\\nGoal\":[]}", 200, "the value of 'Level\\nGoal' is an array"},
      {"a number beyond a double", R"({"LevelGoal":1e400})", 200, "is not valid: it is not JSON"},
      {"invalid UTF-8", "{\"LevelGoal\":\"\xff\xfe\"}", 200, "is not valid: it is not JSON"},
      {"NaN", R"({"LevelGoal":NaN})", 200, "is not valid: it is not JSON"},
      {"deeply nested", std::string(100000, '[') + std::string(100000, ']'), 200, "the document is an array"},
      {"over 256 KiB", R"({"LevelGoal":10,"Pad":")" + std::string(300u << 10, 'x') + "\"}", 200,
       "the answer is longer than"},
      {"server error", R"({"LevelGoal":99})", 500, "answered HTTP 500"},
  };
  servicetest::LocalServer server;
  std::vector<std::string> paths;
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    paths.push_back("/t" + std::to_string(i) + ".json");
    server.Routes().Get(paths.back(), [&c](const httplib::Request&, httplib::Response& res) {
      res.status = c.status;
      res.set_content(c.body, "application/json");
    });
  }
  server.Start();
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string data = SeededFolder(dir);
    const std::string report = dir.File("report.json");
    const Outcome o = RunGame({"--headless", "--frames", "200", "--data-dir", data, "--remote-config",
                               server.Url(paths[i]), "--report", report});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.CountErr("remote config: "), 1) << o.err;
    EXPECT_EQ(o.CountErr(c.logged), 1) << o.err;
    EXPECT_EQ(ReadBytes(data + "/remote_config.json"), kTuning);
    const json r = ReadReport(report);
    ASSERT_TRUE(r.is_object() && !r["attempts"].empty()) << o.err;
    EXPECT_EQ(r["attempts"][0]["goal"], 50) << "10 x 3 + 20, from the stored values";
  }
}

// Well-formed documents with values of the wrong kind or far out of range. The loader applies what the
// service answers (an unreadable view answers the built-in default, an integer keeps its low 32 bits),
// and the program must still play, end and report without a fault.
// Wrong-typed values answer the default; values that make no sense to the game (a goal of 0, speeds
// at or below 0, negative prices, Min above Max) are refused one line each and never stored.
TEST(ProgramBadInput, WrongTypedAndSenselessTuningValuesAreRefusedAndPlayedThroughWithoutAFault) {
  struct Case {
    std::string document;
    const char* seconds;  // of simulated time to play
    int goal;             // of level 1; 0: not checked
    int refused;          // "is refused" lines
  };
  // Level 1 plays out in about 19 s with the built-in tuning: 25 s see it won (and its coins paid) or
  // not, 3.5 s see it begun.
  const std::vector<Case> cases = {
      {R"({"LevelGoal":"ten","MinSpeed":true,"MaxGoal":"500"})", "3.5", 70, 0},
      {R"({"LevelGoal":"12"})", "3.5", 32, 0},
      {R"({"LevelGoal":1e300,"MinSpeed":1e300,"TestDeviceIds":",,,"})", "3.5", 70, 1},
      {R"({"LevelGoal":4294967306})", "3.5", 30, 0},
      {R"({"LevelGoal":2147483647,"MaxGoal":2147483647})", "3.5", 70, 2},
      {R"({"LevelGoal":0,"MaxGoal":0})", "3.5", 70, 2},
      {R"({"MinSpeed":-0.0})", "3.5", 70, 1},
      {R"({"MinSpeed":1e-320})", "3.5", 70, 1},
      {R"({"MinSpeed":9})", "3.5", 70, 1},  // above the default MaxSpeed 8
      {R"({"MinSpeed":-10,"MaxSpeed":-1,"KnifeSpeedCameraSpeedRate":-1e30})", "25", 0, 3},
      {R"({"MinSpeed":1e30,"MaxSpeed":3e38,"KnifeMinSpeed":1e30,"KnifeMaxSpeed":1e30,"ComboIncreaseStep":1e38})",
       "25", 0, 5},
      {R"({"LevelGoal":-100,"MaxGoal":-5,"ComboWaitTime":0,"ComboDecreaseStep":-5,"ObstaclePercent":1e9,)"
       R"("ObstaclePercentMin":-1e9,"ObstaclePercentMinForMaxLevel":0,"ContinousFruitMin":2000000000,)"
       R"("ContinousFruitMax":-2147483648,"ContinousFruitPercent":100,"ContinousFruitStartGoalPercent":2,)"
       R"("ContinousFruitEndGoalPercent":-1,"MinComboStartSpeedParticle":-2147483648})",
       "25", 0, 11},
      {R"({"CoinBonusEachLevel":2147483647,"CoinPerUnlock":-100,"CoinPerReward":-1000})", "25", 0, 3},
      {R"({"CoinPerReward":4294967297,"MinSpeed":3,"MaxSpeed":7,"LevelGoal":60,"MaxGoal":400})", "3.5", 80,
       0},
  };
  servicetest::LocalServer server;
  for (size_t i = 0; i < cases.size(); ++i)
    server.Routes().Get("/t" + std::to_string(i) + ".json",
                        [&cases, i](const httplib::Request&, httplib::Response& res) {
                          res.set_content(cases[i].document, "application/json");
                        });
  server.Start();
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].document);
    TempDir dir;
    const std::string report = dir.File("report.json");
    const Outcome o =
        RunGame({"--headless", "--bot", "--max-seconds", cases[i].seconds, "--data-dir", dir.File("data"),
                 "--remote-config", server.Url("/t" + std::to_string(i) + ".json"), "--report", report});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.CountErr("Remote data loaded and ready"), 1) << o.err;
    const json r = ReadReport(report);
    ASSERT_TRUE(r.is_object() && !r["attempts"].empty()) << o.err;
    EXPECT_TRUE(r["attempts"][0]["score"].is_number_integer());
    if (cases[i].goal != 0) {
      EXPECT_EQ(r["attempts"][0]["goal"], cases[i].goal);
    }
    EXPECT_EQ(o.CountErr("is refused"), cases[i].refused) << o.err;
    // What was refused is not kept for a later launch either.
    const json stored = json::parse(ReadBytes(dir.File("data/remote_config.json")), nullptr, false);
    ASSERT_TRUE(stored.is_object() && stored["values"].is_object());
    for (const std::string& line : o.ErrLines()) {
      const std::size_t at = line.find("remote config: '");
      if (at == std::string::npos || line.find("is refused") == std::string::npos) continue;
      const std::size_t start = at + 16;
      const std::string key = line.substr(start, line.find('\'', start) - start);
      EXPECT_FALSE(stored["values"].contains(key)) << key;
    }
  }
}

// Root can write into a read-only folder, so the folder is made unwritable in a way that holds for
// everyone: the backup's name is taken by a folder that the main file cannot be renamed over. The save
// fails with one line, the exit status says so, and the last saved state is kept byte for byte.
TEST(ProgramBadInput, AFolderThatCannotBeSavedIntoFailsOnOneLineAndKeepsTheLastState) {
  TempDir dir;
  const std::string data = SeededFolder(dir);
  fs::remove(data + "/prefs.json.bak");
  fs::create_directory(data + "/prefs.json.bak");
  WriteBytes(data + "/prefs.json.bak/keep", "x");
  const std::string report = dir.File("report.json");
  const Outcome o = RunGame({"--headless", "--frames", "200", "--data-dir", data, "--report", report});
  EXPECT_EQ(o.status, 1) << o.err;
  EXPECT_EQ(o.CountErr("twinchop: "), 1) << o.err;
  EXPECT_EQ(o.CountErr("twinchop: could not save progress in '" + data + "'"), 1) << o.err;
  EXPECT_EQ(ReadBytes(data + "/prefs.json"), kPrefs);
  EXPECT_EQ(ReadBytes(data + "/prefs.json.bak/keep"), "x");
  const json r = ReadReport(report);
  ASSERT_TRUE(r.is_object()) << "the report is still written";
  EXPECT_EQ(r["progress"]["level"], 3);
}

}  // namespace
}  // namespace badinput
