// One run of the program: the engine with the player's stored values, the game's content and services,
// the Game scene, and what drives it (the autoplayer, a script), ending with the report.
#pragma once

#include <memory>
#include <string>

#include "app/options.h"
#include "app/report.h"
#include "app/script.h"

class RunLog;
namespace engine {
class Engine;
}

namespace app {

class Session {
 public:
  explicit Session(Options options);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Loads the data files and the stored values and builds the services. On bad input: false and a one-line
  // `error` (nothing stored has been touched).
  bool Init(std::string* error);
  // Plays headless until the attempt has ended (and its end screens would show), or a limit is reached.
  void RunHeadless();
  // One frame (1/60 s unless told). False once the attempt has ended and its end has played out.
  bool Step(float frameSeconds = 1.0f / 60.0f);
  // Whether the run has played what it was asked to (the --levels attempts; one headless by default).
  bool Done() const;
  // The app goes to the background: what the level earned is written and the store saves.
  void EnterBackground();
  engine::Engine& engine();
  const RunLog& log() const;
  double EndedAt() const;  // scene time of the game over, or < 0

  // Saves the stored values and writes the report when asked for. False with `error` when either fails.
  bool Finish(std::string* error);

  // The stored progress as the report gives it.
  struct ReportProgress Progress() const;

  struct State;  // the session's parts (engine, store, content, services), defined in session.cpp

 private:
  Options options_;
  Script script_;
  std::unique_ptr<State> state_;
};

}  // namespace app
