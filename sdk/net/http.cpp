// The threaded HTTP client: a real request inside a scheduler task, the answer as a later task.
#include "sdk/net/http.h"

#include "sdk/dispatch/clock.h"
#include "sdk/dispatch/scheduler.h"
#include "sdk/net/http_reader.h"

#include <httplib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace sdk {

namespace {

using Clock = std::chrono::steady_clock;

// %g drops trailing zeros, so 10.0 reads "10" and 2.5 reads "2.5".
std::string SecondsText(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", seconds);
  return text;
}

// Truncates, so less than a whole millisecond left already counts as expired. The cap keeps the
// value within poll's int; WaitFor loops, so 90 s left becomes one poll of 60 s and another of
// about 30 s.
int MillisLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 60'000));
}

// Waits for `events` on `fd` until the deadline; false when it passed.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
  // A poll that times out or is interrupted comes back here and recomputes the time left, so
  // neither stretches the deadline.
  for (;;) {
    const int ms = MillisLeft(deadline);
    if (ms == 0) return false;
    pollfd p{fd, events, 0};
    const int n = ::poll(&p, 1, ms);
    if (n > 0) return true;
    if (n < 0 && errno != EINTR) return true;  // the next call on fd reports the error
  }
}

// Owns the connected descriptor, so that each return in PerformPlain after connecting closes it;
// -1 means none.
struct Socket {
  int fd = -1;
  ~Socket() {
    if (fd >= 0) ::close(fd);
  }
};

// Plain HTTP on our own socket, so that one deadline covers the whole exchange (connecting, sending,
// the status line, the headers and the body) and the answer is read within the reader's bounds.
HttpResponse PerformPlain(const HttpRequest& request, const Url& url) {
  HttpResponse response;
  // The floor of 1 ms keeps the deadline ahead of the present when the timeout is zero or
  // negative.
  const Clock::time_point deadline =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(
                         std::chrono::duration<double>(std::max(request.timeoutSeconds, 0.001)));
  const std::string late = "no answer within " + SecondsText(request.timeoutSeconds) + " s";
  const std::string where = url.host + ":" + std::to_string(url.port);

  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (const int err = ::getaddrinfo(url.host.c_str(), std::to_string(url.port).c_str(), &hints, &found)) {
    response.error = "cannot find " + url.host + " (" + ::gai_strerror(err) + ")";
    return response;
  }
  Socket socket;
  // Stays as the reported reason when no address gets as far as connect.
  int connectError = ECONNREFUSED;
  // Tries the addresses in the resolver's order until one connects. They share one deadline: an
  // address that never answers uses up the time and ends the request, while one that refuses
  // passes the turn to the next.
  for (addrinfo* a = found; a && socket.fd < 0; a = a->ai_next) {
    const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    // On a non-blocking socket EINPROGRESS is the normal start of a connect, not a failure.
    if (::connect(fd, a->ai_addr, a->ai_addrlen) != 0 && errno != EINPROGRESS) {
      connectError = errno;
      ::close(fd);
      continue;
    }
    if (!WaitFor(fd, POLLOUT, deadline)) {
      ::close(fd);
      ::freeaddrinfo(found);
      response.error = late;
      return response;
    }
    // Writability only tells that the connect attempt has ended; SO_ERROR tells how, with 0 for
    // connected.
    socklen_t length = sizeof connectError;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &connectError, &length) != 0 || connectError != 0) {
      ::close(fd);
      continue;
    }
    socket.fd = fd;
  }
  ::freeaddrinfo(found);
  if (socket.fd < 0) {
    response.error = "cannot connect to " + where + " (" + std::strerror(connectError) + ")";
    return response;
  }

  // The Host header names the port only when it differs from the scheme's default: port 8080 is
  // sent as host:8080, port 80 as the host alone.
  const bool defaultPort = (url.scheme == "http" && url.port == 80);
  std::string out = request.method + " " + url.path +
                    " HTTP/1.1\r\nHost: " + (defaultPort ? url.host : where) +
                    "\r\nConnection: close\r\nAccept: */*\r\n";
  if (request.method == "POST") {
    out += "Content-Type: " + request.contentType +
           "\r\nContent-Length: " + std::to_string(request.body.size()) + "\r\n\r\n" + request.body;
  } else {
    out += "\r\n";
  }
  // send may take only part of the data, so the loop resumes at the first unsent byte.
  for (std::size_t sent = 0; sent < out.size();) {
    if (!WaitFor(socket.fd, POLLOUT, deadline)) {
      response.error = late;
      return response;
    }
    // MSG_NOSIGNAL turns a connection closed by the peer into an EPIPE error here, instead of a
    // SIGPIPE that would by default end the process.
    const ssize_t n = ::send(socket.fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) {
      response.error = "cannot send to " + where + " (" + std::strerror(errno) + ")";
      return response;
    }
    sent += static_cast<std::size_t>(n);
  }

  HttpLimits limits;
  // Only the body limit comes from the request; the other limits keep their defaults.
  limits.maxBodyBytes = request.maxBodyBytes;
  HttpAnswerReader reader(limits);
  char buffer[16 * 1024];
  while (reader.GetState() == HttpAnswerReader::State::More) {
    if (!WaitFor(socket.fd, POLLIN, deadline)) {
      response.error = late;
      return response;
    }
    const ssize_t n = ::recv(socket.fd, buffer, sizeof buffer, 0);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n < 0) {
      response.error = "the answer was cut off (" + std::string(std::strerror(errno)) + ")";
      return response;
    }
    // Zero bytes means the peer closed its side. The reader is told and its state decides whether
    // that ends the answer or fails it.
    if (n == 0) {
      reader.Closed();
    } else {
      reader.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
    }
  }
  if (reader.GetState() == HttpAnswerReader::State::Failed) {
    response.error = reader.Error();
    return response;
  }
  return std::move(reader.Response());
}

// HTTPS through the library: a watchdog stops the exchange at the deadline, and the body is capped as
// it arrives. (Headers are bounded there by the library and the deadline only.)
HttpResponse PerformTls(const HttpRequest& request, const Url& url) {
  HttpResponse response;
  httplib::Client client(url.scheme + "://" + url.host + ":" + std::to_string(url.port));
  const auto timeout = std::chrono::duration<double>(std::max(request.timeoutSeconds, 0.001));
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(timeout);
  // These limits apply to single connects, reads and writes, so a slow trickle could satisfy them
  // indefinitely; the watchdog below bounds the total.
  client.set_connection_timeout(micros);
  client.set_read_timeout(micros);
  client.set_write_timeout(micros);
  client.set_keep_alive(false);
  // A redirect is handed to the caller as an ordinary response with its own status.
  client.set_follow_location(false);
  client.enable_server_certificate_verification(true);

  std::mutex mutex;
  std::condition_variable wake;
  bool finished = false;
  bool stopped = false;
  // Sleeps until the exchange finishes or the timeout passes. The predicate also covers an
  // exchange that finishes before the wait begins. It captures locals by reference, so it must be
  // joined before this function returns.
  std::thread watchdog([&] {
    std::unique_lock lock(mutex);
    if (!wake.wait_for(lock, timeout, [&] { return finished; })) {
      stopped = true;
      client.stop();
    }
  });
  bool tooLong = false;
  httplib::Request req;
  req.method = request.method;
  req.path = url.path;
  if (request.method == "POST") {
    req.body = request.body;
    req.set_header("Content-Type", request.contentType);
  }
  req.content_receiver = [&](const char* data, std::size_t length, std::uint64_t, std::uint64_t) {
    // Checked before appending, so the stored body never exceeds the cap: with a cap of 1000 and
    // 900 bytes stored, a chunk of 200 is refused whole. Returning false makes the library abort
    // the exchange.
    if (response.body.size() + length > request.maxBodyBytes) {
      tooLong = true;
      return false;
    }
    response.body.append(data, length);
    return true;
  };
  httplib::Response res;
  httplib::Error error = httplib::Error::Success;
  const bool ok = client.send(req, res, error);
  {
    std::lock_guard lock(mutex);
    // Set under the mutex, so the watchdog cannot miss the notification between testing the flag
    // and going to sleep.
    finished = true;
  }
  wake.notify_one();
  watchdog.join();

  // Tested first because refusing a chunk also makes send fail, and the general error below would
  // hide the reason. Resetting the response drops the partial body.
  if (tooLong) {
    response = {};
    response.error = "the answer is longer than " + std::to_string(request.maxBodyBytes) + " bytes";
    return response;
  }
  // A stop by the watchdog can surface as some other library error, so the flag is tested as well
  // as the error code.
  if (stopped || error == httplib::Error::ConnectionTimeout || error == httplib::Error::Read) {
    response = {};
    response.error = "no answer within " + SecondsText(request.timeoutSeconds) + " s";
    return response;
  }
  if (!ok) {
    response = {};
    response.error = httplib::to_string(error);
    return response;
  }
  response.status = res.status;
  // Repeated headers stay separate entries.
  for (const auto& [name, value] : res.headers) response.headers.emplace_back(name, value);
  return response;
}

// Bad URLs and methods come back as a response with its error set, before any connection is tried.
HttpResponse Perform(const HttpRequest& request) {
  HttpResponse response;
  std::string urlError;
  const std::optional<Url> url = ParseUrl(request.url, &urlError);
  if (!url) {
    response.error = urlError;
    return response;
  }
  if (request.method != "GET" && request.method != "POST") {
    response.error = "unsupported HTTP method " + request.method;
    return response;
  }
  return url->scheme == "https" ? PerformTls(request, *url) : PerformPlain(request, *url);
}

// Keeps only a reference to the scheduler, which must outlive the client and its queued requests.
class ThreadedHttpClient final : public HttpClient {
 public:
  ThreadedHttpClient(Scheduler& scheduler, double latency) : scheduler_(scheduler), latency_(latency) {}

  void Send(HttpRequest request, std::function<void(HttpResponse)> done) override {
    // The task captures these locals rather than the client, so a request already queued does not
    // depend on the client's lifetime.
    Scheduler& scheduler = scheduler_;
    const double latency = latency_;
    auto run = [&scheduler, latency, request = std::move(request), done = std::move(done)] {
      const double start = scheduler.Now();
      HttpResponse response = Perform(request);
      // On a simulated clock the real duration is ignored: a request started at 2.0 with a latency
      // of 0.5 is answered at 2.5, which keeps runs reproducible.
      const double due = scheduler.GetClock().IsSimulated() ? start + latency : scheduler.Now();
      // Posting the answer means done never runs inside Send, even when the exchange itself does.
      scheduler.PostAt(due, [done, response = std::move(response)] { done(response); });
    };
    // On the scheduler's own thread the exchange runs at once and blocks its other tasks until it
    // ends; elsewhere Send only queues it and returns.
    if (scheduler_.IsCurrent()) {
      run();
    } else {
      scheduler_.Post(std::move(run));
    }
  }

 private:
  Scheduler& scheduler_;
  double latency_;
};

}  // namespace

// The latency has no effect on a real clock, where answers are due as soon as the exchange ends.
std::unique_ptr<HttpClient> MakeHttpClient(Scheduler& scheduler, double simulatedLatencySeconds) {
  return std::make_unique<ThreadedHttpClient>(scheduler, simulatedLatencySeconds);
}

}  // namespace sdk
