// The replay and soak inputs: the new command-line options, the script's repeating blocks and the bot
// switch, and the state-log comparison.
#include "app/options.h"
#include "app/script.h"
#include "app/state_log.h"

#include <gtest/gtest.h>

#include <sstream>

// The leap day 20240229 is accepted here, while 20230229 is refused below because 2023 has no 29
// February.
TEST(ReplayOptions, GoodAndBadValues) {
  auto ok = app::ParseOptions({"--state-log", "s.jsonl", "--stop-at-tick", "1500", "--script-offset", "25.5",
                               "--today", "20240229", "--report-memory"});
  ASSERT_TRUE(ok.error.empty()) << ok.error;
  EXPECT_EQ(ok.options.stateLogFile, "s.jsonl");
  EXPECT_EQ(ok.options.stopAtTick, 1500);
  EXPECT_DOUBLE_EQ(ok.options.scriptOffset, 25.5);
  EXPECT_EQ(ok.options.today, "20240229");
  EXPECT_TRUE(ok.options.reportMemory);
  // A stop tick of 0 is refused, as is a negative offset. The dates fail on length, day, month
  // (13) and dashes in turn.
  const std::vector<std::vector<std::string>> bad = {
      {"--state-log"},        {"--stop-at-tick", "0"}, {"--stop-at-tick", "x"}, {"--script-offset", "-1"},
      {"--today", "2026031"}, {"--today", "20230229"}, {"--today", "20261301"}, {"--today", "2026-3-1"}};
  for (const auto& args : bad) {
    auto r = app::ParseOptions(args);
    // The first row has only a flag, so the second argument is printed only when there is one.
    EXPECT_FALSE(r.error.empty()) << args[0] << " " << (args.size() > 1 ? args[1] : "");
  }
}

// Times inside a block are offsets from the start of its round. Rounds start at 10, 15 and 20, and
// offsets 0 and 1.5 give 10, 11.5, 15, 16.5, 20 and 21.5, with the tap at 12 sorted in among them.
TEST(ReplayScript, RepeatsExpandAndAttemptRoundsFilterAttempts) {
  app::Script s;
  std::string error;
  ASSERT_TRUE(
      app::ParseScript("10 repeat 3 every 5\n  0 press right\n  1.5 release right\nend\n"
                       "12 tap start\n"
                       "each attempt from 2 every 3 until 8\n  0.5 tap settings_close\n  0.1 bot off\nend\n",
                       &s, &error))
      << error;
  std::vector<double> times;
  for (const app::ScriptStep& step : s.steps) times.push_back(step.time);
  // Exact comparison works because whole and half seconds have exact binary values.
  EXPECT_EQ(times, (std::vector<double>{10, 11.5, 12, 15, 16.5, 20, 21.5}));
  EXPECT_EQ(s.steps[2].argument, "start");
  EXPECT_EQ(s.steps[0].line, 2) << "a repeated step keeps its own line";
  // An attempt block is kept as a rule instead of being expanded, which is why none of its steps
  // appear in the times above.
  ASSERT_EQ(s.attemptRounds.size(), 1u);
  const app::AttemptRound& r = s.attemptRounds[0];
  ASSERT_EQ(r.steps.size(), 2u);
  EXPECT_EQ(r.steps[0].action, app::ScriptStep::Action::Bot) << "sorted by time";
  EXPECT_EQ(r.steps[0].argument, "off");
  // Starting from 2 in strides of 3 gives 2, 5, 8, 11. The 'until' of 8 is inclusive, and trying
  // attempts up to 12 shows that 11 is left out.
  std::vector<int64_t> taken;
  for (int64_t a = 1; a <= 12; ++a)
    if (r.Takes(a)) taken.push_back(a);
  EXPECT_EQ(taken, (std::vector<int64_t>{2, 5, 8}));

  // An offset must be smaller than the period, so a step at 1 in a round of 1 is refused. The two
  // huge repeats reach different limits: a million rounds of 2 s last about 2,000,000 s, while a
  // million rounds of 0.5 s last only 500,000 s but hold 2,000,000 steps.
  const std::pair<const char*, const char*> bad[] = {
      {"1 repeat 2 every 1\n0.5 press left\n", "line 1: the block has no 'end'"},
      {"end\n", "without a block"},
      {"1 repeat 2 every 1\n each attempt\nend\n", "do not nest"},
      {"1 repeat 2 every 1\n1 press left\nend\n", "before the next round"},
      {"1 repeat 0 every 1\nend\n", "repeat needs"},
      {"1 repeat 2 every 0\nend\n", "repeat needs"},
      {"1 repeat 1000000 every 2\n0 press left\nend\n", "runs past"},
      {"0 repeat 1000000 every 0.5\n0 press left\n0.1 release left\nend\n", "more than 1000000 steps"},
      {"each attempt every 0\nend\n", "whole numbers"},
      {"each attempt from 5 until 2\nend\n", "'until' comes before 'from'"},
      {"each round\nend\n", "needs 'attempt'"},
      {"1 bot maybe\n", "on or off"}};
  for (auto [text, fragment] : bad) {
    EXPECT_FALSE(app::ParseScript(text, &s, &error)) << text;
    EXPECT_NE(error.find(fragment), std::string::npos) << text << " -> " << error;
  }
}

TEST(StateLogDiff, NamesTheFirstTickAndKeyOrTheBadLine) {
  using Status = app::StateLogDiff::Status;
  const std::string base =
      "{\"tick\":1,\"score\":0,\"hash\":\"a\"}\n{\"tick\":2,\"score\":1,\"hash\":\"b\"}\n";
  // The log under test is B and is compared with the base as A. Messages are matched whole, so
  // their wording is part of what is checked. Where score and hash both differ, score is the key
  // named; where tick 1 differs and tick 2 is absent, tick 1 is reported.
  struct Case {
    const char* other;
    Status status;
    const char* message;
  } cases[] = {
      {"{\"tick\":1,\"score\":0,\"hash\":\"a\"}\n{\"tick\":2,\"score\":1,\"hash\":\"b\"}\n", Status::Same,
       "same 2 ticks"},
      {"{\"tick\":1,\"score\":0,\"hash\":\"a\"}\n{\"tick\":2,\"score\":2,\"hash\":\"c\"}\n", Status::Differ,
       "tick 2: score: 1 vs 2"},
      {"{\"tick\":1,\"score\":0,\"hash\":\"z\"}\n", Status::Differ, "tick 1: hash: \"a\" vs \"z\""},
      {"{\"tick\":1,\"score\":0,\"hash\":\"a\"}\n", Status::Differ,
       "tick 2: only in A (B ends after 1 lines)"},
      {"{\"tick\":1,\"score\":0}\n", Status::Differ, "tick 1: hash: only in A"},
      {"{\"tick\":1,\"score\":0,\"hash\":\"a\",\"x\":1}\n", Status::Differ, "tick 1: x: only in B"},
      {"{\"tick\":1,\"score\":0,\"hash\":\"a\"}\n{\"tick\":2,\"sco", Status::BadInput,
       "B line 2: not a state line (a JSON object)"},
      {"[1,2]\n", Status::BadInput, "B line 1: not a state line (a JSON object)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.other);
    // Reading uses up a stream, so both are built anew for every case.
    std::istringstream a(base), b(c.other);
    const app::StateLogDiff d = app::CompareStateLogs(a, b, "A", "B");
    EXPECT_EQ(d.status, c.status);
    EXPECT_EQ(d.message, c.message);
  }
}
