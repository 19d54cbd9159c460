// Session time line.
#include "game/core/run_log.h"

// Collects events and attempt summaries in memory, with room reserved up front for 65536 events
// and 512 attempts. Add stamps each event through the clock pointers given to SetClock, or with
// zeros before that.
RunLog::RunLog() {
  events_.reserve(1 << 16);
  attempts_.reserve(512);
}

void RunLog::Add(RunEventType type, int32_t a, int32_t b, int32_t c, int32_t d, std::string_view text) {
  events_.push_back(RunEvent{time_ ? *time_ : 0.0, frame_ ? *frame_ : 0, type, a, b, c, d, text});
}

std::string_view RunLog::Intern(std::string_view name) {
  for (const auto& n : names_)
    if (*n == name) return *n;
  // Each string has its own allocation, so views handed out earlier stay valid when the vector
  // grows.
  names_.push_back(std::make_unique<std::string>(name));
  return *names_.back();
}

AttemptSummary& RunLog::BeginAttempt() {
  // Use the reference only until the next BeginAttempt, which may move the summaries.
  attempts_.emplace_back();
  return attempts_.back();
}

const char* RunEventName(RunEventType type) {
  switch (type) {
    case RunEventType::SceneLoaded:
      return "scene_loaded";
    case RunEventType::RunStarted:
      return "run_started";
    case RunEventType::Cut:
      return "cut";
    case RunEventType::Hit:
      return "hit";
    case RunEventType::Break:
      return "break";
    case RunEventType::Finish:
      return "finish";
    case RunEventType::GameOver:
      return "game_over";
    case RunEventType::Revive:
      return "revive";
    case RunEventType::Screen:
      return "screen";
    case RunEventType::Reward:
      return "reward";
    case RunEventType::Ad:
      return "ad";
    case RunEventType::Analytics:
      return "analytics";
  }
  return "?";
}
