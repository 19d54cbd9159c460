// Running programs from tests (the game, its tools): started from an argument list, never through a
// shell, with a time limit, the output taken and the exit status given; or kept running for a test to
// signal, kill and wait for.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace testsupport {

using Clock = std::chrono::steady_clock;
// Settings added to the test's own environment (or replacing one of the same name).
using Environment = std::vector<std::pair<std::string, std::string>>;

struct ProgramOptions {
  Environment env;
  double timeoutSeconds = 120;    // then it is killed: a hung program fails its test instead of the suite
  bool mergeOutput = false;       // stderr into `out`, in the order written (as 2>&1)
  uint64_t memoryLimitBytes = 0;  // the child's address-space limit; 0: none
};

struct ProgramOutcome {
  int status = -1;        // the exit status; 128 + N when signal N ended it; -1 when it did not start
  bool timedOut = false;  // killed at the time limit
  std::string out;        // what it wrote to stdout (and stderr with mergeOutput)
  std::string err;        // what it wrote to stderr
  std::string error;      // why it did not start

  std::vector<std::string> ErrLines() const;
  // The stderr lines holding `fragment`.
  int CountErr(const std::string& fragment) const;
  // For a failure message: how it ended and what it wrote.
  std::string Describe() const;
};

// Runs `args[0]` with `args` and waits for its end (at most options.timeoutSeconds); stdin is empty.
ProgramOutcome RunProgram(const std::vector<std::string>& args, const ProgramOptions& options = {});

// A child a test keeps running: started with its stdout and stderr in a file, killed without warning.
class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();  // kills and reaps a child still running, so no test leaves one behind
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts `args[0]` with `args` and the environment plus `env`, stdout and stderr into `outputFile`.
  // On failure: false and `error`.
  bool Start(const std::vector<std::string>& args, const Environment& env, const std::string& outputFile,
             std::string* error);
  // The same with the output going to the descriptors given (-1: /dev/null).
  bool StartInto(const std::vector<std::string>& args, const ProgramOptions& options, int outFd, int errFd,
                 std::string* error);

  // True once the child has ended (reaped here, without blocking).
  bool Ended();
  // SIGKILL, then waits for the end. Whether the kill found the child still running.
  bool Kill();
  // Sends `sig` to a child still running; whether it was sent.
  bool Signal(int sig);
  // Waits for the end; the exit status, or 128 + the signal that ended it; -1 when none was started.
  int Wait();
  Clock::time_point started() const { return started_; }

 private:
  pid_t pid_ = -1;
  bool ended_ = false;
  int status_ = 0;
  Clock::time_point started_;
};

}  // namespace testsupport
