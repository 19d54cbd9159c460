// The game as a child process of a crash test: started with its output in a file, watched through its
// data folder (a save creates the store's temp file), and killed without warning.
#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace crash {

using Clock = std::chrono::steady_clock;

class ChildProcess {
 public:
  // Starts `args[0]` with `args`, the current environment plus `env`, stdout and stderr into `outputFile`.
  // On failure: false and `error`.
  bool Start(const std::vector<std::string>& args,
             const std::vector<std::pair<std::string, std::string>>& env, const std::string& outputFile,
             std::string* error);
  ChildProcess() = default;
  ~ChildProcess();  // kills and reaps a child still running, so no test leaves one behind
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // True once the child has ended (reaped here, without blocking).
  bool Ended();
  // SIGKILL, then waits for the end. Whether the kill found the child still running.
  bool Kill();
  // Sends `sig` to a child still running; whether it was sent.
  bool Signal(int sig);
  // Waits for the end; the exit status, or 128 + the signal that ended it.
  int Wait();
  Clock::time_point started() const { return started_; }

 private:
  pid_t pid_ = -1;
  bool ended_ = false;
  int status_ = 0;
  Clock::time_point started_;
};

// Counts the creations of files whose names start with a prefix inside a folder (inotify), so a test can
// act on the Nth save (each save's temp file has a name of its own).
class FolderWatch {
 public:
  FolderWatch(const std::string& dir, std::string name);
  ~FolderWatch();
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;
  bool ok() const { return fd_ >= 0; }

  // Waits until the file has been created `count` times since the watch began, or `child` has ended, or
  // `deadline` has passed; true in the first case.
  bool WaitForCreations(int count, ChildProcess& child, Clock::time_point deadline);
  int creations() const { return creations_; }

 private:
  void Drain(int timeoutMs);

  int fd_ = -1;
  std::string name_;
  int creations_ = 0;
};

// Sleeps until `until` or until `child` ends, whichever comes first; true when `until` came first.
bool SleepWhileRunning(ChildProcess& child, Clock::time_point until);

}  // namespace crash
