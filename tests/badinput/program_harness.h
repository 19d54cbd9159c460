// Runs the real twinchop program on a data folder and takes every stored file's bytes before and after,
// so that a bad-input case can say exactly what the program printed, how it ended and what it changed.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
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

struct Outcome {
  int status = -1;                    // the exit status; -1 when the program did not exit normally
  std::vector<std::string> errLines;  // what it wrote to stderr, line by line
  std::string err;

  // The stderr lines holding `fragment`.
  int Count(const std::string& fragment) const {
    int n = 0;
    for (const std::string& l : errLines) n += l.find(fragment) != std::string::npos;
    return n;
  }
};

inline std::string ShellQuote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs twinchop with `args`, stdout dropped, stderr kept in `errFile`; a run that hangs is stopped.
inline Outcome RunProgram(const std::vector<std::string>& args, const std::string& errFile) {
  std::string command = "timeout -k 5 120 " + ShellQuote(TWINCHOP_BINARY);
  for (const std::string& a : args) command += " " + ShellQuote(a);
  command += " >/dev/null 2>" + ShellQuote(errFile);
  const int raw = std::system(command.c_str());
  Outcome o;
  if (raw != -1 && WIFEXITED(raw)) o.status = WEXITSTATUS(raw);
  o.err = ReadBytes(errFile);
  std::istringstream in(o.err);
  for (std::string line; std::getline(in, line);) o.errLines.push_back(line);
  return o;
}

}  // namespace badinput
