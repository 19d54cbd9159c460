// The few file operations the preference store performs, behind an interface so that a test can make
// any one of them fail (once or from then on) and check what a crash or a full disk leaves behind.
#pragma once

#include <cerrno>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Every operation returns 0 on success or an errno value (ENOENT, ENOSPC, EIO, ...). A descriptor from
// OpenForWrite must be given back to Close exactly once, whatever happened in between.
class FileOps {
 public:
  virtual ~FileOps() = default;

  // The real file system (POSIX calls, retried on EINTR). Stateless, shared. Reads follow links: for
  // files the player names on the command line.
  static FileOps& Posix();
  // The same for the player's data folder, where nothing follows a link: a link read answers ELOOP, and
  // files are only ever created new (OpenForWrite). The store's default.
  static FileOps& DataFolder();

  // Creates `path` for writing (mode 0644). It must not exist: a file or a link already under that name
  // is EEXIST and is left alone (a link is never followed), see CreateNewFile.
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
  // The names of the entries in `dir` (no "." or ".."). Storage that cannot list answers ENOSYS.
  virtual int ListFolder(const std::string& dir, std::vector<std::string>* names) {
    (void)dir;
    names->clear();
    return ENOSYS;
  }
};

// Opens a new file for writing the way every temp file and journal of the data folder is opened:
// O_CREAT | O_EXCL | O_NOFOLLOW, mode 0644, retried on EINTR. Whatever already has the name, a planted
// link included, makes it fail with EEXIST (or ELOOP) and is never written through. 0 or an errno value.
int CreateNewFile(const std::string& path, int* fd);

// A temp name beside `path` that no other save of this or another process uses: `path` + ".tmp-" + the
// process id + "-" + a count. Names left by a killed process start with `path` + ".tmp".
std::string UniqueTempPath(std::string_view path);

// True when `path` names a symbolic link (not followed).
bool IsLink(const std::string& path);

// The text of an errno value, e.g. "No space left on device".
std::string FileErrorText(int error);

}  // namespace engine
