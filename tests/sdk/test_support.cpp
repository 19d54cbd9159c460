// Shared pieces of the SDK tests.
#include "tests/sdk/test_support.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace sdk_test {

// Runs an HTTP server on a thread of its own, at a loopback port picked when Start binds, and
// reads and writes whole files as bytes. Start must come before Url, which puts that port in the
// address.
TestServer::~TestServer() {
  Stop();
}

void TestServer::Start() {
  port_ = server_.bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("the test server cannot bind");
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  while (!server_.is_running()) std::this_thread::yield();
}

void TestServer::Stop() {
  // The thread is not joinable before Start or after an earlier Stop, so the destructor can call
  // this in either state.
  if (!thread_.joinable()) return;
  server_.stop();
  thread_.join();
}

std::string TestServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::string DeadUrl(const std::string& path) {
  return "http://127.0.0.1:1" + path;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

}  // namespace sdk_test
