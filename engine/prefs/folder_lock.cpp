// The data folder's lock: flock on a file of its own, so the stored files themselves stay plain.
#include "engine/prefs/folder_lock.h"

#include "engine/prefs/file_ops.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace engine {

std::unique_ptr<FolderLock> FolderLock::Take(const std::string& folder, bool* inUse, std::string* error) {
  *inUse = false;
#if defined(__EMSCRIPTEN__)
  // One page per origin keeps the store in localStorage; there is no folder to share.
  (void)folder;
  (void)error;
  return std::unique_ptr<FolderLock>(new FolderLock(-1));
#else
  std::string path = folder;
  if (!path.empty() && path.back() != '/') path += '/';
  path += kFileName;
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    *error = "cannot lock the data folder: " + path +
             (errno == ELOOP ? " is a link" : ": " + FileErrorText(errno));
    return nullptr;
  }
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) {
      *inUse = true;
      *error = "the data folder '" + folder + "' is in use by another copy of the game";
    } else {
      *error = "cannot lock the data folder: " + path + ": " + FileErrorText(err);
    }
    return nullptr;
  }
  return std::unique_ptr<FolderLock>(new FolderLock(fd));
#endif
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace engine
