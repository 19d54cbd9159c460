// Timed input scripts (--script FILE): one step per line, "<seconds> <action> [argument]", '#' comments.
//   1.5 press right        hold the right half (main knife) down; "left" for the second knife
//   2.0 release right
//   3.0 key space down     the space bar; "up" to let it go
//   4.0 tap start          a named control (the controls the scene offers)
//   5.0 bot off            the autoplayer (--bot) stops where it is, its fingers left as they are; "on"
// Steps run in time order on the simulated clock; a malformed line is an error naming its line.
// Two blocks repeat steps (they do not nest; times inside are seconds from the start of each round):
//   40 repeat 100 every 90   the steps up to "end" play 100 times: at 40, 130, 220, ... (each time below 90)
//     0 press right
//     8 release right
//   end
//   each attempt from 2 every 3 until 30   at each load of the play scene: attempts 2, 5, 8, ... 29
//     0.1 tap settings_open                ("from", "every", "until" optional: 1, 1, no end)
//   end
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace app {

struct ScriptStep {
  enum class Action { Press, Release, KeyDown, KeyUp, Tap, Bot };
  double time;
  Action action;
  std::string argument;  // "left"/"right", a key name, a control name, or "on"/"off"
  int line;
};

// Steps played again at each level attempt the filter takes (attempts count from 1 in each process).
struct AttemptRound {
  int64_t from = 1, every = 1, until = 0;  // until 0: no last attempt
  std::vector<ScriptStep> steps;           // times from the attempt's first frame, sorted
  int line = 0;
  bool Takes(int64_t attempt) const {
    return attempt >= from && (until == 0 || attempt <= until) && (attempt - from) % every == 0;
  }
};

struct Script {
  std::vector<ScriptStep> steps;  // sorted by time, stable for equal times; repeats expanded
  std::vector<AttemptRound> attemptRounds;
};

// Parses the text; on error returns false and sets `error` to "line N: what is wrong".
bool ParseScript(const std::string& text, Script* out, std::string* error);
bool LoadScript(const std::string& path, Script* out, std::string* error);

}  // namespace app
