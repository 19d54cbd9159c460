// Command-line parsing with strict number checks.
#include "app/options.h"

#include "sdk/ads/ads_settings.h"
#include "sdk/net/http.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace app {

namespace {

// Parses a whole decimal number from min to max, both included. `out` is written only on success,
// so a refused value leaves the caller's default in place.
bool ParseInt(const std::string& s, int64_t min, int64_t max, int64_t& out) {
  // With an empty string strtoll returns 0 and leaves `end` on the terminator, which would pass
  // the checks below as a valid 0.
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(s.c_str(), &end, 10);
  // errno catches numbers too large for 64 bits, which strtoll clamps instead of refusing. The
  // test of *end refuses trailing text: "12x" stops at the x.
  if (errno != 0 || *end != '\0' || v < min || v > max) return false;
  out = v;
  return true;
}

// Covers the whole uint64_t range, so it needs no bounds of its own: errno reports anything
// larger.
bool ParseUnsigned(const std::string& s, uint64_t& out) {
  // strtoull accepts a minus sign and wraps the result, so "-1" would become 18446744073709551615.
  // A leading sign is therefore refused before the call.
  if (s.empty() || s[0] == '-' || s[0] == '+') return false;
  errno = 0;
  char* end = nullptr;
  unsigned long long v = std::strtoull(s.c_str(), &end, 10);
  if (errno != 0 || *end != '\0') return false;
  out = v;
  return true;
}

// Accepts what strtod reads, so fractions and exponents work: "1.5" and "2e3" are both good. The
// upper bound is ten million seconds.
bool ParseSeconds(const std::string& s, double& out) {
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  // strtod also reads "inf" and "nan" without setting errno. A NaN would pass both range
  // comparisons, since each is false for it, so isfinite is what refuses it.
  if (errno != 0 || *end != '\0' || !std::isfinite(v) || v < 0 || v > 1e7) return false;
  out = v;
  return true;
}

// Eight digits naming a real calendar day.
bool ValidDay(const std::string& s) {
  // The length and digit checks come first so that the substr and stoi calls below cannot throw.
  if (s.size() != 8) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  const int year = std::stoi(s.substr(0, 4)), month = std::stoi(s.substr(4, 2)),
            day = std::stoi(s.substr(6, 2));
  // February has 29 here, so the table admits the leap day in each year and the last line of the
  // function takes it back for common years.
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month is tested before it indexes kDays. The order matters: month 0 or 13 would read
  // outside the table.
  if (year < 1970 || month < 1 || month > 12 || day < 1 || day > kDays[month - 1]) return false;
  // Century years are leap only when divisible by 400: 2000 is, 2100 is not. "20230229" passes the
  // table check, since 29 <= 29, and is refused here because 2023 % 4 is 3.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return !(month == 2 && day == 29 && !leap);
}

}  // namespace

// The text is kept by hand beside ParseOptions, and the defaults it quotes (seed 1, 540x960)
// repeat the initializers in Options. A change to an option or a default has to be made in each
// place.
std::string HelpText() {
  return "usage: twinchop [options]\n"
         "  --headless          run without a window (fixed 1/60 s frames)\n"
         "  --seed N            seed of the shared random source (default 1)\n"
         "  --data-dir DIR      folder for stored progress (default: the platform's)\n"
         "  --frames N          stop after N frames\n"
         "  --max-seconds S     stop after S seconds of simulated time\n"
         "  --log FILE          also write the log to FILE\n"
         "  --bot               the autoplayer holds the knives over fruit and lifts them before obstacles,\n"
         "                      and takes the menus and end screens (one revive per lost attempt)\n"
         "  --monkey            the autoplayer plays at random instead: presses and releases of both knives\n"
         "                      and taps of the end screens' controls at random moments (from --seed)\n"
         "  --levels N          play N level attempts, from the boot screen on\n"
         "  --dev               developer panel, frame-time overlay and touch test panel\n"
         "  --script FILE       timed presses, releases, taps, the bot off and on, repeat blocks and rounds\n"
         "                      at each level attempt (see app/script.h for the format)\n"
         "  --report FILE       write the run report (JSON) to FILE\n"
         "  --screenshot FILE   write the frame after --frames N to FILE (PNG); needs the window\n"
         "  --window-size WxH   the window's size (default 540x960)\n"
         "  --remote-config URL fetch the tuning document from URL (http:// or https://)\n"
         "  --ads SETTINGS      test-ads behaviour, e.g. "
         "fill=1,latency=0.5,fail_first=2,offline=0,viewer=watch\n"
         "                      (keys: fill latency fail_first offline viewer duration reward_order seed)\n"
         "  --ad-screen         headless: ads show on the game's test-ad screen as in the window (the\n"
         "                      script's 'tap ad_close' or the autoplayer closes them), not the SDK's "
         "viewer\n"
         "  --state-log FILE    one JSON line per tick to FILE: tick, time, scene, attempt, level,\n"
         "                      knives down, combo, score, speed, knife z, money, live objects, pooled\n"
         "                      copies, events, random state and a hash of every object's placement\n"
         "                      (tools: replay_diff A B names the first tick and key that differ)\n"
         "  --stop-at-tick T    after tick T the app goes to the background (progress saved) and the\n"
         "                      process ends there, as a phone ends a backgrounded app\n"
         "  --script-offset S   the script's clock is S seconds ahead: steps before S are skipped, a step\n"
         "                      at t plays at t - S (the rest of a script, continued in a new process)\n"
         "  --today YYYYMMDD    the device's calendar day for the rating check (default: the system's)\n"
         "  --report-memory     each attempt in the report also gives heap_bytes, rss_bytes, run_log_bytes\n"
         "                      and run_log_reserved_bytes; they differ from run to run (soak_check reads\n"
         "                      them), so such a report is not for byte comparison\n"
         "  --help              this text\n";
}

// Walks the arguments once from left to right and stops at the first bad one. A repeated option
// overwrites its earlier value. --help does not end the walk, so a bad option after it is still
// reported, and main looks at the error before it looks at help.
ParseResult ParseOptions(const std::vector<std::string>& args) {
  ParseResult r;
  Options& o = r.options;
  // Returns a copy of `r` with the message set, so each check can refuse in one statement. The
  // options parsed so far are still in it, but they mean nothing once `error` is filled.
  auto fail = [&](std::string msg) {
    r.error = std::move(msg);
    return r;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument as the option's value and moves `i` onto it, so the loop continues
    // after it. The value is taken whatever it looks like: "--log --bot" logs to a file named
    // "--bot".
    auto value = [&](std::string& out) -> bool {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    // Fresh for each option: when the value is missing, `v` is still empty and the message shows
    // ''.
    std::string v;
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--seed") {
      if (!value(v) || !ParseUnsigned(v, o.seed))
        return fail("bad value for --seed: '" + v + "' (a whole number >= 0)");
    } else if (a == "--data-dir") {
      if (!value(v) || v.empty()) return fail("--data-dir needs a folder");
      o.dataDir = v;
    } else if (a == "--frames") {
      // The bound is 2^40 (1099511627776). Zero is accepted here; the -1 in Options remains the
      // mark of an option that was not given.
      if (!value(v) || !ParseInt(v, 0, INT64_C(1) << 40, o.frames))
        return fail("bad value for --frames: '" + v + "' (a whole number >= 0)");
    } else if (a == "--max-seconds") {
      if (!value(v) || !ParseSeconds(v, o.maxSeconds))
        return fail("bad value for --max-seconds: '" + v + "' (seconds >= 0)");
    } else if (a == "--bot") {
      o.bot = true;
    } else if (a == "--monkey") {
      // Random play is a mode of the autoplayer, so both flags are set. --bot never clears
      // `monkey`, so the two options may come in either order.
      o.bot = true;
      o.monkey = true;
    } else if (a == "--dev") {
      o.developerTools = true;
    } else if (a == "--levels") {
      // Parsed as 64 bits because ParseInt works on that type. The limit of 100000 makes the cast
      // to int below lossless.
      int64_t n = 0;
      if (!value(v) || !ParseInt(v, 1, 100000, n))
        return fail("bad value for --levels: '" + v + "' (1 to 100000)");
      o.levels = static_cast<int>(n);
    } else if (a == "--script") {
      if (!value(v) || v.empty()) return fail("--script needs a file");
      o.scriptFile = v;
    } else if (a == "--report") {
      if (!value(v) || v.empty()) return fail("--report needs a file");
      o.reportFile = v;
    } else if (a == "--log") {
      if (!value(v) || v.empty()) return fail("--log needs a file");
      o.logFile = v;
    } else if (a == "--remote-config") {
      std::string why;
      if (!value(v) || v.empty()) return fail("--remote-config needs a URL");
      // Only the verdict and the reason are used here; the option keeps the URL as text.
      if (!sdk::ParseUrl(v, &why)) return fail("bad value for --remote-config: " + why);
      o.remoteConfigUrl = v;
    } else if (a == "--ads") {
      if (!value(v)) return fail("--ads needs settings such as fill=1,viewer=watch");
      // The settings are parsed here just to refuse a bad string early. The parsed result is
      // dropped and the original text is stored. An empty value is left to ParseAdsSettings to
      // judge, unlike the file options, which refuse it themselves.
      const sdk::ads::AdsSettingsResult ads = sdk::ads::ParseAdsSettings(v);
      if (!ads.ok()) return fail("bad value for --ads: " + ads.error);
      o.adsSettings = v;
    } else if (a == "--ad-screen") {
      o.adScreen = true;
    } else if (a == "--state-log") {
      if (!value(v) || v.empty()) return fail("--state-log needs a file");
      o.stateLogFile = v;
    } else if (a == "--stop-at-tick") {
      if (!value(v) || !ParseInt(v, 1, INT64_C(1) << 40, o.stopAtTick))
        return fail("bad value for --stop-at-tick: '" + v + "' (a whole number >= 1)");
    } else if (a == "--script-offset") {
      if (!value(v) || !ParseSeconds(v, o.scriptOffset))
        return fail("bad value for --script-offset: '" + v + "' (seconds >= 0)");
    } else if (a == "--today") {
      if (!value(v) || !ValidDay(v))
        return fail("bad value for --today: '" + v + "' (YYYYMMDD, a real date)");
      o.today = v;
    } else if (a == "--report-memory") {
      o.reportMemory = true;
    } else if (a == "--screenshot") {
      if (!value(v) || v.empty()) return fail("--screenshot needs a file");
      o.screenshotFile = v;
    } else if (a == "--window-size") {
      int64_t w = 0, h = 0;
      // Splits at the first 'x': "540x960" gives x = 3, then "540" and "960". A missing value is
      // treated like a missing 'x'. "540x" fails because ParseInt refuses an empty string, and
      // "1000x2000x3" fails on the text left after 2000.
      const size_t x = value(v) ? v.find('x') : std::string::npos;
      if (x == std::string::npos || !ParseInt(v.substr(0, x), 64, 16384, w) ||
          !ParseInt(v.substr(x + 1), 64, 16384, h))
        return fail("bad value for --window-size: '" + v + "' (WIDTHxHEIGHT, 64 to 16384 each)");
      // Stored only after both halves have parsed, so the size is never half changed. The 16384
      // limit keeps both casts in range.
      o.windowWidth = static_cast<int>(w);
      o.windowHeight = static_cast<int>(h);
    } else {
      return fail("unknown option '" + a + "' (see --help)");
    }
  }
  // The report is written at the end: a folder that is not there would fail it only after the run had
  // played and saved, so it is refused before anything starts. (A look, not a write.)
  if (!o.reportFile.empty()) {
    // A bare name such as "run.json" has an empty parent path, which means the current folder, so
    // it skips the check. The error_code overload returns false instead of throwing when the
    // folder cannot be examined, and that counts as no folder.
    const std::filesystem::path folder = std::filesystem::path(o.reportFile).parent_path();
    std::error_code ec;
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec))
      return fail("--report: no folder '" + folder.string() + "' to write '" + o.reportFile + "' in");
  }
  // Rules between options are checked after the loop, when every option is known, so their order
  // on the command line does not matter.
  if (!o.screenshotFile.empty() && o.headless) return fail("--screenshot needs the window; drop --headless");
  // `frames` starts at -1, so this refuses a missing --frames as well as --frames 0.
  if (!o.screenshotFile.empty() && o.frames < 1) return fail("--screenshot needs --frames N (N >= 1)");
  return r;
}

}  // namespace app
