// The few file operations the preference store performs, behind an interface so that a test can make
// any one of them fail (once or from then on) and check what a crash or a full disk leaves behind.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// Every operation returns 0 on success or an errno value (ENOENT, ENOSPC, EIO, ...). A descriptor from
// OpenForWrite must be given back to Close exactly once, whatever happened in between.
class FileOps {
 public:
  virtual ~FileOps() = default;

  // The real file system (POSIX calls, retried on EINTR). Stateless, shared by every store.
  static FileOps& Posix();

  // Creates or truncates `path` for writing (mode 0644).
  virtual int OpenForWrite(const std::string& path, int* fd) = 0;
  // One write: sets `written` to the bytes taken, which may be fewer than asked (a short write), even 0.
  // On an error some of the bytes may have reached the file all the same.
  virtual int Write(int fd, std::string_view data, std::size_t* written) = 0;
  // All of `data`, over as many writes as it takes. A write that takes nothing is EIO: looping on it
  // would hang the caller.
  int WriteAll(int fd, std::string_view data);
  virtual int Fsync(int fd) = 0;
  virtual int Close(int fd) = 0;
  // Atomically replaces `to` when it exists.
  virtual int Rename(const std::string& from, const std::string& to) = 0;
  // ENOENT when there is nothing to remove.
  virtual int Remove(const std::string& path) = 0;
  // The whole of a regular file into `out`; ENOENT when absent, EFBIG when longer than `maxBytes`
  // (checked before reading, so a huge file is never loaded into memory).
  virtual int ReadFile(const std::string& path, std::size_t maxBytes, std::string* out) = 0;
  // Makes the renames and creations inside `dir` durable.
  virtual int FsyncDir(const std::string& dir) = 0;
};

// The text of an errno value, e.g. "No space left on device".
std::string FileErrorText(int error);

}  // namespace engine
