// Watching the game's data folder for the crash tests (inotify).
#include "tests/crash/folder_watch.h"

#include <algorithm>
#include <poll.h>
#include <string_view>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>

namespace crash {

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
