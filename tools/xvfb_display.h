// A private X display for tests and benchmarks: starts Xvfb (Mesa's software renderer then gives SDL an
// OpenGL ES 3 context) on a display number it picks itself, points DISPLAY at it, and stops it again.
// Header-only so that tests and bench programs can share it without a library of their own.
#pragma once

#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tools {

class XvfbDisplay {
 public:
  // The first Xvfb on PATH, or empty.
  static std::string FindServer() {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
      const size_t end = dirs.find(':', start);
      const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
      const std::string candidate = (dir.empty() ? "." : dir) + "/Xvfb";
      struct stat st {};
      if (::stat(candidate.c_str(), &st) == 0 && (st.st_mode & S_IXUSR)) return candidate;
      if (end == std::string::npos) break;
      start = end + 1;
    }
    return {};
  }

  XvfbDisplay() = default;
  XvfbDisplay(const XvfbDisplay&) = delete;
  XvfbDisplay& operator=(const XvfbDisplay&) = delete;
  ~XvfbDisplay() { Stop(); }

  // Starts the server with a screen of `width` x `height` and sets DISPLAY. False with `error`.
  bool Start(int width, int height, std::string* error) {
    const std::string server = FindServer();
    if (server.empty()) {
      *error = "Xvfb is not installed (Debian package xvfb)";
      return false;
    }
    int fds[2];
    if (::pipe(fds) != 0) {
      *error = "cannot make a pipe for Xvfb";
      return false;
    }
    // -displayfd: the server takes the first free display and writes its number to the pipe.
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const std::string fd = std::to_string(fds[1]);
    std::vector<std::string> args = {server, "-displayfd", fd,    "-screen", "0",
                                     screen, "-nolisten",  "tcp", "-noreset"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
      // The server goes with us even when we die without cleaning up (a crashed test).
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (::getppid() != parent) ::_exit(1);
      ::close(fds[0]);
      const int devnull = ::open("/dev/null", O_WRONLY);
      if (devnull >= 0) {
        ::dup2(devnull, 1);
        ::dup2(devnull, 2);
      }
      ::execv(server.c_str(), argv.data());
      ::_exit(127);
    }
    ::close(fds[1]);
    if (pid_ < 0) {
      ::close(fds[0]);
      pid_ = -1;
      *error = "cannot start " + server;
      return false;
    }
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    while (number.find('\n') == std::string::npos && ::poll(&p, 1, 15000) > 0) {
      char buf[16];
      const ssize_t n = ::read(fds[0], buf, sizeof buf);
      if (n <= 0) break;
      number.append(buf, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == '\r')) number.pop_back();
    if (number.empty()) {
      Stop();
      *error = "Xvfb did not start";
      return false;
    }
    display_ = ":" + number;
    ::setenv("DISPLAY", display_.c_str(), 1);
    return true;
  }

  void Stop() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
    pid_ = -1;
  }

  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace tools
