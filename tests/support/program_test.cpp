// The program runner itself: arguments reach the program as they are (no shell reads them), both streams,
// the environment, the memory limit and the exit status come through, a hung program is stopped at its
// time limit, and a program that cannot start says why.
#include "tests/support/program.h"

#include <gtest/gtest.h>

#include <signal.h>

namespace {

using testsupport::ProgramOptions;
using testsupport::RunProgram;

TEST(RunProgram, ArgumentsStreamsAndStatusComeThroughAsTheyAre) {
  // What a shell would expand, split or quote, printed one argument a line by a shell that gets them as data.
  const std::vector<std::string> tricky = {"two words", "it's", "$(touch /tmp/twinchop-x)", "`id`", "a;b|c",
                                           "*",         ""};
  std::vector<std::string> args = {"/bin/sh", "-c",
                                   "for a in \"$@\"; do echo \"[$a]\"; done; echo oops >&2; exit 3", "sh"};
  args.insert(args.end(), tricky.begin(), tricky.end());
  const testsupport::ProgramOutcome o = RunProgram(args);
  EXPECT_EQ(o.status, 3) << o.Describe();
  EXPECT_FALSE(o.timedOut);
  std::string expected;
  for (const std::string& a : tricky) expected += "[" + a + "]\n";
  EXPECT_EQ(o.out, expected);
  EXPECT_EQ(o.err, "oops\n");
  EXPECT_EQ(o.CountErr("oops"), 1);

  ProgramOptions merged;
  merged.mergeOutput = true;
  merged.env = {{"TWINCHOP_RUNNER_CHECK", "a b"}};
  const testsupport::ProgramOutcome m =
      RunProgram({"/bin/sh", "-c", "echo \"$TWINCHOP_RUNNER_CHECK\"; echo err >&2; echo out"}, merged);
  EXPECT_EQ(m.status, 0) << m.Describe();
  EXPECT_EQ(m.out, "a b\nerr\nout\n") << "in the order written";
  EXPECT_EQ(m.err, "");

  ProgramOptions limited;
  limited.memoryLimitBytes = uint64_t{1} << 30;
  const testsupport::ProgramOutcome l = RunProgram({"/bin/sh", "-c", "ulimit -v"}, limited);
  EXPECT_EQ(l.out, "1048576\n") << "the address space in KiB";
}

TEST(RunProgram, AHungProgramIsKilledAtItsLimitAndAMissingOneIsNamed) {
  ProgramOptions quick;
  quick.timeoutSeconds = 2;  // time enough for the echo on a loaded machine
  const testsupport::ProgramOutcome hung =
      RunProgram({"/bin/sh", "-c", "echo started; exec sleep 30"}, quick);
  EXPECT_TRUE(hung.timedOut) << hung.Describe();
  EXPECT_EQ(hung.status, 128 + SIGKILL);
  EXPECT_EQ(hung.out, "started\n") << "what it wrote before is kept";

  const testsupport::ProgramOutcome killed = RunProgram({"/bin/sh", "-c", "kill -TERM $$"});
  EXPECT_FALSE(killed.timedOut);
  EXPECT_EQ(killed.status, 128 + SIGTERM);

  const testsupport::ProgramOutcome missing = RunProgram({"/no/such/program", "--headless"});
  EXPECT_EQ(missing.status, -1);
  EXPECT_NE(missing.error.find("cannot start /no/such/program"), std::string::npos) << missing.error;
}

}  // namespace
