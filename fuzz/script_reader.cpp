// Fuzz target: the input script reader (app::ParseScript). A script it takes has its steps in time
// order with times in range and arguments their actions allow, and written back (repeats expanded,
// rounds for attempts as blocks) it reads as the same steps and rounds; a refused one leaves the
// output as it was and names a line of the script, on one line.
#include "app/script.h"

#include "fuzz/fuzz_check.h"

#include <cinttypes>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

using fuzzcheck::Check;
using Action = app::ScriptStep::Action;

namespace {

// Turns one step into a script line that the reader should take again. The key cases write "space"
// literally instead of the argument, which loses nothing because CheckSteps has already held key
// steps to that name.
std::string StepLine(const app::ScriptStep& s) {
  char time[40];
  // SameSteps compares times exactly, and 17 significant digits bring any finite double back to
  // the same value. The longest such text, like -1.2345678901234567e-308, has 24 characters, so it
  // fits the buffer.
  std::snprintf(time, sizeof time, "%.17g", s.time);
  std::string text = time;
  switch (s.action) {
    case Action::Press:
      text += " press " + s.argument;
      break;
    case Action::Release:
      text += " release " + s.argument;
      break;
    case Action::KeyDown:
      text += " key space down";
      break;
    case Action::KeyUp:
      text += " key space up";
      break;
    case Action::Tap:
      text += " tap " + s.argument;
      break;
    case Action::Bot:
      text += " bot " + s.argument;
      break;
  }
  return text + "\n";
}

// The plain steps go first, ahead of any block, since step lines between "each attempt" and "end"
// are written as part of that round.
std::string WriteBack(const app::Script& script) {
  std::string text;
  for (const app::ScriptStep& s : script.steps) text += StepLine(s);
  for (const app::AttemptRound& r : script.attemptRounds) {
    text += "each attempt from " + std::to_string(r.from) + " every " + std::to_string(r.every);
    // A zero `until` is expressed by leaving the clause out, so the second reading has to come
    // back with zero as well.
    if (r.until > 0) text += " until " + std::to_string(r.until);
    text += "\n";
    for (const app::ScriptStep& s : r.steps) text += StepLine(s);
    text += "end\n";
  }
  return text;
}

// Runs once on the script's own steps and once on each round's, so time order is required within a
// list but not across lists.
void CheckSteps(const std::vector<app::ScriptStep>& steps, int lines) {
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const app::ScriptStep& s = steps[i];
    Check(std::isfinite(s.time) && s.time >= 0 && s.time <= 1e6, "a step's time is out of range");
    Check(s.line >= 1 && s.line <= lines, "a step names a line of the script");
    // Equal times pass: 1, 1, 2 is in order, while 2, 1 is not.
    Check(i == 0 || steps[i - 1].time <= s.time, "steps are not in time order");
    switch (s.action) {
      case Action::Press:
      case Action::Release:
        Check(s.argument == "left" || s.argument == "right", "a press names no side");
        break;
      case Action::KeyDown:
      case Action::KeyUp:
        Check(s.argument == "space", "a key step names another key");
        break;
      case Action::Bot:
        Check(s.argument == "on" || s.argument == "off", "a bot step is neither on nor off");
        break;
      case Action::Tap:
        Check(!s.argument.empty() && s.argument.find_first_of(" \t\r\n\v\f#") == std::string::npos,
              "a control name is not one word");
        break;
    }
  }
}

// `line` is left out of the comparison because the written-back text can place a step on a
// different line.
bool SameSteps(const std::vector<app::ScriptStep>& a, const std::vector<app::ScriptStep>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].time != b[i].time || a[i].action != b[i].action || a[i].argument != b[i].argument) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzcheck::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  // A last line without a newline still counts: "a\nb" and "a\nb\n" both give 2, and empty text
  // gives 0.
  int lines = 0;
  for (char c : text) lines += c == '\n';
  if (!text.empty() && text.back() != '\n') ++lines;

  app::Script out;
  // Starting with a known step lets the refusal branch notice an output that was cleared as well
  // as one that was added to.
  out.steps.push_back({42.0, Action::Tap, "sentinel", 7});
  std::string error;
  if (!app::ParseScript(text, &out, &error)) {
    Check(out.steps.size() == 1 && out.steps[0].argument == "sentinel" && out.attemptRounds.empty(),
          "a refused script changed the output");
    Check(fuzzcheck::OneLine(error) && error.rfind("line ", 0) == 0, "a refusal names its line on one line");
    // The prefix check above must come first, or the offset of 5 could pass the end of a short
    // message. Parsing stops at the first non-digit, and a message with no number gives 0, which
    // the range check rejects.
    const int line = std::atoi(error.c_str() + 5);
    Check(line >= 1 && line <= lines, "the refusal names a line of the script");
    return 0;
  }
  CheckSteps(out.steps, lines);
  for (const app::AttemptRound& r : out.attemptRounds) {
    Check(r.from >= 1 && r.every >= 1 && (r.until == 0 || r.until >= r.from),
          "a round's attempts are out of range");
    Check(r.line >= 1 && r.line <= lines, "a round names a line of the script");
    CheckSteps(r.steps, lines);
  }
  app::Script again;
  Check(app::ParseScript(WriteBack(out), &again, &error), "the written-back script is refused");
  Check(SameSteps(again.steps, out.steps), "written back and read again, the steps differ");
  // Check aborts on a mismatch, so the loop below can index both lists with the same `i`.
  Check(again.attemptRounds.size() == out.attemptRounds.size(),
        "written back and read again, the rounds differ");
  for (std::size_t i = 0; i < out.attemptRounds.size(); ++i) {
    const app::AttemptRound& a = out.attemptRounds[i];
    const app::AttemptRound& b = again.attemptRounds[i];
    Check(a.from == b.from && a.every == b.every && a.until == b.until && SameSteps(a.steps, b.steps),
          "written back and read again, a round differs");
  }
  return 0;
}
