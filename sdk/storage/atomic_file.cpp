// Atomic small-file writes (unique temp + fsync + rename + fsync of the folder) and bounded reads.
#include "sdk/storage/atomic_file.h"

#include "engine/prefs/file_ops.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace sdk {

namespace {
// The default argument is evaluated at each call, so it takes the errno of that moment; a caller
// that does other work first must save the value and pass it.
std::string ErrnoText(const std::string& what, const std::string& path, int err = errno) {
  return what + " " + path + ": " + std::strerror(err);
}

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

void SetFailure(ReadFailure* failure, ReadFailure value) {
  if (failure) *failure = value;
}

}  // namespace

std::string JoinPath(const std::string& folder, const std::string& name) {
  // Without this case the path join below would still work; returning early keeps `name` exactly
  // as given.
  if (folder.empty()) return name;
  return (std::filesystem::path(folder) / name).string();
}

int CreateUniqueTemp(const std::string& path, std::string* temp, std::string* error) {
  // The store's own rule: a name new to this process, opened so that a planted link or file under it is
  // refused, never written through.
  for (int attempt = 0; attempt < 8; ++attempt) {
    *temp = engine::UniqueTempPath(path);
    // A name that is already taken (EEXIST) leads to another try with a new one, at most 8 in all;
    // any other error ends the loop at once.
    int fd = -1;
    const int err = engine::CreateNewFile(*temp, &fd);
    if (err == 0) return fd;
    // The error comes back as a return value, so it is put into errno, where ErrnoText looks for
    // it after the loop.
    errno = err;
    if (err != EEXIST) break;
  }
  SetError(error, ErrnoText("cannot create", *temp));
  return -1;
}

// The steps depend on their order: the content is complete and flushed under the temporary name
// before the rename makes it visible at `path`.
bool WriteFileAtomically(const std::string& path, const std::string& content, std::string* error) {
  const std::filesystem::path target(path);
  std::error_code ec;
  // `ec` is not examined: if the folder is still absent, creating the temporary file fails and
  // reports it.
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
  std::string temp;
  const int fd = CreateUniqueTemp(path, &temp, error);
  if (fd < 0) return false;
  auto fail = [&](const char* what) {
    // The text is built before close and unlink, which may change errno.
    SetError(error, ErrnoText(what, temp));
    ::close(fd);
    ::unlink(temp.c_str());
    return false;
  };
  std::size_t written = 0;
  while (written < content.size()) {
    // A write may take only part of the data: after 10 of 25 bytes, the next call starts at offset
    // 10 with 15 left.
    const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail("cannot write");
    }
    if (n == 0) {
      // A return of 0 sets no errno, so one is supplied for the message and the loop cannot spin
      // without progress.
      errno = EIO;
      return fail("cannot write");
    }
    written += static_cast<std::size_t>(n);
  }
  // Without this flush the new name could reach the disk before the content does.
  if (::fsync(fd) != 0) return fail("cannot flush");
  ::close(fd);
  // rename replaces a link at `path` itself, never the file it points to.
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    // `fail` is not used here because the descriptor is already closed.
    SetError(error, ErrnoText("cannot rename over", path));
    ::unlink(temp.c_str());
    return false;
  }
  // The rename itself must reach the disk, or a power loss could bring back the old file.
  const std::string folder = target.has_parent_path() ? target.parent_path().string() : ".";
  const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // `path` already holds the new content by now, so a folder that cannot be opened does not make
  // the call fail.
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return true;
}

int OpenRegularFile(const std::string& path, const ReadRules& rules, std::string* error,
                    ReadFailure* failure) {
  // Non-blocking: opening a FIFO would otherwise wait for a writer before the test below turns it away.
  const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (rules.followLinks ? 0 : O_NOFOLLOW);
  int fd;
  do {
    fd = ::open(path.c_str(), flags);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    // Saved first, because building strings may change errno.
    const int err = errno;
    if (err == ENOENT) {
      SetError(error, "");
      SetFailure(failure, ReadFailure::Missing);
    } else if (err == ELOOP) {
      // With O_NOFOLLOW, open reports a link as the last part of the path as ELOOP.
      SetError(error, "a link, which is not followed");
      SetFailure(failure, ReadFailure::Unusable);
    } else {
      SetError(error, ErrnoText("cannot open", path, err));
      SetFailure(failure, ReadFailure::Failed);
    }
    return -1;
  }
  struct stat st {};
  std::string why;
  // Asks the open descriptor, not the path, so the file tested is the one later read even if the
  // name is replaced meanwhile.
  if (::fstat(fd, &st) != 0) {
    SetError(error, ErrnoText("cannot read", path));
    SetFailure(failure, ReadFailure::Failed);
    ::close(fd);
    return -1;
  }
  if (!S_ISREG(st.st_mode)) {
    why = "not a regular file";
  } else if (static_cast<unsigned long long>(st.st_size) > rules.maxBytes) {
    // A file of exactly maxBytes is still accepted.
    why = "larger than " + std::to_string(rules.maxBytes) + " bytes";
  }
  if (!why.empty()) {
    SetError(error, why);
    SetFailure(failure, ReadFailure::Unusable);
    ::close(fd);
    return -1;
  }
  SetFailure(failure, ReadFailure::None);
  return fd;
}

std::optional<std::string> ReadWholeFile(const std::string& path, const ReadRules& rules, std::string* error,
                                         ReadFailure* failure) {
  const int fd = OpenRegularFile(path, rules, error, failure);
  if (fd < 0) return std::nullopt;
  std::string text;
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      SetError(error, ErrnoText("cannot read", path));
      SetFailure(failure, ReadFailure::Failed);
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    // The file may grow after fstat: the cap holds for what is read, too.
    if (text.size() + static_cast<std::size_t>(n) > rules.maxBytes) {
      // With a cap of 100 bytes, 90 held and 20 more read, the 110 is refused before anything is
      // appended.
      SetError(error, "larger than " + std::to_string(rules.maxBytes) + " bytes");
      SetFailure(failure, ReadFailure::Unusable);
      ::close(fd);
      return std::nullopt;
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return text;
}

std::optional<std::string> ReadWholeFile(const std::string& path, std::string* error) {
  ReadRules rules;
  rules.followLinks = true;
  ReadFailure failure = ReadFailure::None;
  std::optional<std::string> text = ReadWholeFile(path, rules, error, &failure);
  // An Unusable failure carries only its reason, so the path is put in front; Failed texts already
  // name it, and Missing stays empty for callers to recognise.
  if (failure == ReadFailure::Unusable && error) *error = path + ": " + *error;
  return text;
}

std::string MoveAside(const std::string& path) {
  const std::string aside = path + ".damaged";
  // rename stays within the same folder and replaces an earlier ".damaged" file, so at most one is
  // kept per path.
  if (::rename(path.c_str(), aside.c_str()) != 0) return "";
  return aside;
}

}  // namespace sdk
