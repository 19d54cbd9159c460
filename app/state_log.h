// The per-tick state log (--state-log FILE) and its comparison. One JSON object per line, one line per
// tick, written after the tick: named values first (what a reader wants to see differ), then the random
// source's state and a hash of every live object's active flag and placement, which catch what the named
// values miss. Two runs of the same seed and script give the same lines; the first line and key where two
// logs part is what tools/replay_diff reports.
#pragma once

#include <cstdint>
#include <cstdio>
#include <istream>
#include <memory>
#include <string>

namespace engine {
class Engine;
}

namespace app {

struct StateLineInput {
  int64_t tick = 0;     // ticks played by this process, from 1
  int32_t attempt = 0;  // level attempts begun
  int64_t events = 0;   // entries in the session's time line
};

// The line (without its newline). Keys, in order: tick t scene attempt level knives_down combo score speed
// knife_z money live_objects pooled events rng hash. The game's values are its snapshot's
// (TakeGameSnapshot in game/flow/game_snapshot.h), the ones the page's snapshot reads too.
std::string StateLine(engine::Engine& engine, const StateLineInput& in);

class StateLog {
 public:
  // Creates or truncates the file; null with `error` when it cannot be written.
  static std::unique_ptr<StateLog> Open(const std::string& path, std::string* error);
  ~StateLog();
  StateLog(const StateLog&) = delete;
  StateLog& operator=(const StateLog&) = delete;

  void Write(engine::Engine& engine, const StateLineInput& in);
  // Flushes and closes; false with `error` when any write failed.
  bool Close(std::string* error);

 private:
  StateLog(std::FILE* file, std::string path) : file_(file), path_(std::move(path)) {}
  std::FILE* file_;
  std::string path_;
  bool failed_ = false;
};

struct StateLogDiff {
  enum class Status { Same = 0, Differ = 1, BadInput = 2 };
  Status status = Status::Same;
  // Same: "same N ticks"; Differ: "tick N: key: A vs B" (or which log ends first); BadInput: what is wrong.
  std::string message;
};

// Compares two logs line by line; `nameA` and `nameB` label them in messages.
StateLogDiff CompareStateLogs(std::istream& a, std::istream& b, const std::string& nameA,
                              const std::string& nameB);
StateLogDiff CompareStateLogFiles(const std::string& pathA, const std::string& pathB);

}  // namespace app
