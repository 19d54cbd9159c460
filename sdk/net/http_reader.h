// Reads an HTTP/1.1 answer from the bytes as they arrive, within fixed bounds: the status line and
// headers at most maxHeaderBytes and maxHeaders, the body (plain, by length or chunked) at most
// maxBodyBytes. A server that goes past a bound is refused at once, before anything more is kept.
// Both HTTP clients (threaded and browser) apply the same bounds.
#pragma once

#include "sdk/net/http.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace sdk {

struct HttpLimits {
  std::size_t maxHeaderBytes = 16 * 1024;  // status line and every header, with their line ends
  std::size_t maxHeaders = 64;
  std::size_t maxBodyBytes = 1024 * 1024;
};

// The fault of a header set that breaks the bounds (one line), or empty. For clients that receive
// headers already split, as the browser's does.
std::string HeaderLimitFault(std::size_t count, std::size_t bytes, const HttpLimits& limits);

class HttpAnswerReader {
 public:
  enum class State { More, Done, Failed };

  explicit HttpAnswerReader(HttpLimits limits) : limits_(limits) {}

  // Takes the next bytes from the connection.
  State Feed(std::string_view bytes);
  // The server closed the connection: Done when that ends an answer without a length, else Failed.
  State Closed();

  State GetState() const { return state_; }
  // Why the answer was refused, in one line.
  const std::string& Error() const { return error_; }
  // The answer once Done: status, headers and body.
  HttpResponse& Response() { return response_; }

 private:
  enum class Part { Head, Body, ChunkSize, ChunkData, ChunkEnd, Trailer };
  State Fail(std::string why);
  bool ParseHead();  // response_ from head_; false (and Failed) on a malformed head
  State TakeBody(std::string_view& bytes, std::size_t count);

  HttpLimits limits_;
  State state_ = State::More;
  Part part_ = Part::Head;
  std::string error_;
  std::string head_;  // the head, or the current chunk-size or trailer line
  std::size_t trailerBytes_ = 0;
  bool untilClose_ = false;
  std::size_t left_ = 0;  // bytes of the body or of the chunk still to come
  HttpResponse response_;
};

}  // namespace sdk
