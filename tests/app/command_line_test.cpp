// The command line and input scripts: good input parses, bad input names what is wrong.
#include "app/options.h"
#include "app/script.h"

#include <gtest/gtest.h>

// ParseOptions gets the arguments without a program name and returns options and error together;
// an empty error is the sign of success.
TEST(Options, GoodAndBadCommandLines) {
  auto ok = app::ParseOptions({"--headless", "--seed", "7", "--frames", "600", "--data-dir", "/tmp/x"});
  ASSERT_TRUE(ok.error.empty()) << ok.error;
  EXPECT_TRUE(ok.options.headless);
  EXPECT_EQ(ok.options.seed, 7u);
  EXPECT_EQ(ok.options.frames, 600);
  EXPECT_EQ(ok.options.dataDir, "/tmp/x");

  // Each row breaks one rule: an unknown flag, a flag with no value, a negative seed, trailing
  // letters after digits, empty text, seconds that are not finite, and a seed beyond the 64-bit
  // range.
  const std::vector<std::vector<std::string>> bad = {{"--bogus"},
                                                     {"--seed"},
                                                     {"--seed", "-1"},
                                                     {"--seed", "12x"},
                                                     {"--frames", "-5"},
                                                     {"--frames", ""},
                                                     {"--max-seconds", "nan"},
                                                     {"--max-seconds", "inf"},
                                                     {"--data-dir"},
                                                     {"--seed", "99999999999999999999999"}};
  for (const auto& args : bad) {
    auto r = app::ParseOptions(args);
    EXPECT_FALSE(r.error.empty()) << args[0];
    EXPECT_EQ(r.error.find('\n'), std::string::npos) << "one line";
  }
}

// The steps are written in the order 2, 0.5, 1, 3 and come out as 0.5, 1, 2, 3.
TEST(Script, StepsSortedByTimeAndErrorsNameTheLine) {
  app::Script s;
  std::string error;
  ASSERT_TRUE(app::ParseScript(
      "# a run\n2 release right\n0.5 press right  # hold\n1 key space down\n3 tap start\n", &s, &error))
      << error;
  ASSERT_EQ(s.steps.size(), 4u);
  EXPECT_EQ(s.steps[0].action, app::ScriptStep::Action::Press);
  EXPECT_EQ(s.steps[0].line, 3);
  EXPECT_EQ(s.steps[3].argument, "start");

  const std::pair<const char*, const char*> bad[] = {
      {"x press left", "line 1"},       {"1 press middle", "left or right"}, {"1 jump", "unknown action"},
      {"\n\n-1 press left", "line 3"},  {"1 key enter down", "space"},       {"1", "needs an action"},
      {"nan press left", "not a time"}, {"1 tap", "name of a control"}};
  // The error string is reused from row to row, so each failing call has to put its own message
  // there.
  for (auto [text, fragment] : bad) {
    EXPECT_FALSE(app::ParseScript(text, &s, &error)) << text;
    EXPECT_NE(error.find(fragment), std::string::npos) << text << " -> " << error;
  }
}
