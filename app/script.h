// Timed input scripts (--script FILE): one step per line, "<seconds> <action> [argument]", '#' comments.
//   1.5 press right        hold the right half (main knife) down; "left" for the second knife
//   2.0 release right
//   3.0 key space down     the space bar; "up" to let it go
//   4.0 tap start          a named control (the controls the scene offers)
// Steps run in time order on the simulated clock; a malformed line is an error naming its line.
#pragma once

#include <string>
#include <vector>

namespace app {

struct ScriptStep {
  enum class Action { Press, Release, KeyDown, KeyUp, Tap };
  double time;
  Action action;
  std::string argument;  // "left"/"right", a key name, or a control name
  int line;
};

struct Script {
  std::vector<ScriptStep> steps;  // sorted by time, stable for equal times
};

// Parses the text; on error returns false and sets `error` to "line N: what is wrong".
bool ParseScript(const std::string& text, Script* out, std::string* error);
bool LoadScript(const std::string& path, Script* out, std::string* error);

}  // namespace app
