// Shared pieces of the SDK tests: a real HTTP server on 127.0.0.1 and a headless frame loop on the
// simulated clock (the temporary data folder is tests/support's TempDir).
#pragma once

#include "sdk/dispatch/clock.h"
#include "sdk/dispatch/main_thread_queue.h"

#include "tests/support/temp_dir.h"
#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

namespace sdk_test {

// Register routes on Routes() before Start(); handlers run on the server's threads.
class TestServer {
 public:
  TestServer() = default;
  ~TestServer();
  httplib::Server& Routes() { return server_; }
  void Start();
  void Stop();
  std::string Url(const std::string& path) const;

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
};

// A URL where nothing listens: connections are refused at once.
std::string DeadUrl(const std::string& path);

// The headless loop: before each frame the SDK threads deliver what is due, then the hand-off drains.
struct SimLoop {
  sdk::SimClock clock;
  sdk::MainThreadQueue mainThread;
  double now = 0.0;
  int frame = 0;
  double frameSeconds = 1.0 / 60.0;

  void Frame() {
    ++frame;
    now = frame * frameSeconds;
    clock.RunUntil(now);
    mainThread.Drain();
  }
  void RunFor(double seconds) {
    const int last = frame + static_cast<int>(seconds / frameSeconds + 0.5);
    while (frame < last) Frame();
  }
  // Frames until `done` holds, at most `maxSeconds` of simulated time; answers whether it held.
  bool RunUntil(const std::function<bool()>& done, double maxSeconds = 30.0) {
    const int last = frame + static_cast<int>(maxSeconds / frameSeconds);
    while (!done()) {
      if (frame >= last) return false;
      Frame();
    }
    return true;
  }
};

std::string ReadText(const std::string& path);
void WriteText(const std::string& path, const std::string& text);

}  // namespace sdk_test
