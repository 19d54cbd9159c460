// A real HTTP server on 127.0.0.1 for the services' tests, header-only so that every test suite can
// use it: register routes before Start(); handlers run on the server's threads.
#pragma once

#include <httplib.h>

#include <stdexcept>
#include <string>
#include <thread>

namespace servicetest {

class LocalServer {
 public:
  LocalServer() = default;
  ~LocalServer() { Stop(); }
  LocalServer(const LocalServer&) = delete;
  LocalServer& operator=(const LocalServer&) = delete;

  httplib::Server& Routes() { return server_; }
  void Start() {
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("the test server cannot bind");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
  }
  void Stop() {
    if (!thread_.joinable()) return;
    server_.stop();
    thread_.join();
  }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
};

// Nothing listens on port 1: connections are refused at once.
inline std::string DeadUrl(const std::string& path) {
  return "http://127.0.0.1:1" + path;
}

}  // namespace servicetest
