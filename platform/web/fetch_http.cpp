// The browser build's HTTP client: the request goes to the browser (emscripten_fetch, an XHR underneath)
// and its answer comes back on the main thread, handed to the SDK's scheduler as a task. The browser's own
// rules apply on top: a cross-origin URL answers only with the server's CORS consent, so the page points
// the tuning fetch at its own origin. The URL and Retry-After readers and the answer's bounds are
// shared with the desktop's (sdk/net/url.cpp, sdk/net/http_reader.cpp); the browser's timeout covers the
// whole exchange, as the desktop's deadline does. On a simulated clock an answer is due at its request's
// time plus the simulated latency, and the page's loop waits for one still on its way (fetch_http.h).
#include "platform/web/fetch_http.h"

#include "sdk/dispatch/clock.h"
#include "sdk/dispatch/scheduler.h"
#include "sdk/net/http.h"
#include "sdk/net/http_reader.h"

#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <vector>

namespace sdk {

namespace {

// When each request on a simulated clock that has not been answered yet falls due (a handful at most).
std::vector<double>& AwaitedAnswers() {
  static std::vector<double> due;
  return due;
}

void Answered(double due) {
  std::vector<double>& all = AwaitedAnswers();
  if (auto it = std::find(all.begin(), all.end(), due); it != all.end()) all.erase(it);
}

// Lets an answer that arrives after its client is gone find that out instead of using a dead scheduler.
struct Link {
  Scheduler* scheduler;
  double latency;
};

// One request in flight; the browser holds it (as the fetch's userData) until the answer comes.
struct Pending {
  std::weak_ptr<Link> link;
  HttpRequest request;
  std::function<void(HttpResponse)> done;
  double started = 0;         // wall milliseconds (the timeout's reading)
  double startedOnClock = 0;  // the scheduler's seconds (a simulated answer's due time)
  double awaitedAt = -1;      // on a simulated clock: when the answer falls due (in AwaitedAnswers)
  std::string contentType;    // kept alive for the request header list
};

std::string Seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", s);
  return text;
}

void ReadHeaders(emscripten_fetch_t* fetch, HttpResponse* response) {
  const std::size_t length = emscripten_fetch_get_response_headers_length(fetch);
  if (length == 0) return;
  std::string text(length + 1, '\0');
  emscripten_fetch_get_response_headers(fetch, text.data(), text.size());
  char** pairs = emscripten_fetch_unpack_response_headers(text.c_str());
  if (!pairs) return;
  for (char** p = pairs; p[0] && p[1]; p += 2) {
    std::string value = p[1];
    while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back()))) value.pop_back();
    response->headers.emplace_back(p[0], std::move(value));
  }
  emscripten_fetch_free_unpacked_response_headers(pairs);
}

void Finished(emscripten_fetch_t* fetch) {
  // The browser hands the request back exactly once: take ownership again.
  std::unique_ptr<Pending> pending(static_cast<Pending*>(fetch->userData));
  HttpResponse response;
  if (fetch->status == 0) {
    const double took = (emscripten_get_now() - pending->started) / 1000.0;
    response.error = took >= pending->request.timeoutSeconds - 0.05
                         ? "no answer within " + Seconds(pending->request.timeoutSeconds) + " s"
                         : std::string("the browser could not make the request (network error or refused)");
  } else if (fetch->numBytes > pending->request.maxBodyBytes) {
    response.error = "the answer is longer than " + std::to_string(pending->request.maxBodyBytes) + " bytes";
  } else {
    response.status = fetch->status;
    ReadHeaders(fetch, &response);
    // The same bounds as the desktop's reader; the browser has the headers read already.
    HttpLimits limits;
    const std::string fault = HeaderLimitFault(response.headers.size(),
                                               emscripten_fetch_get_response_headers_length(fetch), limits);
    if (!fault.empty()) {
      response = {};
      response.error = fault;
    } else if (fetch->data && fetch->numBytes > 0) {
      response.body.assign(fetch->data, static_cast<std::size_t>(fetch->numBytes));
    }
  }
  emscripten_fetch_close(fetch);
  if (pending->awaitedAt >= 0) Answered(pending->awaitedAt);
  const std::shared_ptr<Link> link = pending->link.lock();
  if (!link) return;  // the SDK that asked is gone
  Scheduler& scheduler = *link->scheduler;
  const double due =
      scheduler.GetClock().IsSimulated() ? pending->startedOnClock + link->latency : scheduler.Now();
  scheduler.PostAt(due,
                   [done = std::move(pending->done), response = std::move(response)] { done(response); });
}

class FetchHttpClient final : public HttpClient {
 public:
  FetchHttpClient(Scheduler& scheduler, double latency)
      : link_(std::make_shared<Link>(Link{&scheduler, latency})) {}

  void Send(HttpRequest request, std::function<void(HttpResponse)> done) override {
    Scheduler& scheduler = *link_->scheduler;
    auto fail = [&](std::string why) {
      HttpResponse r;
      r.error = std::move(why);
      scheduler.Post([done = std::move(done), r = std::move(r)] { done(r); });
    };
    std::string urlError;
    if (!ParseUrl(request.url, &urlError)) return fail(urlError);
    if (request.method != "GET" && request.method != "POST")
      return fail("unsupported HTTP method " + request.method);

    auto pending = std::make_unique<Pending>();
    pending->link = link_;
    pending->started = emscripten_get_now();
    pending->startedOnClock = scheduler.Now();
    if (scheduler.GetClock().IsSimulated()) {
      pending->awaitedAt = pending->startedOnClock + link_->latency;
      AwaitedAnswers().push_back(pending->awaitedAt);
    }
    pending->contentType = request.contentType;
    pending->request = std::move(request);
    pending->done = std::move(done);
    const HttpRequest& r = pending->request;

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::snprintf(attr.requestMethod, sizeof attr.requestMethod, "%s", r.method.c_str());
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<unsigned long>(std::max(r.timeoutSeconds, 0.001) * 1000.0);
    attr.onsuccess = Finished;
    attr.onerror = Finished;
    const char* headers[] = {"Content-Type", pending->contentType.c_str(), nullptr};
    if (r.method == "POST") {
      attr.requestData = r.body.data();
      attr.requestDataSize = r.body.size();
      attr.requestHeaders = headers;  // read when the request is made, below
    }
    const std::string url = r.url;
    attr.userData = pending.release();  // given back to Finished
    emscripten_fetch(&attr, url.c_str());
  }

 private:
  std::shared_ptr<Link> link_;
};

}  // namespace

std::unique_ptr<HttpClient> MakeHttpClient(Scheduler& scheduler, double simulatedLatencySeconds) {
  return std::make_unique<FetchHttpClient>(scheduler, simulatedLatencySeconds);
}

// Keep in step with sdk/net/http.cpp (the desktop's copy sits beside its socket client).

}  // namespace sdk

namespace platform::web {

double EarliestAwaitedAnswer() {
  const std::vector<double>& all = sdk::AwaitedAnswers();
  return all.empty() ? std::numeric_limits<double>::infinity() : *std::min_element(all.begin(), all.end());
}

}  // namespace platform::web
