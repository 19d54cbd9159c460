// Starting, watching and stopping child programs for the tests (fork and exec, pipes, SIGKILL).
#include "tests/support/program.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts child programs with fork and exec, follows them to their end and turns the wait status
// into one number. StartInto does the starting: Start hands it one file for both outputs,
// RunProgram hands it pipes and reads them until they close or time runs out. Ended, Kill, Signal
// and Wait share pid_ and ended_: once the child is reaped its status is kept, and no signal goes
// to a pid the system may have reused.
extern char** environ;

namespace testsupport {

namespace {

// An exit with 3 gives 3; an end by SIGKILL, signal 9, gives 137, the value Kill compares against.
int StatusOf(int raw) {
  if (WIFEXITED(raw)) return WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
  return -1;
}

std::vector<std::string> EnvironmentWith(const Environment& env) {
  std::vector<std::string> out;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry(*e);
    const bool replaced = std::any_of(env.begin(), env.end(), [&entry](const auto& kv) {
      // The '=' must follow the name directly: a setting for HOME drops "HOME=/root" but keeps
      // "HOMEPAGE=x". The size check keeps that index inside the entry.
      return entry.size() > kv.first.size() && entry.compare(0, kv.first.size(), kv.first) == 0 &&
             entry[kv.first.size()] == '=';
    });
    if (!replaced) out.push_back(entry);
  }
  for (const auto& [key, value] : env) out.push_back(key + "=" + value);
  return out;
}

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  // With -1 stored, a second call does nothing, and RunProgram's loop sees the stream as closed.
  fd = -1;
}

// Reads what is there without blocking; false at the end of the stream.
bool Drain(int fd, std::string& into) {
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      into.append(buffer, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // An empty pipe gives true, so the caller keeps it open; end of stream and other read errors
    // give false. This relies on the descriptor being O_NONBLOCK.
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }
}

}  // namespace

std::vector<std::string> ProgramOutcome::ErrLines() const {
  std::vector<std::string> lines;
  std::istringstream in(err);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

int ProgramOutcome::CountErr(const std::string& fragment) const {
  int n = 0;
  // The comparison adds 0 or 1, so a line holding the fragment twice counts once.
  for (const std::string& l : ErrLines()) n += l.find(fragment) != std::string::npos;
  return n;
}

std::string ProgramOutcome::Describe() const {
  std::string s = !error.empty() ? "did not start: " + error
                  : timedOut     ? std::string("killed at the time limit")
                                 : "exit status " + std::to_string(status);
  if (!out.empty()) s += "\n--- stdout\n" + out;
  if (!err.empty()) s += "\n--- stderr\n" + err;
  return s;
}

bool ChildProcess::Start(const std::vector<std::string>& args, const Environment& env,
                         const std::string& outputFile, std::string* error) {
  const int fd = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    *error = "cannot write " + outputFile + ": " + std::strerror(errno);
    return false;
  }
  ProgramOptions options;
  options.env = env;
  // Both outputs share one open file and so one write position, which keeps them from overwriting
  // each other.
  const bool started = StartInto(args, options, fd, fd, error);
  ::close(fd);
  return started;
}

bool ChildProcess::StartInto(const std::vector<std::string>& args, const ProgramOptions& options, int outFd,
                             int errFd, std::string* error) {
  if (args.empty()) {
    *error = "no program to start";
    return false;
  }
  // Everything the child needs is made before the fork: after it, the child only redirects and execs.
  std::vector<std::string> envText = EnvironmentWith(options.env);
  // These arrays point into args and envText, so neither may change before the fork.
  std::vector<char*> argv;
  std::vector<char*> envp;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  for (std::string& e : envText) envp.push_back(e.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  const int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  int report[2];  // the child writes errno here when the exec fails; closed by a successful exec
  if (devNull < 0 || ::pipe2(report, O_CLOEXEC) != 0) {
    *error = std::string("cannot prepare the child: ") + std::strerror(errno);
    if (devNull >= 0) ::close(devNull);
    return false;
  }
  const int out = outFd >= 0 ? outFd : devNull;
  const int err = errFd >= 0 ? errFd : devNull;
  rlimit limit{};
  limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(options.memoryLimitBytes);

  // Taken before the fork, so RunProgram's time limit includes the start itself.
  started_ = Clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The copies dup2 makes do not inherit O_CLOEXEC, so the three standard streams survive the
    // exec while the originals close.
    if (::dup2(devNull, STDIN_FILENO) < 0 || ::dup2(out, STDOUT_FILENO) < 0 ||
        ::dup2(err, STDERR_FILENO) < 0 ||
        (options.memoryLimitBytes > 0 && ::setrlimit(RLIMIT_AS, &limit) != 0)) {
      // Saved first, because the write may change errno.
      const int e = errno;
      (void)!::write(report[1], &e, sizeof e);
      ::_exit(127);
    }
    ::execve(argv[0], argv.data(), envp.data());
    const int e = errno;
    (void)!::write(report[1], &e, sizeof e);
    ::_exit(127);
  }
  ::close(devNull);
  ::close(report[1]);
  if (pid < 0) {
    *error = std::string("cannot fork: ") + std::strerror(errno);
    ::close(report[0]);
    return false;
  }
  pid_ = pid;
  ended_ = false;
  int childErrno = 0;
  ssize_t n;
  // Blocks until the exec succeeds, which closes the pipe and gives 0 bytes, or the child reports
  // its errno. The parent's own write end had to be closed above, or the end would not be seen.
  do {
    n = ::read(report[0], &childErrno, sizeof childErrno);
  } while (n < 0 && errno == EINTR);
  ::close(report[0]);
  if (n > 0) {
    // The failed child is still a process to reap; resetting pid_ afterwards makes the object read
    // as never started.
    Wait();
    pid_ = -1;
    *error = "cannot start " + args[0] + ": " + std::strerror(childErrno);
    return false;
  }
  return true;
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && !ended_) Kill();
}

bool ChildProcess::Ended() {
  if (pid_ <= 0 || ended_) return true;
  int raw = 0;
  const pid_t r = ::waitpid(pid_, &raw, WNOHANG);
  // With WNOHANG, waitpid returns 0 while the child runs, leaving ended_ false.
  if (r == pid_) {
    ended_ = true;
    status_ = StatusOf(raw);
  }
  return ended_;
}

bool ChildProcess::Kill() {
  if (Ended()) return false;
  ::kill(pid_, SIGKILL);
  Wait();
  // It may have ended on its own between the check and the signal.
  return status_ == 128 + SIGKILL;
}

bool ChildProcess::Signal(int sig) {
  if (Ended()) return false;
  return ::kill(pid_, sig) == 0;
}

int ChildProcess::Wait() {
  if (pid_ <= 0) return -1;
  if (!ended_) {
    int raw = 0;
    pid_t r;
    do {
      r = ::waitpid(pid_, &raw, 0);
    } while (r < 0 && errno == EINTR);
    // Set even if waitpid fails, so later calls return the stored -1 instead of waiting again.
    ended_ = true;
    status_ = r == pid_ ? StatusOf(raw) : -1;
  }
  return status_;
}

ProgramOutcome RunProgram(const std::vector<std::string>& args, const ProgramOptions& options) {
  ProgramOutcome o;
  // Starting at -1 lets the failure path close all four, whichever pipes were made.
  int outPipe[2] = {-1, -1};
  int errPipe[2] = {-1, -1};
  if (::pipe2(outPipe, O_CLOEXEC | O_NONBLOCK) != 0 ||
      (!options.mergeOutput && ::pipe2(errPipe, O_CLOEXEC | O_NONBLOCK) != 0)) {
    o.error = std::string("cannot make a pipe: ") + std::strerror(errno);
    for (int* fd : {&outPipe[0], &outPipe[1], &errPipe[0], &errPipe[1]}) CloseFd(*fd);
    return o;
  }
  ChildProcess child;
  const bool started =
      child.StartInto(args, options, outPipe[1], options.mergeOutput ? outPipe[1] : errPipe[1], &o.error);
  // The parent must drop its write ends, or the streams would stay open after the child has gone.
  CloseFd(outPipe[1]);
  CloseFd(errPipe[1]);
  if (!started) {
    CloseFd(outPipe[0]);
    CloseFd(errPipe[0]);
    return o;
  }
  const auto deadline = child.started() + std::chrono::duration_cast<Clock::duration>(
                                              std::chrono::duration<double>(options.timeoutSeconds));
  // Reads both streams as they come (a full pipe would stall the child) until both are closed. A child
  // past its time is killed; a stream that something it started still holds is given up soon after.
  bool killed = false;
  while (outPipe[0] >= 0 || errPipe[0] >= 0) {
    const auto now = Clock::now();
    if (now >= deadline && !killed) {
      killed = true;
      // Kill answers false for a child that had already ended, so one that merely left a stream
      // held open is not reported as timed out.
      o.timedOut = child.Kill();
    }
    if (killed && now >= deadline + std::chrono::seconds(5)) break;
    pollfd fds[2];
    nfds_t n = 0;
    for (int fd : {outPipe[0], errPipe[0]})
      if (fd >= 0) fds[n++] = {fd, POLLIN, 0};
    // The wait is at most a second and at least 1 ms: 250 ms left waits 250, 120 s left waits
    // 1000, and a fraction of a millisecond waits 1 instead of spinning.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
    ::poll(fds, n, killed ? 100 : static_cast<int>(std::clamp<long long>(left, 1, 1000)));
    if (outPipe[0] >= 0 && !Drain(outPipe[0], o.out)) CloseFd(outPipe[0]);
    if (errPipe[0] >= 0 && !Drain(errPipe[0], o.err)) CloseFd(errPipe[0]);
  }
  CloseFd(outPipe[0]);
  CloseFd(errPipe[0]);
  o.status = child.Wait();
  return o;
}

}  // namespace testsupport
