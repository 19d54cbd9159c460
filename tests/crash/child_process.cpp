// Spawning, watching and killing the game for the crash tests (POSIX spawn, inotify, SIGKILL).
#include "tests/crash/child_process.h"

#include <string_view>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace crash {

namespace {

int StatusOf(int raw) {
  if (WIFEXITED(raw)) return WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
  return -1;
}

}  // namespace

bool ChildProcess::Start(const std::vector<std::string>& args,
                         const std::vector<std::pair<std::string, std::string>>& env,
                         const std::string& outputFile, std::string* error) {
  std::vector<std::string> envText;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry(*e);
    const bool replaced = std::any_of(env.begin(), env.end(), [&entry](const auto& kv) {
      return entry.size() > kv.first.size() && entry.compare(0, kv.first.size(), kv.first) == 0 &&
             entry[kv.first.size()] == '=';
    });
    if (!replaced) envText.push_back(entry);
  }
  for (const auto& [key, value] : env) envText.push_back(key + "=" + value);
  std::vector<char*> argv;
  std::vector<char*> envp;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  for (std::string& e : envText) envp.push_back(e.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  started_ = Clock::now();
  const int err = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) {
    pid_ = -1;
    *error = "cannot start " + args[0] + ": " + std::strerror(err);
    return false;
  }
  ended_ = false;
  return true;
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && !ended_) Kill();
}

bool ChildProcess::Ended() {
  if (pid_ <= 0 || ended_) return true;
  int raw = 0;
  const pid_t r = waitpid(pid_, &raw, WNOHANG);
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
      r = waitpid(pid_, &raw, 0);
    } while (r < 0 && errno == EINTR);
    ended_ = true;
    status_ = r == pid_ ? StatusOf(raw) : -1;
  }
  return status_;
}

FolderWatch::FolderWatch(const std::string& dir, std::string name) : name_(std::move(name)) {
  fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ >= 0 && inotify_add_watch(fd_, dir.c_str(), IN_CREATE) < 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

FolderWatch::~FolderWatch() {
  if (fd_ >= 0) ::close(fd_);
}

void FolderWatch::Drain(int timeoutMs) {
  pollfd p{fd_, POLLIN, 0};
  if (::poll(&p, 1, timeoutMs) <= 0) return;
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n <= 0) return;
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      if (event->len > 0 && std::string_view(event->name).rfind(name_, 0) == 0) ++creations_;
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
}

bool FolderWatch::WaitForCreations(int count, ChildProcess& child, Clock::time_point deadline) {
  while (creations_ < count) {
    if (child.Ended() || Clock::now() >= deadline) return false;
    Drain(2);  // short, so an ended child is noticed at once
  }
  return true;
}

bool SleepWhileRunning(ChildProcess& child, Clock::time_point until) {
  for (;;) {
    if (child.Ended()) return false;
    const auto now = Clock::now();
    if (now >= until) return true;
    std::this_thread::sleep_for(std::min<Clock::duration>(until - now, std::chrono::milliseconds(1)));
  }
}

}  // namespace crash
