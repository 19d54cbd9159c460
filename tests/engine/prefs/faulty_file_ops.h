// Test helper: FileOps that passes every call to the real file system but makes the Nth one fail, once
// or from then on (a crashed process or a dead disk), or makes writes short, so a save or a load can be
// checked at every step.
#pragma once

#include "engine/prefs/file_ops.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class FaultyFileOps final : public FileOps {
 public:
  enum class Mode { Once, FromThenOn };

  explicit FaultyFileOps(FileOps& real = FileOps::DataFolder()) : real_(real) {}

  // Counting restarts: the `n`th call from now (1-based) fails with `error`; with FromThenOn every
  // later call fails too.
  void FailAt(int n, Mode mode, int error) {
    Reset();
    failAt_ = n;
    mode_ = mode;
    error_ = error;
  }
  // Counting restarts: the `n`th call from now, when it is a write, takes at most `maxBytes` (0: nothing,
  // a device that makes no progress) and reports success; with FromThenOn every later write does too.
  void ShortWritesAt(int n, Mode mode, std::size_t maxBytes) {
    FailAt(n, mode, 0);
    shortWrite_ = true;
    maxBytes_ = maxBytes;
  }
  // No more failures; counting restarts.
  void Reset() {
    failAt_ = 0;
    shortWrite_ = false;
    calls_ = 0;
    trace_.clear();
  }
  int Calls() const { return calls_; }
  // One entry per call since the last reset, e.g. "rename prefs.json.tmp prefs.json".
  const std::vector<std::string>& Trace() const { return trace_; }

  int OpenForWrite(const std::string& path, int* fd) override {
    if (Fails("open " + Name(path))) return error_;
    return real_.OpenForWrite(path, fd);
  }
  // A failed write leaves half of the data behind, as a full disk does.
  int Write(int fd, std::string_view data, std::size_t* written) override {
    if (!Fails("write " + std::to_string(data.size()), /*isWrite=*/true))
      return real_.Write(fd, data, written);
    if (shortWrite_) return real_.Write(fd, data.substr(0, maxBytes_), written);
    std::size_t ignored = 0;
    (void)real_.Write(fd, data.substr(0, data.size() / 2), &ignored);
    *written = 0;
    return error_;
  }
  int Fsync(int fd) override {
    if (Fails("fsync")) return error_;
    return real_.Fsync(fd);
  }
  // The descriptor is released even when the close "fails", as on Linux.
  int Close(int fd) override {
    const bool fails = Fails("close");
    const int err = real_.Close(fd);
    return fails ? error_ : err;
  }
  int Rename(const std::string& from, const std::string& to) override {
    if (Fails("rename " + Name(from) + " " + Name(to))) return error_;
    return real_.Rename(from, to);
  }
  int Remove(const std::string& path) override {
    if (Fails("remove " + Name(path))) return error_;
    return real_.Remove(path);
  }
  int ReadFile(const std::string& path, std::size_t maxBytes, std::string* out) override {
    if (Fails("read " + Name(path))) return error_;
    return real_.ReadFile(path, maxBytes, out);
  }
  // Not counted: listing changes nothing on disk.
  int ListFolder(const std::string& dir, std::vector<std::string>* names) override {
    return real_.ListFolder(dir, names);
  }
  int FsyncDir(const std::string& dir) override {
    if (Fails("fsync folder")) return error_;
    return real_.FsyncDir(dir);
  }

 private:
  // A file's name; every temp file of the store reads as "prefs.json.tmp", whatever its unique ending.
  static std::string Name(const std::string& path) {
    std::string name = path.substr(path.find_last_of('/') + 1);
    if (const auto tmp = name.find(".tmp-"); tmp != std::string::npos) name.resize(tmp + 4);
    return name;
  }

  bool Fails(std::string call, bool isWrite = false) {
    ++calls_;
    trace_.push_back(std::move(call));
    if (failAt_ == 0 || (shortWrite_ && !isWrite)) return false;
    return calls_ == failAt_ || (mode_ == Mode::FromThenOn && calls_ > failAt_);
  }

  FileOps& real_;
  int failAt_ = 0;           // 0: never
  bool shortWrite_ = false;  // the fault shortens writes; other calls go through
  std::size_t maxBytes_ = 0;
  Mode mode_ = Mode::Once;
  int error_ = 0;
  int calls_ = 0;
  std::vector<std::string> trace_;
};

}  // namespace engine
