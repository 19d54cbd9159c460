// A diagnostic for crash tests: file operations that, before a file written through them is renamed into
// place, append its whole content to a journal file and sync it. A checker then knows every document a
// save ever tried to put in place, so it can tell a state the game saved from any other.
#pragma once

#include "engine/prefs/file_ops.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The journal holds one entry per rename, each on a line of its own and preceded by a newline, so an
// entry cut short by a kill never runs into the next one. An entry is written and synced before its
// rename: a document on disk that no entry holds was never saved. Only renames of files this object wrote
// are journaled (the temp file's, not the main file's move to the backup).
class JournalingFileOps final : public FileOps {
 public:
  // Names the journal file; unset or empty: no journal.
  static constexpr const char* kEnvironmentVariable = "TWINCHOP_SAVE_JOURNAL";

  // Journaling ops when the variable names a file, else null (the caller uses FileOps::DataFolder()).
  static std::unique_ptr<FileOps> FromEnvironment();

  explicit JournalingFileOps(std::string journalPath, FileOps& real = FileOps::DataFolder());

  int OpenForWrite(const std::string& path, int* fd) override;
  int Write(int fd, std::string_view data, std::size_t* written) override;
  int Fsync(int fd) override { return real_.Fsync(fd); }
  int Close(int fd) override;
  // A failure to journal fails the rename (EIO or the journal's own error), which is never done then.
  int Rename(const std::string& from, const std::string& to) override;
  int Remove(const std::string& path) override;
  int ReadFile(const std::string& path, std::size_t maxBytes, std::string* out) override {
    return real_.ReadFile(path, maxBytes, out);
  }
  int FsyncDir(const std::string& dir) override { return real_.FsyncDir(dir); }
  int ListFolder(const std::string& dir, std::vector<std::string>* names) override {
    return real_.ListFolder(dir, names);
  }

 private:
  int Append(std::string_view content);

  std::string journalPath_;
  FileOps& real_;
  std::map<int, std::string> openPaths_;        // descriptor -> the path it writes
  std::map<std::string, std::string> written_;  // path -> what this object wrote into it since its creation
};

}  // namespace engine
