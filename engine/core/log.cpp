// The process log and its capture.
#include "engine/core/log.h"

#include <algorithm>

namespace engine {

namespace {
// Passes each log line first to the live captures, then, from Info up, to stderr and an optional
// file. One mutex in the single Log guards the sinks, the list of captures and the captured lines,
// so LogCapture takes that same mutex to register, read, clear and leave. Captures nest: each
// restores the silencing it found, so they must end in reverse order of creation.
const char* LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug:
      return "debug";
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "?";
}
}  // namespace

Log& Log::Get() {
  static Log log;
  return log;
}

void Log::Write(LogLevel level, std::string_view text) {
  std::lock_guard lock(mutex_);
  for (auto* capture : captures_) capture->push_back({level, std::string(text)});
  if (level < kMinLevel) return;
  if (toStderr_ && !silenced_) {
    // The precision bounds the print, since a string_view need not end in a zero byte.
    std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(text.size()), text.data());
  }
  if (file_) {
    std::fprintf(file_, "[%s] %.*s\n", LevelName(level), static_cast<int>(text.size()), text.data());
    std::fflush(file_);
  }
}

bool Log::OpenFile(const std::string& path) {
  std::lock_guard lock(mutex_);
  // The old file closes before the new one opens, so a failed open leaves no file sink.
  if (file_) std::fclose(file_);
  file_ = std::fopen(path.c_str(), "a");
  return file_ != nullptr;
}

void Log::SetStderr(bool on) {
  std::lock_guard lock(mutex_);
  toStderr_ = on;
}

LogCapture::LogCapture(bool silence) {
  Log& log = Log::Get();
  std::lock_guard lock(log.mutex_);
  log.captures_.push_back(&lines_);
  previousSilenced_ = log.silenced_;
  // With silence=false inside a silencing capture, stderr stays silenced.
  if (silence) log.silenced_ = true;
}

LogCapture::~LogCapture() {
  Log& log = Log::Get();
  std::lock_guard lock(log.mutex_);
  log.captures_.erase(std::remove(log.captures_.begin(), log.captures_.end(), &lines_), log.captures_.end());
  log.silenced_ = previousSilenced_;
}

std::vector<LogLine> LogCapture::Lines() const {
  std::lock_guard lock(Log::Get().mutex_);
  return lines_;
}

int LogCapture::Count(std::string_view fragment) const {
  std::lock_guard lock(Log::Get().mutex_);
  // Counts lines, not occurrences: a line holding the fragment twice adds one.
  return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) {
    return l.text.find(fragment) != std::string::npos;
  }));
}

void LogCapture::Clear() {
  std::lock_guard lock(Log::Get().mutex_);
  lines_.clear();
}

}  // namespace engine
