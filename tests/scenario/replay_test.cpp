// Replays played by the program itself: the same seed and script give the same state log tick for tick;
// replay_diff names the first tick and key where a perturbed run parts; a run stopped after saving and
// continued in a second process gives the same two logs every time.
#include "tests/support/program.h"
#include "tests/support/temp_dir.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kAds = "fill=1,latency=0.5,viewer=watch,duration=1";

// Runs `args` (the program first); the exit status, with stdout in `out` (stderr is dropped).
int Run(const std::vector<std::string>& args, std::string* out = nullptr) {
  const testsupport::ProgramOutcome o = testsupport::RunProgram(args);
  EXPECT_FALSE(o.timedOut) << o.Describe();
  if (out) *out = o.out;
  return o.status;
}

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<nlohmann::json> Lines(const std::string& path) {
  std::vector<nlohmann::json> out;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
  return out;
}

// A player's data folder at level `level`, with the program's options for one run in it. A stored tuning
// caps every goal at 20 points, so that attempts are short.
struct Replay {
  TempDir dir;
  explicit Replay(int level = 1) {
    std::ofstream(dir.File("prefs.json")) << R"({"format":1,"values":{"Level":)" << level << "}}";
    std::ofstream(dir.File("remote_config.json")) << R"({"format":1,"values":{"MaxGoal":20}})";
  }
  std::string Script(const std::string& text, const std::string& name = "script.txt") {
    std::ofstream(dir.File(name)) << text;
    return dir.File(name);
  }
  // Plays with `args` added; returns the exit status. The state log goes to `log` in the folder.
  int Play(const std::vector<std::string>& args, const std::string& log) {
    std::vector<std::string> argv = {TWINCHOP_BINARY, "--headless", "--today",    "20260314",
                                     "--ads",         kAds,         "--data-dir", dir.path,
                                     "--state-log",   dir.File(log)};
    argv.insert(argv.end(), args.begin(), args.end());
    return Run(argv);
  }
};

int Diff(const std::string& a, const std::string& b, std::string* line) {
  return Run({TWINCHOP_REPLAY_DIFF, a, b}, line);
}

// The bot plays, and the script visits the settings and the knife shop and takes the knives from it.
constexpr const char* kBotScript =
    "each attempt\n  0.1 tap settings_open\n  0.2 tap settings_music\n  0.4 tap settings_close\nend\n"
    "each attempt from 2\n  0.1 tap shop_knife_open\n  0.2 tap video\n  1.6 tap shop_knife_close\n"
    "  3 bot off\n  3 press right\n  5 bot on\nend\n";

TEST(Replay, SameSeedAndScriptGiveTheSameStateLogTickForTick) {
  Replay a, b;
  const std::vector<std::string> args = {"--bot", "--levels", "2", "--max-seconds",
                                         "20",    "--seed",   "9", "--script"};
  auto with = [&args](const std::string& script) {
    std::vector<std::string> all = args;
    all.push_back(script);
    return all;
  };
  ASSERT_EQ(a.Play(with(a.Script(kBotScript)), "state.jsonl"), 0);
  ASSERT_EQ(b.Play(with(b.Script(kBotScript)), "state.jsonl"), 0);
  const std::string log = Read(a.dir.File("state.jsonl"));
  const std::vector<nlohmann::json> lines = Lines(a.dir.File("state.jsonl"));
  ASSERT_GT(lines.size(), 600u);
  EXPECT_EQ(lines.front()["tick"], 1);
  EXPECT_GE(lines.back()["attempt"], 2);
  EXPECT_EQ(log, Read(b.dir.File("state.jsonl")));
  std::string out;
  EXPECT_EQ(Diff(a.dir.File("state.jsonl"), b.dir.File("state.jsonl"), &out), 0) << out;
}

// One run perturbed against a plain one: the first tick that differs and its key.
TEST(Replay, TheDiffNamesTheFirstTickAndKeyOfAPerturbation) {
  const std::string hold = "2.2 tap start\n2.3 press right\n2.3 press left\n";
  Replay base;
  ASSERT_EQ(base.Play({"--max-seconds", "7", "--seed", "4", "--script", base.Script(hold)}, "state.jsonl"),
            0);
  const std::string baseLog = base.dir.File("state.jsonl");

  // An extra release lifts the left knife: nothing differs until the tick it is lifted in.
  Replay lifted;
  ASSERT_EQ(lifted.Play({"--max-seconds", "7", "--seed", "4", "--script",
                         lifted.Script(std::string(hold) + "5 release left\n")},
                        "state.jsonl"),
            0);
  int64_t liftTick = -1;
  for (const nlohmann::json& j : Lines(lifted.dir.File("state.jsonl")))
    if (j["knives_down"] == "R-") {
      liftTick = j["tick"].get<int64_t>();
      EXPECT_GE(j["t"].get<double>(), 5.0);
      break;
    }
  ASSERT_GT(liftTick, 0) << "the left knife goes up";
  std::string out;
  EXPECT_EQ(Diff(baseLog, lifted.dir.File("state.jsonl"), &out), 1);
  EXPECT_EQ(out, "tick " + std::to_string(liftTick) + ": knives_down: \"RL\" vs \"R-\"\n");

  // Another seed: the random source parts at once, before anything else does.
  Replay seeded;
  ASSERT_EQ(
      seeded.Play({"--max-seconds", "7", "--seed", "5", "--script", seeded.Script(hold)}, "state.jsonl"), 0);
  EXPECT_EQ(Diff(baseLog, seeded.dir.File("state.jsonl"), &out), 1);
  EXPECT_EQ(out.rfind("tick 1: rng: ", 0), 0u) << out;

  // A shorter run of the same: the same ticks as far as it goes.
  Replay shorter;
  ASSERT_EQ(
      shorter.Play({"--max-seconds", "6", "--seed", "4", "--script", shorter.Script(hold)}, "state.jsonl"),
      0);
  EXPECT_EQ(Diff(baseLog, shorter.dir.File("state.jsonl"), &out), 1);
  EXPECT_EQ(out, "tick 361: only in " + baseLog + " (" + shorter.dir.File("state.jsonl") +
                     " ends after 360 lines)\n");

  // A state log that cannot be written stops the program before it plays or stores anything.
  Replay unwritable;
  EXPECT_EQ(unwritable.Play({"--max-seconds", "1"}, "no-such-folder/state.jsonl"), 2);
  EXPECT_FALSE(std::filesystem::exists(unwritable.dir.File("analytics.jsonl")));

  // Bad input: exit 2 and nothing on the standard output.
  EXPECT_EQ(Diff(baseLog, base.dir.File("missing.jsonl"), &out), 2);
  EXPECT_EQ(out, "");
  std::ofstream(base.dir.File("torn.jsonl")) << Read(baseLog).substr(0, 300);
  EXPECT_EQ(Diff(baseLog, base.dir.File("torn.jsonl"), &out), 2);
}

// Stopped at a tick after saving, continued by a second process from the saved folder with the rest of
// the script: two such split runs agree tick for tick. The first part agrees with an unsplit run up to the
// stop; the second boots again (the store keeps progress, not the state of an attempt), so from there on
// it agrees with other split runs only.
TEST(Replay, SplitRunsAgreeWithEachOtherAndKeepTheSavedProgress) {
  constexpr int kStop = 1200;  // inside the second attempt, after a won level and its coins
  const std::string script = std::string(kBotScript) + "25 tap settings_open\n25.3 tap settings_close\n";
  auto split = [&](Replay& r) {
    const std::string s = r.Script(script);
    EXPECT_EQ(r.Play({"--bot", "--levels", "2", "--seed", "9", "--stop-at-tick", std::to_string(kStop),
                      "--report", r.dir.File("first.json"), "--script", s},
                     "first.jsonl"),
              0);
    EXPECT_EQ(r.Play({"--bot", "--levels", "1", "--max-seconds", "10", "--seed", "9", "--script-offset",
                      std::to_string(kStop / 60.0), "--script", s},
                     "second.jsonl"),
              0);
  };
  Replay a, b;
  split(a);
  split(b);
  std::string out;
  for (const char* part : {"first.jsonl", "second.jsonl"})
    EXPECT_EQ(Diff(a.dir.File(part), b.dir.File(part), &out), 0) << part << ": " << out;

  const std::vector<nlohmann::json> first = Lines(a.dir.File("first.jsonl"));
  const std::vector<nlohmann::json> second = Lines(a.dir.File("second.jsonl"));
  ASSERT_EQ(first.size(), static_cast<size_t>(kStop));
  EXPECT_EQ(nlohmann::json::parse(Read(a.dir.File("first.json")))["frames"], kStop);
  // What the first part had when it stopped is what the second starts its first attempt with.
  const nlohmann::json& stopped = first.back();
  ASSERT_EQ(stopped["scene"], "Game");
  ASSERT_EQ(stopped["level"], 2);
  ASSERT_GT(stopped["money"], 0);
  auto attempt = std::find_if(second.begin(), second.end(),
                              [](const nlohmann::json& j) { return j["scene"] == "Game"; });
  ASSERT_NE(attempt, second.end());
  EXPECT_EQ((*attempt)["level"], stopped["level"]);
  EXPECT_EQ((*attempt)["money"], stopped["money"]);

  Replay whole;
  ASSERT_EQ(whole.Play({"--bot", "--levels", "2", "--max-seconds", "21", "--seed", "9", "--script",
                        whole.Script(script)},
                       "whole.jsonl"),
            0);
  const std::vector<nlohmann::json> unsplit = Lines(whole.dir.File("whole.jsonl"));
  ASSERT_GT(unsplit.size(), static_cast<size_t>(kStop));
  EXPECT_TRUE(std::equal(first.begin(), first.end(), unsplit.begin())) << "the same up to the stop";
  EXPECT_NE(unsplit[kStop]["scene"], second.front()["scene"]) << "the continued run boots again";
}

}  // namespace
