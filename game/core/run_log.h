// The time line of a session and a summary of each level attempt, written by the game as things happen
// and turned into the run report by the program. Recording costs no heap allocation once reserved.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

enum class RunEventType : uint8_t {
  SceneLoaded,  // text: scene name
  RunStarted,
  Cut,       // lane, fruit id, score, combo
  Hit,       // lane, combo after the reset
  Break,     // lane
  Finish,    // lane
  GameOver,  // a = 1 win, 0 lose
  Revive,
  Screen,     // text: screen name
  Reward,     // text: product id
  Ad,         // text: what happened
  Analytics,  // text: event name, a: value
};

struct RunEvent {
  double t;
  int64_t frame;
  RunEventType type;
  int32_t a = 0, b = 0, c = 0, d = 0;
  std::string_view text;  // points at a string that outlives the log (a literal or an interned name)
};

struct AttemptSummary {
  int32_t level = 0;
  int32_t goal = 0;
  int32_t points = 0;
  int32_t score = 0;
  int32_t maxCombo = 1;
  int32_t piecesCut = 0;
  int32_t boardsHit = 0;
  int32_t laidFruit = 0, laidDesk = 0, laidMetal = 0;
  bool hasFinish = false;
  float finish[3] = {0, 0, 0};
  int32_t revives = 0;
  enum class Result { None, Win, Lose } result = Result::None;
};

class RunLog {
 public:
  RunLog();

  void SetClock(const double* time, const int64_t* frame) {
    time_ = time;
    frame_ = frame;
  }
  void Add(RunEventType type, int32_t a = 0, int32_t b = 0, int32_t c = 0, int32_t d = 0,
           std::string_view text = {});
  // Keeps a copy of a name for the life of the log (scene and screen names, product ids).
  std::string_view Intern(std::string_view name);

  // Attempts: a new one starts at each load of the play scene.
  AttemptSummary& BeginAttempt();
  AttemptSummary* Current() { return attempts_.empty() ? nullptr : &attempts_.back(); }

  const std::vector<RunEvent>& events() const { return events_; }
  const std::vector<AttemptSummary>& attempts() const { return attempts_; }

 private:
  const double* time_ = nullptr;
  const int64_t* frame_ = nullptr;
  std::vector<RunEvent> events_;
  std::vector<AttemptSummary> attempts_;
  std::vector<std::unique_ptr<std::string>> names_;
};

const char* RunEventName(RunEventType type);
