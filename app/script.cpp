// Script parsing with strict checks.
#include "app/script.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace app {

namespace {
constexpr size_t kMaxScriptBytes = 1u << 20;
constexpr double kMaxScriptSeconds = 1e6;

bool ParseTime(const std::string& s, double& out) {
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  if (errno != 0 || *end != '\0' || !std::isfinite(v) || v < 0 || v > kMaxScriptSeconds) return false;
  out = v;
  return true;
}
}  // namespace

bool ParseScript(const std::string& text, Script* out, std::string* error) {
  Script script;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  auto fail = [&](const std::string& why) {
    *error = "line " + std::to_string(number) + ": " + why;
    return false;
  };
  while (std::getline(in, line)) {
    ++number;
    if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.empty()) continue;
    ScriptStep step{0, ScriptStep::Action::Press, {}, number};
    if (!ParseTime(w[0], step.time)) return fail("'" + w[0] + "' is not a time in seconds");
    if (w.size() < 2) return fail("a step needs an action after its time");
    const std::string& a = w[1];
    if (a == "press" || a == "release") {
      if (w.size() != 3 || (w[2] != "left" && w[2] != "right")) return fail(a + " needs left or right");
      step.action = a == "press" ? ScriptStep::Action::Press : ScriptStep::Action::Release;
      step.argument = w[2];
    } else if (a == "key") {
      if (w.size() != 4 || w[2] != "space" || (w[3] != "down" && w[3] != "up"))
        return fail("key needs 'space down' or 'space up'");
      step.action = w[3] == "down" ? ScriptStep::Action::KeyDown : ScriptStep::Action::KeyUp;
      step.argument = w[2];
    } else if (a == "tap") {
      if (w.size() != 3) return fail("tap needs the name of a control");
      step.action = ScriptStep::Action::Tap;
      step.argument = w[2];
    } else {
      return fail("unknown action '" + a + "' (press, release, key, tap)");
    }
    script.steps.push_back(std::move(step));
  }
  std::stable_sort(script.steps.begin(), script.steps.end(),
                   [](const ScriptStep& x, const ScriptStep& y) { return x.time < y.time; });
  *out = std::move(script);
  return true;
}

bool LoadScript(const std::string& path, Script* out, std::string* error) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    *error = "cannot read script '" + path + "'";
    return false;
  }
  std::string text;
  text.resize(kMaxScriptBytes + 1);
  f.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(f.gcount()));
  if (text.size() > kMaxScriptBytes) {
    *error = "script '" + path + "' is larger than 1 MiB";
    return false;
  }
  if (!ParseScript(text, out, error)) {
    *error = "script '" + path + "' " + *error;
    return false;
  }
  return true;
}

}  // namespace app
