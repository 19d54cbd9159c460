// Runs the real twinchop program on a data folder and takes every stored file's bytes before and after,
// so that a bad-input case can say exactly what the program printed, how it ended and what it changed.
#pragma once

#include "tests/support/program.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace badinput {

namespace fs = std::filesystem;

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Every entry under `dir` by its relative name: a file's bytes, or "<folder>" for a folder.
using Snapshot = std::map<std::string, std::string>;

inline Snapshot Take(const std::string& dir) {
  Snapshot s;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const std::string name = fs::relative(it->path(), dir).string();
    s[name] = it->is_directory()      ? std::string("<folder>")
              : it->is_regular_file() ? ReadBytes(it->path().string())
                                      : std::string("<special>");  // a pipe would block a read
  }
  return s;
}

// The names whose bytes differ, appeared or went, for a readable failure message.
inline std::string Changes(const Snapshot& before, const Snapshot& after) {
  std::string out;
  for (const auto& [name, bytes] : before) {
    auto it = after.find(name);
    if (it == after.end())
      out += " removed:" + name;
    else if (it->second != bytes)
      out += " changed:" + name;
  }
  for (const auto& [name, bytes] : after)
    if (!before.count(name)) out += " added:" + name;
  return out;
}

using Outcome = testsupport::ProgramOutcome;

// Runs twinchop with `args` (stdout dropped, stderr kept); a run that hangs is stopped at the time limit.
inline Outcome RunGame(const std::vector<std::string>& args, testsupport::ProgramOptions options = {}) {
  std::vector<std::string> argv = {TWINCHOP_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  return testsupport::RunProgram(argv, options);
}

}  // namespace badinput
