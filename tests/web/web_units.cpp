// Checks of the browser build's own pieces that need no page, built with the web toolchain and run by
// node (web_units.test.js): the libc++ gap fillers (floating-point from_chars / to_chars, bit_cast), the
// vibration pattern the browser gets, and the key codes. Prints one line per failure and a closing count.
#include "platform/web/web_input.h"
#include "platform/web/web_platform.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

// Both counters are shared by the four test functions; main takes the passed count as checks minus
// failures and the exit code from failures alone.
int failures = 0, checks = 0;

// A failed check is counted and printed but does not stop the run, so one run lists all the
// failures it meets.
void Check(bool ok, const std::string& what) {
  ++checks;
  if (!ok) {
    ++failures;
    std::printf("FAIL: %s\n", what.c_str());
  }
}

// In a row that must fail, value is not looked at, and a used above zero marks the failure as one
// of range rather than of syntax.
struct Read {
  std::string_view text;
  bool ok;
  double value;  // when ok
  size_t used;   // characters taken
};

void FromChars() {
  const Read cases[] = {
      {"0.5", true, 0.5, 3},      {"-2.25e3", true, -2250.0, 7},
      {"12abc", true, 12.0, 2},   {"1e", true, 1.0, 1},
      {"", false, 0, 0},          {"+1", false, 0, 0},
      {" 1", false, 0, 0},        {"abc", false, 0, 0},
      {"0x10", true, 0.0, 1},     {".5", true, 0.5, 2},
      {"inf", true, INFINITY, 3}, {"1e999", false, 0, 5},
  };
  for (const Read& c : cases) {
    // No row expects -7, so it shows whether a failed read has touched the output.
    double v = -7.0;
    const auto [end, ec] = std::from_chars(c.text.data(), c.text.data() + c.text.size(), v);
    const std::string name = "from_chars(\"" + std::string(c.text) + "\")";
    if (c.ok) {
      // The doubles are compared exactly, and the end pointer must sit right after the number:
      // "12abc" gives 12 with 2 characters taken, and "1e" stops after the 1 because no exponent
      // digits follow.
      Check(ec == std::errc() && v == c.value && static_cast<size_t>(end - c.text.data()) == c.used, name);
    } else {
      Check(ec != std::errc() && v == -7.0, name + " fails and leaves the value");
      if (c.used) Check(ec == std::errc::result_out_of_range, name + " is out of range");
    }
  }
  // 1e39 fits a double but is above the largest float (about 3.4e38), so this passes only if the
  // range is judged for float itself.
  float f = 0;
  const std::string_view big = "1e39";
  Check(std::from_chars(big.data(), big.data() + big.size(), f).ec == std::errc::result_out_of_range,
        "float overflow");
}

void ToChars() {
  // The shorter of plain and scientific form is expected, and plain wins a tie: 0.0001 takes six
  // characters against five for 1e-04, while 0.001 and 1e-03 both take five, so 0.001 stays plain.
  // Negative zero keeps its sign.
  const std::pair<double, std::string_view> cases[] = {
      {1.0, "1"},         {0.5, "0.5"},    {0.1, "0.1"},
      {-2250.0, "-2250"}, {1e21, "1e+21"}, {123456.789, "123456.789"},
      {100.0, "100"},     {1e15, "1e+15"}, {0.0001, "1e-04"},
      {0.001, "0.001"},   {0.0, "0"},      {-0.0, "-0"}};
  for (const auto& [value, text] : cases) {
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes no closing null, so the text is measured by the end pointer.
    Check(ec == std::errc() && std::string_view(buffer, static_cast<size_t>(end - buffer)) == text,
          "to_chars(" + std::string(text) + ")");
  }
  // Shortest text that reads back, for values with no short form.
  for (double value : {1.0 / 3.0, 2.0 / 3.0, 1e-300, 0.30000000000000004}) {
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    double back = 0;
    // The error code of this read is not needed: back starts at 0 and none of the values is 0, so
    // a failed read fails the comparison below.
    std::from_chars(buffer, end, back);
    Check(ec == std::errc() && back == value, "to_chars round trip " + std::string(buffer, end));
  }
  // 0.125 needs five characters, so two cannot hold it in any form.
  char tiny[2];
  Check(std::to_chars(tiny, tiny + sizeof tiny, 0.125).ec == std::errc::value_too_large,
        "to_chars: too small a buffer");
  Check(std::bit_cast<std::uint32_t>(1.0f) == 0x3f800000u, "bit_cast");
}

void Patterns() {
  using platform::web::WebPlatform;
  Check(WebPlatform::BrowserPattern({}, -1).empty(), "empty pattern");
  // The input starts with a wait but a browser pattern starts with a buzz, so a buzz of length 0
  // goes in front: buzz 0, wait 100, buzz 200.
  Check(WebPlatform::BrowserPattern({100, 200}, -1) == std::vector<uint32_t>{0, 100, 200}, "wait then buzz");
  // A repeating part of even length plays again up to the longest pattern, buzzes kept on buzz places.
  const auto looped = WebPlatform::BrowserPattern({0, 1000, 1000}, 1);
  // The first two entries are the added 0 and the wait of 0 before the loop. What follows must be
  // whole pairs of 1000, at least five of them, since a cut pair would leave an odd count.
  bool pairs = looped.size() >= 12 && looped[0] == 0 && looped[1] == 0 && (looped.size() - 2) % 2 == 0;
  for (size_t i = 2; i < looped.size(); ++i) pairs = pairs && looped[i] == 1000;
  Check(pairs, "repeat of an even loop: buzz and wait pairs up to the longest pattern");
  // The part from index 2 holds one entry. Repeating an odd number of entries would turn buzzes
  // into waits on the next round, so the pattern is expected once, with the leading 0.
  Check(WebPlatform::BrowserPattern({50, 100, 50}, 2) == std::vector<uint32_t>{0, 50, 100, 50},
        "odd loop plays once");
  // The negative length becomes 0 and 99999 is cut to 10000; neither entry is dropped, which would
  // shift the later ones between buzz and wait.
  Check(WebPlatform::BrowserPattern({-5, 99999}, -1) == std::vector<uint32_t>{0, 0, 10000},
        "lengths kept in range");
}

void Keys() {
  using engine::Key;
  Check(platform::web::KeyForCode("Space") == Key::Space, "Space");
  Check(platform::web::KeyForCode("ArrowLeft") == Key::Left, "ArrowLeft");
  Check(platform::web::KeyForCode("KeyK") == Key::K, "KeyK");
  Check(platform::web::KeyForCode("NumpadEnter") == Key::Enter, "NumpadEnter");
  // A code without a key must give a result that tests as false, not some default key.
  Check(!platform::web::KeyForCode("KeyQ"), "an unused key");
}

}  // namespace

int main() {
  FromChars();
  ToChars();
  Patterns();
  Keys();
  std::printf("%d passed, %d failed\n", checks - failures, failures);
  return failures == 0 ? 0 : 1;
}
