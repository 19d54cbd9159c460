// localStorage items as the preference store's files.
#include "platform/web/local_storage_files.h"

#include <emscripten/emscripten.h>

#include <cerrno>
#include <cstdlib>

namespace platform::web {

namespace {

// Each answers 0 (done), 1 (storage refused), 2 (quota full) or 3 (no such item); Errno() maps them.
// The JavaScript in EM_JS is left as written (the formatter would split its === and !==).
// clang-format off
EM_JS(int, ls_set, (const char* key, const char* data, int length), {
  try {
    localStorage.setItem(UTF8ToString(key), UTF8ToString(data, length));
    return 0;
  } catch (e) {
    return e && e.name === 'QuotaExceededError' ? 2 : 1;
  }
});
// clang-format on

// clang-format off
EM_JS(int, ls_remove, (const char* key), {
  try {
    if (localStorage.getItem(UTF8ToString(key)) === null) return 3;
    localStorage.removeItem(UTF8ToString(key));
    return 0;
  } catch (e) {
    return 1;
  }
});
// clang-format on

// The item as UTF-8 in memory from malloc (the caller frees it), its length in *length; null with
// *length = -1 when absent, -2 when storage is refused.
// clang-format off
EM_JS(char*, ls_get, (const char* key, int* length), {
  var value;
  try {
    value = localStorage.getItem(UTF8ToString(key));
  } catch (e) {
    HEAP32[length >> 2] = -2;
    return 0;
  }
  if (value === null) {
    HEAP32[length >> 2] = -1;
    return 0;
  }
  var bytes = lengthBytesUTF8(value);
  var out = _malloc(bytes + 1);
  stringToUTF8(value, out, bytes + 1);
  HEAP32[length >> 2] = bytes;
  return out;
});
// clang-format on

int Errno(int answer) {
  switch (answer) {
    case 0:
      return 0;
    case 2:
      return ENOSPC;
    case 3:
      return ENOENT;
    default:
      return EIO;
  }
}

int Get(const std::string& key, std::size_t maxBytes, std::string* out) {
  int length = 0;
  char* data = ls_get(key.c_str(), &length);
  if (length == -1) return ENOENT;
  if (length < 0 || !data) return EIO;
  int result = 0;
  if (static_cast<std::size_t>(length) > maxBytes) {
    result = EFBIG;
  } else {
    out->assign(data, static_cast<std::size_t>(length));
  }
  std::free(data);
  return result;
}

}  // namespace

LocalStorageFiles::LocalStorageFiles(std::string folder, std::string keyPrefix)
    : folder_(std::move(folder)), prefix_(std::move(keyPrefix)) {
  while (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
}

std::string LocalStorageFiles::KeyFor(const std::string& path) const {
  if (path.size() > folder_.size() + 1 && path.compare(0, folder_.size(), folder_) == 0 &&
      path[folder_.size()] == '/')
    return prefix_ + path.substr(folder_.size() + 1);
  return prefix_ + path;
}

int LocalStorageFiles::OpenForWrite(const std::string& path, int* fd) {
  *fd = nextFd_++;
  open_[*fd] = Open{KeyFor(path), {}};
  return 0;
}

int LocalStorageFiles::Write(int fd, std::string_view data, std::size_t* written) {
  *written = 0;
  auto it = open_.find(fd);
  if (it == open_.end()) return EBADF;
  it->second.data.append(data);
  *written = data.size();
  return 0;
}

int LocalStorageFiles::Fsync(int fd) {
  return open_.count(fd) ? 0 : EBADF;
}

// The item is written here, whole: an item is never half-written, so a "file" is complete or absent.
int LocalStorageFiles::Close(int fd) {
  auto it = open_.find(fd);
  if (it == open_.end()) return EBADF;
  const Open file = std::move(it->second);
  open_.erase(it);
  return Errno(ls_set(file.key.c_str(), file.data.data(), static_cast<int>(file.data.size())));
}

int LocalStorageFiles::Rename(const std::string& from, const std::string& to) {
  std::string data;
  if (const int err = Get(KeyFor(from), std::string::npos, &data)) return err;
  if (const int err = Errno(ls_set(KeyFor(to).c_str(), data.data(), static_cast<int>(data.size()))))
    return err;
  return Errno(ls_remove(KeyFor(from).c_str()));
}

int LocalStorageFiles::Remove(const std::string& path) {
  return Errno(ls_remove(KeyFor(path).c_str()));
}

int LocalStorageFiles::ReadFile(const std::string& path, std::size_t maxBytes, std::string* out) {
  return Get(KeyFor(path), maxBytes, out);
}

int LocalStorageFiles::FsyncDir(const std::string&) {
  return 0;
}

}  // namespace platform::web
