// The one log of the program: levels, sinks (stderr, a file) and a capture that tests use to read or
// silence expected lines. Texts are written verbatim; the level is a prefix only on stderr/file.
#pragma once

#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

struct LogLine {
  LogLevel level;
  std::string text;
};

// Thread-safe: the SDK threads may log; lines keep their order of arrival.
class Log {
 public:
  static Log& Get();  // the process's log; tests capture it with LogCapture

  void Write(LogLevel level, std::string_view text);
  void Debug(std::string_view text) { Write(LogLevel::Debug, text); }
  void Info(std::string_view text) { Write(LogLevel::Info, text); }
  void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
  void Error(std::string_view text) { Write(LogLevel::Error, text); }

  bool OpenFile(const std::string& path);  // also write to this file; false when it cannot open
  void SetStderr(bool on);                 // default on

 private:
  friend class LogCapture;
  std::mutex mutex_;
  static constexpr LogLevel kMinLevel = LogLevel::Info;  // lines below it reach captures only, no sink
  bool toStderr_ = true;
  std::FILE* file_ = nullptr;
  std::vector<std::vector<LogLine>*> captures_;  // innermost last
  bool silenced_ = false;
};

// While alive, every line (of any level) is recorded here; with silence=true nothing reaches stderr.
class LogCapture {
 public:
  explicit LogCapture(bool silence = true);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogLine> Lines() const;
  // Lines whose text contains `fragment`.
  int Count(std::string_view fragment) const;
  bool Contains(std::string_view fragment) const { return Count(fragment) > 0; }
  void Clear();

 private:
  std::vector<LogLine> lines_;
  bool previousSilenced_;
};

}  // namespace engine
