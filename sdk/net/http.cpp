// The threaded HTTP client: a real request inside a scheduler task, the answer as a later task.
#include "sdk/net/http.h"

#include "sdk/dispatch/clock.h"
#include "sdk/dispatch/scheduler.h"

#include <algorithm>
#include <httplib.h>

#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace sdk {

namespace {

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

  httplib::Client client(url->scheme + "://" + url->host + ":" + std::to_string(url->port));
  const auto timeout = std::chrono::duration<double>(std::max(request.timeoutSeconds, 0.001));
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(timeout);
  client.set_connection_timeout(micros);
  client.set_read_timeout(micros);
  client.set_write_timeout(micros);
  client.set_keep_alive(false);
  client.set_follow_location(false);
  if (url->scheme == "https") client.enable_server_certificate_verification(true);

  // The read timeout holds per read; the deadline bounds a server that answers a byte at a time.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  bool tooLong = false;
  bool tooLate = false;
  auto receive = [&](const char* data, std::size_t length) {
    if (std::chrono::steady_clock::now() > deadline) {
      tooLate = true;
      return false;
    }
    if (response.body.size() + length > request.maxBodyBytes) {
      tooLong = true;
      return false;
    }
    response.body.append(data, length);
    return true;
  };

  httplib::Result result = [&] {
    if (request.method == "GET") return client.Get(url->path, httplib::Headers{}, receive);
    return client.Post(url->path, request.body, request.contentType);
  }();

  if (tooLong) {
    response.error = "the answer is longer than " + std::to_string(request.maxBodyBytes) + " bytes";
    response.body.clear();
    return response;
  }
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%g", request.timeoutSeconds);
  if (tooLate || result.error() == httplib::Error::ConnectionTimeout) {
    response.error = std::string("no answer within ") + seconds + " s";
    response.body.clear();
    return response;
  }
  if (result.error() == httplib::Error::Read) {
    response.error = std::string("the answer was cut off or slower than ") + seconds + " s";
    response.body.clear();
    return response;
  }
  if (!result) {
    response.error = httplib::to_string(result.error());
    response.body.clear();
    return response;
  }
  response.status = result->status;
  if (request.method == "POST") response.body = result->body;
  for (const auto& [name, value] : result->headers) response.headers.emplace_back(name, value);
  return response;
}

class ThreadedHttpClient final : public HttpClient {
 public:
  ThreadedHttpClient(Scheduler& scheduler, double latency) : scheduler_(scheduler), latency_(latency) {}

  void Send(HttpRequest request, std::function<void(HttpResponse)> done) override {
    Scheduler& scheduler = scheduler_;
    const double latency = latency_;
    auto run = [&scheduler, latency, request = std::move(request), done = std::move(done)] {
      const double start = scheduler.Now();
      HttpResponse response = Perform(request);
      const double due = scheduler.GetClock().IsSimulated() ? start + latency : scheduler.Now();
      scheduler.PostAt(due, [done, response = std::move(response)] { done(response); });
    };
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

std::unique_ptr<HttpClient> MakeHttpClient(Scheduler& scheduler, double simulatedLatencySeconds) {
  return std::make_unique<ThreadedHttpClient>(scheduler, simulatedLatencySeconds);
}

}  // namespace sdk
