// The save journal: records what each rename is about to put in place, synced before the rename.
#include "engine/prefs/save_journal.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace engine {

std::unique_ptr<FileOps> JournalingFileOps::FromEnvironment() {
  const char* path = std::getenv(kEnvironmentVariable);
  if (path == nullptr || *path == '\0') return nullptr;
  return std::make_unique<JournalingFileOps>(path);
}

JournalingFileOps::JournalingFileOps(std::string journalPath, FileOps& real)
    : journalPath_(std::move(journalPath)), real_(real) {}

int JournalingFileOps::OpenForWrite(const std::string& path, int* fd) {
  const int err = real_.OpenForWrite(path, fd);
  if (err == 0) {
    openPaths_[*fd] = path;
    written_[path].clear();  // created or truncated
  }
  return err;
}

int JournalingFileOps::Write(int fd, std::string_view data, std::size_t* written) {
  const int err = real_.Write(fd, data, written);
  if (const auto it = openPaths_.find(fd); it != openPaths_.end()) {
    written_[it->second].append(data.substr(0, err == 0 ? *written : 0));
  }
  return err;
}

int JournalingFileOps::Close(int fd) {
  openPaths_.erase(fd);
  return real_.Close(fd);
}

int JournalingFileOps::Rename(const std::string& from, const std::string& to) {
  const auto it = written_.find(from);
  if (it != written_.end()) {
    if (const int err = Append(it->second)) return err;
    written_.erase(it);
  }
  return real_.Rename(from, to);
}

int JournalingFileOps::Remove(const std::string& path) {
  written_.erase(path);
  return real_.Remove(path);
}

int JournalingFileOps::Append(std::string_view content) {
  int fd = -1;
  do {
    // Created by the first session, appended to by the later ones; a link under its name is refused.
    fd = ::open(journalPath_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno;
  std::string entry;
  entry.reserve(content.size() + 2);
  entry += '\n';
  entry += content;
  entry += '\n';
  int err = real_.WriteAll(fd, entry);
  if (err == 0) err = real_.Fsync(fd);
  const int closeErr = real_.Close(fd);
  return err != 0 ? err : closeErr;
}

}  // namespace engine
