// Watching the game, a child process of a crash test (tests/support/program.h), through its data folder:
// a save creates the store's temp file.
#pragma once

#include "tests/support/program.h"

#include <chrono>
#include <string>

namespace crash {

using testsupport::ChildProcess;
using testsupport::Clock;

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
