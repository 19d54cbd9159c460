// One writer per data folder: an advisory lock on a file in the folder, held for the life of the object
// (the system lets it go when the process ends, however it ends).
#pragma once

#include <memory>
#include <string>

namespace engine {

class FolderLock {
 public:
  static constexpr const char* kFileName = "twinchop.lock";

  // Locks `folder`. Null when another process holds it (`inUse` true) or the lock file cannot be made
  // (`error` says why; a link under its name is refused, never followed).
  static std::unique_ptr<FolderLock> Take(const std::string& folder, bool* inUse, std::string* error);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  explicit FolderLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace engine
