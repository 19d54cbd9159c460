// Script parsing with strict checks.
#include "app/script.h"

#include "engine/prefs/file_ops.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace app {

namespace {
// 1048576 bytes. The message in LoadScript spells this out as 1 MiB and has to follow any change.
constexpr size_t kMaxScriptBytes = 1u << 20;
// Bounds single times as well as the expanded times of repeats, whose error text quotes it as 1e6
// s.
constexpr double kMaxScriptSeconds = 1e6;
constexpr size_t kMaxScriptSteps = 1000000;  // after repeats are expanded

// Reads a time in seconds, fractions allowed. Text after the number, infinities, NaN and negative
// values are refused, and `out` is then left alone.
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

namespace {

// Counts start at 1, so a repeat of 0 rounds is an error and not an empty block.
bool ParseCount(const std::string& s, int64_t max, int64_t& out) {
  if (s.empty() || s[0] == '-' || s[0] == '+') return false;
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(s.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || v < 1 || v > max) return false;
  out = v;
  return true;
}

// One step from its words (time first); empty on success, else what is wrong.
std::string ParseStep(const std::vector<std::string>& w, int number, ScriptStep* out) {
  // Built in a local and moved to `out` only when the whole line is good. `w` must hold at least
  // one word; ParseScript skips blank lines before calling. The line number stays with the step.
  ScriptStep step{0, ScriptStep::Action::Press, {}, number};
  if (!ParseTime(w[0], step.time)) return "'" + w[0] + "' is not a time in seconds";
  if (w.size() < 2) return "a step needs an action after its time";
  const std::string& a = w[1];
  if (a == "press" || a == "release") {
    if (w.size() != 3 || (w[2] != "left" && w[2] != "right")) return a + " needs left or right";
    step.action = a == "press" ? ScriptStep::Action::Press : ScriptStep::Action::Release;
    step.argument = w[2];
  } else if (a == "key") {
    if (w.size() != 4 || w[2] != "space" || (w[3] != "down" && w[3] != "up"))
      return "key needs 'space down' or 'space up'";
    step.action = w[3] == "down" ? ScriptStep::Action::KeyDown : ScriptStep::Action::KeyUp;
    step.argument = w[2];
  } else if (a == "tap") {
    // The control's name is not checked here. It has to be a single word, because lines are split
    // at white space.
    if (w.size() != 3) return "tap needs the name of a control";
    step.action = ScriptStep::Action::Tap;
    step.argument = w[2];
  } else if (a == "bot") {
    if (w.size() != 3 || (w[2] != "on" && w[2] != "off")) return "bot needs on or off";
    step.action = ScriptStep::Action::Bot;
    step.argument = w[2];
  } else {
    return "unknown action '" + a + "' (press, release, key, tap, bot, repeat)";
  }
  *out = std::move(step);
  return {};
}

// Strictly less, as sorting requires. Steps with equal times compare as equivalent, so stable_sort
// keeps them in the order of the file.
bool ByTime(const ScriptStep& x, const ScriptStep& y) {
  return x.time < y.time;
}

}  // namespace

// Reads line by line. Steps outside a block go straight to the script; those inside gather in
// `inner` until 'end' expands or stores them. `out` is assigned only at the very end, so a failed
// parse leaves it as it was.
bool ParseScript(const std::string& text, Script* out, std::string* error) {
  Script script;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  // Captures `number` by reference, so each message names the line being read at that moment.
  auto fail = [&](const std::string& why) {
    *error = "line " + std::to_string(number) + ": " + why;
    return false;
  };
  // The block being read: a timed repeat or a round for attempts.
  enum class Block { None, Repeat, Attempts } block = Block::None;
  int blockLine = 0;
  double repeatStart = 0, repeatEvery = 0;
  int64_t repeatCount = 0;
  AttemptRound round;
  std::vector<ScriptStep> inner;
  // Counts steps as they will be after expansion, while the repeats are still unexpanded.
  size_t total = 0;
  while (std::getline(in, line)) {
    ++number;
    if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    // Blank and comment lines are skipped after `number` has gone up, so messages match the lines
    // seen in an editor.
    if (w.empty()) continue;
    if (w[0] == "end") {
      if (w.size() != 1) return fail("'end' stands alone on its line");
      if (block == Block::None) return fail("'end' without a block to end");
      if (block == Block::Repeat) {
        // "10 repeat 3 every 2" with an inner step at 0.5 gives steps at 10.5, 12.5 and 14.5. Each
        // time is computed from the start and not from the round before, so rounding errors do not
        // build up.
        for (int64_t k = 0; k < repeatCount; ++k)
          for (const ScriptStep& s : inner) {
            ScriptStep step = s;
            step.time = repeatStart + static_cast<double>(k) * repeatEvery + s.time;
            // Start, period and step time may each be within the limit while their sum is not, so
            // the result needs its own check.
            if (step.time > kMaxScriptSeconds)
              return fail("the repeat runs past the last time a script may use (1e6 s)");
            script.steps.push_back(std::move(step));
          }
      } else {
        // A round keeps its step times as written, without shifting them, and is sorted by itself
        // because it is stored apart from script.steps.
        std::stable_sort(inner.begin(), inner.end(), ByTime);
        round.steps = std::move(inner);
        script.attemptRounds.push_back(std::move(round));
      }
      block = Block::None;
      // `inner` may have been moved from just above; clearing it makes it certainly empty for the
      // next block.
      inner.clear();
      continue;
    }
    if (w[0] == "each") {
      if (block != Block::None)
        return fail("blocks do not nest (the block of line " + std::to_string(blockLine) +
                    " has no end yet)");
      if (w.size() < 2 || w[1] != "attempt")
        return fail("'each' needs 'attempt' (\"each attempt [from A] [every K] [until B]\")");
      round = AttemptRound{};
      round.line = number;
      // Reads keyword and value in pairs, in any order. A keyword without a value fails, and a
      // repeated keyword replaces the earlier value.
      for (size_t i = 2; i < w.size(); i += 2) {
        int64_t v = 0;
        if (i + 1 >= w.size() || !ParseCount(w[i + 1], 1000000, v) ||
            (w[i] != "from" && w[i] != "every" && w[i] != "until"))
          return fail("'each attempt' takes 'from A', 'every K' and 'until B' with whole numbers >= 1");
        (w[i] == "from" ? round.from : w[i] == "every" ? round.every : round.until) = v;
      }
      // Equal bounds are fine: "from 3 until 3" names one attempt.
      if (round.until > 0 && round.until < round.from) return fail("'until' comes before 'from'");
      block = Block::Attempts;
      blockLine = number;
      continue;
    }
    // Recognised by its second word, and before ParseStep, which has no such action and would
    // report it as unknown.
    if (w.size() >= 2 && w[1] == "repeat") {
      if (block != Block::None)
        return fail("blocks do not nest (the block of line " + std::to_string(blockLine) +
                    " has no end yet)");
      if (!ParseTime(w[0], repeatStart)) return fail("'" + w[0] + "' is not a time in seconds");
      if (w.size() != 5 || w[3] != "every" || !ParseCount(w[2], 1000000, repeatCount) ||
          !ParseTime(w[4], repeatEvery) || repeatEvery <= 0)
        return fail("repeat needs a count and 'every SECONDS' (\"T repeat N every S\")");
      block = Block::Repeat;
      blockLine = number;
      continue;
    }
    ScriptStep step;
    if (std::string why = ParseStep(w, number, &step); !why.empty()) return fail(why);
    // Keeps the rounds apart: with a period of 2, a step at 2 would fall on the start of the next
    // round.
    if (block == Block::Repeat && step.time >= repeatEvery)
      return fail("a step in a repeat must come before the next round (its time below the period)");
    // Expanded repeats and rounds are bounded, so a short file cannot ask for endless memory.
    total += block == Block::Repeat ? static_cast<size_t>(repeatCount) : 1;
    // Checked as each step is read, before 'end' expands anything. Two steps in a repeat of 600000
    // stop at the second, when the total reaches 1200000.
    if (total > kMaxScriptSteps)
      return fail("the script has more than " + std::to_string(kMaxScriptSteps) + " steps");
    (block == Block::None ? script.steps : inner).push_back(std::move(step));
  }
  if (block != Block::None) {
    // Points the message at the line that opened the block, since the last line read would not
    // help to find it.
    number = blockLine;
    return fail("the block has no 'end'");
  }
  // Needed because steps may be written in any order and a repeat appends its whole run at its
  // 'end', possibly after later or before earlier single steps.
  std::stable_sort(script.steps.begin(), script.steps.end(), ByTime);
  *out = std::move(script);
  return true;
}

// Failures to read and failures to parse both return false with a message that names the file.
bool LoadScript(const std::string& path, Script* out, std::string* error) {
  std::string text;
  // A regular file only: a folder opens like a file and would read as an empty script.
  if (const int err = engine::FileOps::Posix().ReadFile(path, kMaxScriptBytes, &text); err != 0) {
    *error = err == EFBIG ? "script '" + path + "' is larger than 1 MiB"
                          : "cannot read script '" + path + "' (" + engine::FileErrorText(err) + ")";
    return false;
  }
  if (!ParseScript(text, out, error)) {
    *error = "script '" + path + "' " + *error;
    return false;
  }
  return true;
}

}  // namespace app
