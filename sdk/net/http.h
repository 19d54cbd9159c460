// HTTP for the SDK stand-ins, asynchronous in shape so that a browser backend can implement it with
// fetch callbacks. The threaded client does the real request inside a task of the SDK's scheduler
// and delivers the answer as a later task; on a simulated clock the answer falls due at the time of
// the request plus a fixed simulated latency, whatever the request really took.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sdk {

class Scheduler;

struct HttpRequest {
  std::string method = "GET";  // "GET" or "POST"
  std::string url;             // http:// or https://
  std::string body;            // POST only
  std::string contentType = "application/json";
  double timeoutSeconds = 5.0;             // the whole exchange: connecting, sending, headers and body
  std::size_t maxBodyBytes = 1024 * 1024;  // a longer answer is refused as an error (headers: HttpLimits)
};

struct HttpResponse {
  int status = 0;     // 0 when no answer came (error says why)
  std::string error;  // transport failure in one line; empty when the server answered
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;

  bool Answered() const { return status != 0; }
  bool Accepted() const { return status >= 200 && status < 300; }
  // The first header of that name, compared without regard to case.
  std::optional<std::string> Header(std::string_view name) const;
};

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  // Starts the request; `done` runs exactly once, as a task of the client's scheduler (also when the
  // request could not be made). Call it from any thread; from a task the request starts at once.
  virtual void Send(HttpRequest request, std::function<void(HttpResponse)> done) = 0;
};

// `simulatedLatencySeconds` applies on a simulated clock only.
std::unique_ptr<HttpClient> MakeHttpClient(Scheduler& scheduler, double simulatedLatencySeconds);

struct Url {
  std::string scheme;  // "http" or "https"
  std::string host;
  int port = 0;
  std::string path;  // with the query; "/" when the URL has none
};
// Accepts http and https URLs with a host; `error` (if given) says in one line what is wrong.
std::optional<Url> ParseUrl(std::string_view text, std::string* error = nullptr);

// The seconds of a Retry-After value (delta seconds or an HTTP date), given the wall time of the
// answer in milliseconds since 1970, at most kMaxRetryAfterSeconds; nothing when it cannot be read.
// The cap keeps the throttle's end inside 64-bit milliseconds and a server from shutting the game
// out of its tuning for longer than a day.
inline constexpr double kMaxRetryAfterSeconds = 24 * 3600.0;
std::optional<double> ParseRetryAfter(std::string_view value, std::int64_t nowUnixMillis);

}  // namespace sdk
