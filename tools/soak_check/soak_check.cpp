// soak_check: reads a run report written with --report-memory and tells whether the session stayed flat:
// after the warm-up attempts, the live objects, the pooled copies, the heap in use (less what the time line
// holds reserved) and the resident memory (less what the time line fills) must stop growing: the largest
// value of the later half may exceed the largest of the earlier half by at most a stated tolerance.
// Prints a per-attempt summary. Exit 0 flat, 1 growing (one line per figure that grows), 2 bad input.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One measured quantity. Its values hold one entry per ended attempt, in report order, with the
// less key already subtracted.
struct Figure {
  const char* name;
  const char* key;
  const char* less;  // a key subtracted from it, or null
  int64_t tolerance;
  std::vector<int64_t> values;
};

// Takes a whole decimal number of zero or more and leaves out untouched on failure. Empty text,
// trailing characters ("12x"), negatives and overflow are refused; errno is cleared first because
// strtoll sets it on overflow but does not reset it on success.
bool ParseCount(const char* s, int64_t& out) {
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(s, &end, 10);
  if (errno != 0 || end == s || *end != '\0' || v < 0) return false;
  out = v;
  return true;
}

// Returns the bad-input exit code so that main can print and leave in one statement.
int Bad(const std::string& what) {
  std::fprintf(stderr, "soak_check: %s\n", what.c_str());
  return 2;
}

std::string Mib(int64_t bytes) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f MiB", static_cast<double>(bytes) / (1024.0 * 1024.0));
  return buf;
}

}  // namespace

int main(int argc, char** argv) {
  std::string path;
  int64_t minAttempts = 1, warmup = 10, every = 0;
  // The order matters: the tolerance options and the per-attempt table below reach these entries
  // by index.
  std::vector<Figure> figures = {
      {"live objects", "live_objects", nullptr, 8, {}},
      {"pooled copies", "pooled", nullptr, 8, {}},
      {"heap in use", "heap_bytes", "run_log_reserved_bytes", 256 * 1024, {}},
      {"resident memory", "rss_bytes", "run_log_bytes", 2 * 1024 * 1024, {}},
  };
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Moves i on to the option's value, so the loop does not read that value as an argument of its
    // own. When the option comes last, i stays put and the result is false.
    auto count = [&](int64_t& out) { return i + 1 < argc && ParseCount(argv[++i], out); };
    int64_t v = 0;
    if (a == "--min-attempts") {
      if (!count(minAttempts)) return Bad("bad value for --min-attempts");
    } else if (a == "--warmup") {
      if (!count(warmup)) return Bad("bad value for --warmup");
    } else if (a == "--print-every") {
      if (!count(every)) return Bad("bad value for --print-every");
    } else if (a == "--heap-tolerance") {
      if (!count(v)) return Bad("bad value for --heap-tolerance");
      figures[2].tolerance = v;
    } else if (a == "--rss-tolerance") {
      if (!count(v)) return Bad("bad value for --rss-tolerance");
      figures[3].tolerance = v;
    } else if (a == "--object-tolerance") {
      if (!count(v)) return Bad("bad value for --object-tolerance");
      figures[0].tolerance = figures[1].tolerance = v;
    } else if (!a.empty() && a[0] != '-' && path.empty()) {
      // One path is accepted; a second one, like an unknown option, falls through to the usage
      // text.
      path = a;
    } else {
      std::fprintf(
          stderr,
          "usage: soak_check REPORT [--min-attempts N] [--warmup N] [--print-every N]\n"
          "                  [--heap-tolerance BYTES] [--rss-tolerance BYTES] [--object-tolerance N]\n");
      return 2;
    }
  }
  if (path.empty()) return Bad("no report given");
  std::ifstream in(path, std::ios::binary);
  if (!in) return Bad("cannot read '" + path + "'");
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions turned off, malformed JSON gives a discarded value, which is not an object, so
  // the test below catches it too.
  const nlohmann::json report = nlohmann::json::parse(text.str(), nullptr, false);
  if (!report.is_object() || !report.contains("attempts") || !report["attempts"].is_array())
    return Bad("'" + path + "' is not a run report");
  const nlohmann::json& attempts = report["attempts"];
  // The last attempt of a stopped run may not have ended: it has no figures and is left out.
  size_t ended = 0;
  for (const auto& a : attempts) {
    // Counting stops at the first attempt without figures, so ended is the length of an unbroken
    // run from the start and can serve as an index limit.
    if (!a.is_object() || !a.contains("live_objects")) break;
    // Checking the keys and their integer type here lets the later loop read them without further
    // tests. A null less is skipped.
    for (const Figure& f : figures)
      for (const char* key : {f.key, f.less})
        if (key && !(a.contains(key) && a[key].is_number_integer()))
          return Bad("attempt " + std::to_string(ended + 1) + " has no '" + key +
                     "' (write the report with --report-memory)");
    ++ended;
  }
  if (static_cast<int64_t>(ended) < minAttempts)
    return Bad(std::to_string(ended) + " ended attempts in the report; " + std::to_string(minAttempts) +
               " wanted");
  // Two attempts past the warm-up are the least that put one in each half; max_element on an empty
  // half would return an end iterator, which must not be dereferenced. With the default warm-up of
  // 10, that means 12 ended attempts.
  if (static_cast<int64_t>(ended) < warmup + 2)
    return Bad("too few attempts after the " + std::to_string(warmup) + " warm-up ones to judge");
  for (Figure& f : figures)
    for (size_t i = 0; i < ended; ++i)
      f.values.push_back(attempts[i][f.key].get<int64_t>() -
                         (f.less ? attempts[i][f.less].get<int64_t>() : 0));

  if (every > 0) {
    std::printf("attempt level result   live pooled       heap        rss\n");
    // The last ended attempt is printed even when it is off the step: with a step of 10 and 25
    // attempts, the rows are 1, 11, 21 and 25.
    for (size_t i = 0; i < ended; ++i)
      if (i % static_cast<size_t>(every) == 0 || i + 1 == ended)
        std::printf(
            "%7zu %5d %-6s %6lld %6lld %10lld %10lld\n", i + 1, attempts[i].value("level", 0),
            attempts[i].value("result", std::string("?")).c_str(),
            static_cast<long long>(figures[0].values[i]), static_cast<long long>(figures[1].values[i]),
            static_cast<long long>(figures[2].values[i]), static_cast<long long>(figures[3].values[i]));
  }
  // Zero-based bounds of the two halves, the later one taking the odd attempt: 25 ended with 10 of
  // warm-up gives begin 10 and middle 17, so attempts 11-17 are held against 18-25.
  const size_t begin = static_cast<size_t>(warmup), middle = begin + (ended - begin) / 2;
  int growing = 0;
  for (const Figure& f : figures) {
    const auto first = f.values.begin() + static_cast<std::ptrdiff_t>(begin);
    const auto mid = f.values.begin() + static_cast<std::ptrdiff_t>(middle);
    const int64_t earlier = *std::max_element(first, mid), later = *std::max_element(mid, f.values.end());
    // The unit follows the size of the tolerance and affects the printing alone: 8 prints as a
    // plain count, 256 * 1024 as 0.25 MiB.
    const bool bytes = f.tolerance >= 1024;
    auto show = [&](int64_t v) { return bytes ? Mib(v) : std::to_string(v); };
    std::printf(
        "%-16s attempt 1: %s, after warm-up: %s, max of attempts %zu-%zu: %s, of %zu-%zu: %s (tolerance "
        "%s)\n",
        f.name, show(f.values.front()).c_str(), show(*first).c_str(), begin + 1, middle,
        show(earlier).c_str(), middle + 1, ended, show(later).c_str(), show(f.tolerance).c_str());
    // A rise equal to the tolerance still passes: with an earlier maximum of 100 and a tolerance
    // of 8, 108 is flat and 109 is growing. The loop goes on afterwards, so each growing figure
    // gets its line.
    if (later > earlier + f.tolerance) {
      std::printf("GROWING: %s rose by %s in the later half\n", f.name, show(later - earlier).c_str());
      ++growing;
    }
  }
  std::printf("%s: %zu attempts, %lld warm-up\n", growing ? "soak_check: not flat" : "soak_check: flat",
              ended, static_cast<long long>(warmup));
  return growing ? 1 : 0;
}
