// The HTTP client against a server that misbehaves on purpose: endless or slow headers, huge or
// endless bodies. Every exchange ends within its one deadline, within the reader's bounds, with one
// line saying why; the answer reader is also fed its cases directly.
#include "sdk/dispatch/worker.h"
#include "sdk/net/http.h"
#include "sdk/net/http_reader.h"
#include "sdk/remote_config/remote_config.h"

#include "tests/sdk/test_support.h"
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <functional>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A listening socket on 127.0.0.1 whose every connection gets `behave(fd)` on a thread of its own;
// writes fail (and the behaviour ends) once the client has gone.
class HostileServer {
 public:
  explicit HostileServer(std::function<void(int)> behave) : behave_(std::move(behave)) {
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays 0, which lets the system choose a free one; getsockname then reads back which
    // it was, for Url.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t length = sizeof addr;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &length);
    port_ = ntohs(addr.sin_port);
    ::listen(listen_, 8);
    // Started last, once the socket is listening, so a client that uses Url right after
    // construction can connect.
    acceptor_ = std::thread([this] {
      for (;;) {
        const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        // Covers both ways out: accept failing because the destructor shut the socket down, and a
        // connection that slipped in just as stopping_ was set, which is closed unserved.
        if (fd < 0 || stopping_) {
          if (fd >= 0) ::close(fd);
          return;
        }
        workers_.emplace_back([this, fd] {
          behave_(fd);
          ::close(fd);
        });
      }
    });
  }
  // The order matters. The flag goes up before the shutdown wakes accept, and the acceptor is
  // joined before workers_ is walked, because it is the thread that adds to that list. The workers
  // are joined last, so the client must be gone by then: an endless behaviour returns only when
  // its socket fails.
  ~HostileServer() {
    stopping_ = true;
    ::shutdown(listen_, SHUT_RDWR);
    acceptor_.join();
    for (std::thread& t : workers_) t.join();
    ::close(listen_);
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/tuning.json"; }

 private:
  std::function<void(int)> behave_;
  int listen_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;
  // Needs no lock: the acceptor alone adds to it, and the destructor reads it after joining the
  // acceptor.
  std::vector<std::thread> workers_;
};

// MSG_NOSIGNAL turns a write to a closed connection into an error return; without it the SIGPIPE
// signal would end the whole test program. A partial write counts as failure too.
bool Send(int fd, const std::string& text) {
  return ::send(fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
}

// Waits for the request's head, so that the client is past connecting.
void ReadRequest(int fd) {
  std::string seen;
  char buffer[4096];
  // Searches all that has come so far, because the blank line may be split between two reads.
  while (seen.find("\r\n\r\n") == std::string::npos) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return;
    seen.append(buffer, static_cast<std::size_t>(n));
  }
}

// Sends `unit` until the client goes (or `until` says stop), `pause` between sends.
void Repeat(int fd, const std::string& unit, std::chrono::milliseconds pause = {}) {
  // Normally the failing Send ends the loop; the count is a backstop against a client that never
  // stops reading.
  for (int i = 0; i < 10'000'000 && Send(fd, unit); ++i)
    if (pause.count() > 0) std::this_thread::sleep_for(pause);
}

struct Exchange {
  sdk::HttpResponse response;
  double realSeconds = 0;
};

// Makes one request and waits for its callback. The clock is simulated but the socket is real, so
// the time spent is measured separately on the steady clock. The client uses the scheduler and the
// scheduler uses the loop's clock, so they are declared in that order and destroyed in reverse.
Exchange Talk(const HostileServer& server, const std::string& method, double timeout) {
  sdk_test::SimLoop loop;
  auto scheduler = sdk::MakeWorker("http", loop.clock);
  auto client = sdk::MakeHttpClient(*scheduler, 0.1);
  sdk::HttpRequest request;
  request.method = method;
  request.url = server.Url();
  request.body = method == "POST" ? "{}" : "";
  request.timeoutSeconds = timeout;
  // 64 * 1024 = 65536, the number the body errors below must quote.
  request.maxBodyBytes = 64 * 1024;
  Exchange out;
  bool done = false;
  const auto start = std::chrono::steady_clock::now();
  client->Send(request, [&](sdk::HttpResponse r) {
    out.response = std::move(r);
    done = true;
  });
  EXPECT_TRUE(loop.RunUntil([&] { return done; }, 30.0));
  out.realSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return out;
}

TEST(HostileHttp, EveryExchangeEndsWithinItsDeadlineAndBoundsWithOneLine) {
  using namespace std::chrono_literals;
  struct Case {
    const char* what;
    std::function<void(int)> behave;
    const char* error;  // a part of the one-line error
  };
  // The status line alone, without the blank line that ends the headers: each behaviour adds its
  // own headers, or a bare line end to go straight to the body.
  const std::string ok = "HTTP/1.1 200 OK\r\n";
  const std::vector<Case> cases = {
      {"endless headers",
       [&](int fd) {
         ReadRequest(fd);
         Send(fd, ok);
         // Each line is 13 bytes, so 65 of them come to 845: the limit on the number of headers is
         // reached long before the one on their size.
         Repeat(fd, "X-More: yes\r\n");
       },
       "more than 64 headers"},
      {"one endless header",
       [&](int fd) {
         ReadRequest(fd);
         Send(fd, ok + "X-Long: ");
         // The line never ends, so there is no second header to count. Four units make 16384
         // bytes, and with the text before them the size limit is passed.
         Repeat(fd, std::string(4096, 'a'));
       },
       "headers are longer than 16384 bytes"},
      {"headers a byte at a time",
       [&](int fd) {
         ReadRequest(fd);
         // About seven bytes fit into 0.15 s. A timeout that began again with each byte would
         // never fire here, so the deadline has to cover the whole exchange.
         Repeat(fd, "X", 20ms);
       },
       "no answer within 0.15 s"},
      {"no answer at all",
       [&](int fd) {
         ReadRequest(fd);
         char b;
         // Sends nothing and swallows whatever else arrives until the client closes.
         while (::recv(fd, &b, 1, 0) > 0) {
         }
       },
       "no answer within 0.15 s"},
      {"a huge length",
       [&](int fd) {
         ReadRequest(fd);
         // No body follows: the announced length alone must be enough for the refusal, or the
         // error would be about a body cut short.
         Send(fd, ok + "Content-Length: 1000000000000\r\n\r\n");
       },
       "longer than 65536 bytes"},
      {"a length beyond 64 bits",
       [&](int fd) {
         ReadRequest(fd);
         // Too large for any 64-bit integer, and it must be reported as too long rather than wrap
         // round to a small length.
         Send(fd, ok + "Content-Length: 99999999999999999999999\r\n\r\n");
       },
       "longer than 65536 bytes"},
      {"an endless body",
       [&](int fd) {
         ReadRequest(fd);
         Send(fd, ok + "\r\n");
         // With neither a length nor chunks the body runs until the connection closes. Sixteen
         // units are exactly 65536 bytes, so the seventeenth breaks the limit.
         Repeat(fd, std::string(4096, 'x'));
       },
       "longer than 65536 bytes"},
      {"an endless chunked body",
       [&](int fd) {
         ReadRequest(fd);
         Send(fd, ok + "Transfer-Encoding: chunked\r\n\r\n");
         // Chunk sizes are hexadecimal: 1000 is 4096, the length of the text. Each chunk is well
         // formed, and it is their sum that grows too long.
         Repeat(fd, "1000\r\n" + std::string(4096, 'x') + "\r\n");
       },
       "longer than 65536 bytes"},
      {"a body a byte at a time",
       [&](int fd) {
         ReadRequest(fd);
         Send(fd, ok + "Content-Length: 100\r\n\r\n");
         // The promised 100 bytes would take about 2 s at this pace, far past the 0.15 s allowed.
         Repeat(fd, "x", 20ms);
       },
       "no answer within 0.15 s"},
      {"not HTTP",
       [&](int fd) {
         ReadRequest(fd);
         Send(fd, "SSH-2.0-hello\r\n\r\n");
       },
       "not HTTP"},
      {"closed early",
       [&](int fd) {
         ReadRequest(fd);
         // Three of the ten promised bytes, after which the behaviour returns and the server
         // closes the connection.
         Send(fd, ok + "Content-Length: 10\r\n\r\nabc");
       },
       "cut off"},
  };
  for (const Case& c : cases) {
    for (const char* method : {"GET", "POST"}) {
      SCOPED_TRACE(std::string(c.what) + " " + method);
      // A new server for each exchange. Talk has already dropped its client when this one is
      // destroyed, which lets the endless behaviours finish.
      HostileServer server(c.behave);
      const Exchange e = Talk(server, method, 0.15);
      EXPECT_FALSE(e.response.Answered());
      EXPECT_NE(e.response.error.find(c.error), std::string::npos) << e.response.error;
      // Whatever part of a body did arrive, such as the abc of the last case, is not handed on
      // with a failure.
      EXPECT_TRUE(e.response.body.empty());
      EXPECT_LT(e.realSeconds, 3.0) << "the one deadline ends the exchange";
    }
  }
}

TEST(HostileHttp, WellFormedAnswersReadTheSameWhicheverWayTheyArrive) {
  const std::string body = R"({"LevelGoal":10})";
  // The same 16-byte body framed in three ways: by length, in chunks and by the end of the
  // connection. The chunks are 6 and hexadecimal a, 6 + 10 = 16. The second answer also has an
  // interim 100 reply, a chunk extension and a trailer, none of which may leak into the result.
  const std::vector<std::string> answers = {
      "HTTP/1.1 200 OK\r\nContent-Length: 16\r\nX-A:  spaced \r\n\r\n" + body,
      "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nX-A: spaced\r\nTransfer-Encoding: chunked\r\n\r\n"
      "6;ext=1\r\n{\"Leve\r\na\r\nlGoal\":10}\r\n0\r\nX-Trailer: t\r\n\r\n",
      "HTTP/1.0 200 OK\r\nX-A: spaced\r\n\r\n" + body,  // until the connection closes
  };
  for (const std::string& answer : answers) {
    // Whole, byte by byte and in sevens, so that line ends, chunk sizes and header names get split
    // at many different places.
    for (std::size_t piece : {answer.size(), std::size_t{1}, std::size_t{7}}) {
      SCOPED_TRACE(answer + " in pieces of " + std::to_string(piece));
      sdk::HttpAnswerReader reader({});
      for (std::size_t at = 0; at < answer.size(); at += piece)
        reader.Feed(std::string_view(answer).substr(at, piece));
      // The third answer is complete only once the connection closes; for the other two the call
      // must change nothing.
      reader.Closed();
      ASSERT_EQ(reader.GetState(), sdk::HttpAnswerReader::State::Done) << reader.Error();
      EXPECT_EQ(reader.Response().status, 200);
      EXPECT_EQ(reader.Response().body, body);
      // Header names match whatever their case, and the spaces round the value are gone, though
      // the first answer sends extra ones.
      EXPECT_EQ(reader.Response().Header("x-a"), "spaced");
    }
  }
  // Over the socket too, status and headers as sent.
  HostileServer server([&](int fd) {
    ReadRequest(fd);
    Send(fd, "HTTP/1.1 429 Too Many Requests\r\nRetry-After: 120\r\nContent-Length: 0\r\n\r\n");
  });
  const Exchange e = Talk(server, "GET", 2.0);
  EXPECT_EQ(e.response.status, 429) << e.response.error;
  EXPECT_EQ(e.response.Header("Retry-After"), "120");
}

// Closing the game while the server dribbles its headers: the service's thread ends with the deadline,
// not with the server.
TEST(HostileHttp, ShutdownWaitsForTheNetworkNoLongerThanTheDeadline) {
  using namespace std::chrono_literals;
  // Declared first and so destroyed last: its dribbling thread stops when a send fails, which
  // needs the service and its connection to be gone.
  HostileServer server([](int fd) {
    ReadRequest(fd);
    Repeat(fd, "X", 20ms);
  });
  // On the real clock (as in the window) the request runs on its own while the main thread goes on.
  sdk::RealClock clock;
  sdk::MainThreadQueue mainThread;
  sdk::remote_config::RemoteConfigOptions options;
  options.url = server.Url();
  options.timeoutSeconds = 0.5;
  auto config = std::make_unique<sdk::remote_config::RemoteConfig>(
      options, sdk::MakeWorker("remote_config", clock), mainThread);
  config->Fetch(0.0);
  std::this_thread::sleep_for(100ms);  // the request is under way on the service's thread
  const auto start = std::chrono::steady_clock::now();
  // Destroying the service waits for its running request, and that wait is what is measured. Of
  // the 0.5 s deadline about 0.1 s has passed, leaving about 0.4 s, well between the two bounds
  // below.
  config.reset();
  const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(waited, 2.0) << "bounded by the deadline";
  EXPECT_GT(waited, 0.2) << "the request was still under way";
}

}  // namespace
