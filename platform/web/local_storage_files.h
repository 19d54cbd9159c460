// The preference store's files kept in the page's localStorage: one item per file name, written through at
// each Close and Rename, so a tab closed or killed right after a save keeps it. The store's own safety is
// unchanged: it still writes a temp item, keeps the previous good one as the backup and sets a damaged one
// aside, only with items for files. A browser that refuses storage (private mode, quota) answers EIO or
// ENOSPC, which the store reports and survives (the game plays on with the values in memory).
#pragma once

#include "engine/prefs/file_ops.h"

#include <map>
#include <string>

namespace platform::web {

class LocalStorageFiles final : public engine::FileOps {
 public:
  // Files inside `folder` are stored as `keyPrefix` + their name ("twinchop." + "prefs.json"); any other
  // path as `keyPrefix` + the whole path.
  LocalStorageFiles(std::string folder, std::string keyPrefix);

  int OpenForWrite(const std::string& path, int* fd) override;
  int Write(int fd, std::string_view data, std::size_t* written) override;
  int Fsync(int fd) override;
  int Close(int fd) override;
  int Rename(const std::string& from, const std::string& to) override;
  int Remove(const std::string& path) override;
  int ReadFile(const std::string& path, std::size_t maxBytes, std::string* out) override;
  int FsyncDir(const std::string& dir) override;

  std::string KeyFor(const std::string& path) const;

 private:
  struct Open {
    std::string key;
    std::string data;
  };
  std::string folder_;
  std::string prefix_;
  std::map<int, Open> open_;
  int nextFd_ = 1;
};

}  // namespace platform::web
