// The real file operations: thin POSIX calls that retry when a signal interrupts them.
#include "engine/prefs/file_ops.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace engine {

namespace {

int OpenRetrying(const char* path, int flags, mode_t mode, int* fd) {
  int f;
  do {
    f = ::open(path, flags, mode);
  } while (f < 0 && errno == EINTR);
  if (f < 0) return errno;
  *fd = f;
  return 0;
}

class PosixFileOps final : public FileOps {
 public:
  explicit PosixFileOps(bool followLinks) : followLinks_(followLinks) {}
  int OpenForWrite(const std::string& path, int* fd) override { return CreateNewFile(path, fd); }

  int Write(int fd, std::string_view data, std::size_t* written) override {
    *written = 0;
    ssize_t n;
    do {
      n = ::write(fd, data.data(), data.size());
    } while (n < 0 && errno == EINTR);
    if (n < 0) return errno;
    *written = static_cast<std::size_t>(n);
    return 0;
  }

  int Fsync(int fd) override {
    int rc;
    do {
      rc = ::fsync(fd);
    } while (rc != 0 && errno == EINTR);
    return rc == 0 ? 0 : errno;
  }

  int Close(int fd) override {
    // Linux releases the descriptor even when close reports EINTR, so it is never retried; the data
    // was already synced by then.
    if (::close(fd) == 0 || errno == EINTR) return 0;
    return errno;
  }

  int Rename(const std::string& from, const std::string& to) override {
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
  }

  int Remove(const std::string& path) override { return ::unlink(path.c_str()) == 0 ? 0 : errno; }

  int ReadFile(const std::string& path, std::size_t maxBytes, std::string* out) override {
    int fd = -1;
    // Non-blocking: opening a FIFO for reading would wait for a writer before the regular-file test below
    // could turn it away. Reads of a regular file never block either way.
    // In the data folder no link is followed out of it: a link answers ELOOP.
    const int noFollow = followLinks_ ? 0 : O_NOFOLLOW;
    if (const int err = OpenRetrying(path.c_str(), O_RDONLY | O_NONBLOCK | noFollow | O_CLOEXEC, 0, &fd))
      return err;
    const int err = ReadOpen(fd, maxBytes, out);
    ::close(fd);
    return err;
  }

  int FsyncDir(const std::string& dir) override {
    int fd = -1;
    if (const int err = OpenRetrying(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0, &fd)) return err;
    int err = Fsync(fd);
    ::close(fd);
    // Some file systems cannot sync a directory at all; there is nothing more to be done on them.
    if (err == EINVAL) err = 0;
    return err;
  }

  int ListFolder(const std::string& dir, std::vector<std::string>* names) override {
    names->clear();
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) return errno;
    while (const dirent* e = ::readdir(d)) {
      const std::string_view name = e->d_name;
      if (name != "." && name != "..") names->emplace_back(name);
    }
    ::closedir(d);
    return 0;
  }

 private:
  bool followLinks_;

  static int ReadOpen(int fd, std::size_t maxBytes, std::string* out) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return errno;
    if (S_ISDIR(st.st_mode)) return EISDIR;
    if (!S_ISREG(st.st_mode)) return EINVAL;
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) return EFBIG;
    out->clear();
    // Sized from fstat, one byte more so a file that grew since then is seen; grown up to the limit.
    std::string buffer(static_cast<std::size_t>(st.st_size) + 1, '\0');
    std::size_t total = 0;
    for (;;) {
      if (total == buffer.size()) {
        if (buffer.size() > maxBytes) return EFBIG;
        buffer.resize(std::min(buffer.size() * 2, maxBytes + 1));
      }
      const ssize_t n = ::read(fd, buffer.data() + total, buffer.size() - total);
      if (n < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      if (n == 0) break;
      total += static_cast<std::size_t>(n);
    }
    if (total > maxBytes) return EFBIG;
    buffer.resize(total);
    *out = std::move(buffer);
    return 0;
  }
};

}  // namespace

int FileOps::WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    std::size_t written = 0;
    if (const int err = Write(fd, data, &written)) return err;
    if (written == 0) return EIO;
    data.remove_prefix(std::min(written, data.size()));
  }
  return 0;
}

int CreateNewFile(const std::string& path, int* fd) {
  return OpenRetrying(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644, fd);
}

std::string UniqueTempPath(std::string_view path) {
  static std::atomic<std::uint64_t> count{0};
  std::string out(path);
  out += ".tmp-";
  out += std::to_string(static_cast<long long>(::getpid()));
  out += '-';
  out += std::to_string(count.fetch_add(1, std::memory_order_relaxed) + 1);
  return out;
}

bool IsLink(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

FileOps& FileOps::Posix() {
  static PosixFileOps ops(/*followLinks=*/true);
  return ops;
}

FileOps& FileOps::DataFolder() {
  static PosixFileOps ops(/*followLinks=*/false);
  return ops;
}

std::string FileErrorText(int error) {
  return std::generic_category().message(error);
}

}  // namespace engine
