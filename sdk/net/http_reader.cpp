// The bounded HTTP/1.1 answer reader shared by both clients.
#include "sdk/net/http_reader.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace sdk {

namespace {

// Turns the bytes of an HTTP/1.1 answer into a status, headers and a body, wherever the connection
// happens to split them. Feed loops while the state is More and acts on part_; ParseHead chooses
// the next part from the status and the headers. An unfinished head or line waits in head_ for the
// next call, and body bytes go through TakeBody, which holds the size bound. Fail ends the reading
// for good, and Closed decides what the end of the connection means for the part being read.
constexpr std::size_t kMaxChunkLine = 1024;

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Only the list is lowered, so the token must be given in lower case: "gzip, Chunked" then holds
// "chunked".
bool HasToken(std::string_view list, std::string_view token) {
  std::string lower(list);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower.find(token) != std::string::npos;
}

}  // namespace

std::string HeaderLimitFault(std::size_t count, std::size_t bytes, const HttpLimits& limits) {
  // A count or size equal to its limit still passes.
  if (count > limits.maxHeaders)
    return "the answer has more than " + std::to_string(limits.maxHeaders) + " headers";
  if (bytes > limits.maxHeaderBytes)
    return "the answer's headers are longer than " + std::to_string(limits.maxHeaderBytes) + " bytes";
  return "";
}

HttpAnswerReader::State HttpAnswerReader::Fail(std::string why) {
  state_ = State::Failed;
  error_ = std::move(why);
  // Whatever was read so far is dropped, so a refused answer never shows a partial status or body.
  response_ = {};
  head_.clear();
  head_.shrink_to_fit();
  return state_;
}

bool HttpAnswerReader::ParseHead() {
  std::string_view head(head_);
  // Feed has cut head_ right behind "\r\n\r\n". With those four characters gone the last line has
  // no line end, so nextLine takes a missing one as the end of the head.
  head.remove_suffix(4);  // the empty line
  auto nextLine = [&head] {
    const std::size_t at = head.find("\r\n");
    const std::string_view line = head.substr(0, at);
    head.remove_prefix(at == std::string_view::npos ? head.size() : at + 2);
    return line;
  };
  const std::string_view statusLine = nextLine();
  int status = 0;
  // In "HTTP/1.1 200" the space is at index 8 and the digits at 9 to 11, so 12 characters are the
  // least. The size is tested before index 8 is read.
  if (statusLine.substr(0, 7) != "HTTP/1." || statusLine.size() < 12 || statusLine[8] != ' ') {
    Fail("the answer is not HTTP");
    return false;
  }
  const auto [end, ec] = std::from_chars(statusLine.data() + 9, statusLine.data() + 12, status);
  // from_chars stops at the first character that is no digit: "2x4" reads as 2, and the comparison
  // of end refuses it.
  if (ec != std::errc() || end != statusLine.data() + 12 || status < 100 || status > 599) {
    Fail("the answer's status line is not valid");
    return false;
  }
  response_.headers.clear();
  while (!head.empty()) {
    const std::string_view line = nextLine();
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) {
      Fail("the answer has a malformed header");
      return false;
    }
    response_.headers.emplace_back(std::string(line.substr(0, colon)),
                                   std::string(Trim(line.substr(colon + 1))));
  }
  // state_ stays More and part_ stays Head, so Feed reads the next head from the bytes that
  // follow.
  if (status < 200) {  // an interim answer (100 Continue): the real one follows
    head_.clear();
    response_.headers.clear();
    return true;
  }
  response_.status = status;
  head_.clear();
  // These answers have no body even when they name a length; waiting for one would never end.
  if (status == 204 || status == 304) {
    state_ = State::Done;
    return true;
  }
  // Tested before Content-Length, because the chunks decide where the body ends when both headers
  // are present.
  if (const auto te = response_.Header("Transfer-Encoding"); te && HasToken(*te, "chunked")) {
    part_ = Part::ChunkSize;
    return true;
  }
  if (const auto length = response_.Header("Content-Length")) {
    std::uint64_t n = 0;
    const auto [e, err] = std::from_chars(length->data(), length->data() + length->size(), n);
    // A number too big for 64 bits is reported as too long, not as unreadable. Either way the
    // answer is refused before any of its body is taken.
    if (err == std::errc::result_out_of_range || (err == std::errc() && n > limits_.maxBodyBytes)) {
      Fail("the answer is longer than " + std::to_string(limits_.maxBodyBytes) + " bytes");
      return false;
    }
    if (err != std::errc() || e != length->data() + length->size()) {
      Fail("the answer's Content-Length is not a number");
      return false;
    }
    left_ = static_cast<std::size_t>(n);
    part_ = Part::Body;
    // With nothing to come, Feed would get no further byte on which to finish.
    if (left_ == 0) state_ = State::Done;
    return true;
  }
  // With neither chunks nor a length, only the end of the connection can complete the body.
  untilClose_ = true;
  part_ = Part::Body;
  return true;
}

// Moves count bytes from the front of the caller's view to the body; count must not exceed the
// view's size. Bytes that would break the bound are refused whole, with nothing appended.
HttpAnswerReader::State HttpAnswerReader::TakeBody(std::string_view& bytes, std::size_t count) {
  if (response_.body.size() + count > limits_.maxBodyBytes)
    return Fail("the answer is longer than " + std::to_string(limits_.maxBodyBytes) + " bytes");
  response_.body.append(bytes.substr(0, count));
  bytes.remove_prefix(count);
  return state_;
}

HttpAnswerReader::State HttpAnswerReader::Feed(std::string_view bytes) {
  while (state_ == State::More && !bytes.empty()) {
    switch (part_) {
      case Part::Head: {
        const std::size_t before = head_.size();
        // Takes at most one byte beyond the limit, enough to show the fault: with a limit of 100
        // and 90 bytes held, up to 11 are taken.
        const std::size_t take =
            std::min(bytes.size(), limits_.maxHeaderBytes + 1 - std::min(before, limits_.maxHeaderBytes));
        head_.append(bytes.substr(0, take));
        // Starts three bytes before the new ones, so an empty line split between two calls is
        // still found.
        const std::size_t end = head_.find("\r\n\r\n", before >= 3 ? before - 3 : 0);
        if (end == std::string::npos) {
          // Both bounds hold while the head is still arriving: the status line is not a header.
          const std::size_t lines = static_cast<std::size_t>(std::count(head_.begin(), head_.end(), '\n'));
          if (const std::string fault = HeaderLimitFault(lines > 0 ? lines - 1 : 0, head_.size(), limits_);
              !fault.empty())
            return Fail(fault);
          bytes.remove_prefix(take);
          break;
        }
        const std::size_t headLength = end + 4;
        head_.resize(headLength);
        // Only the head's share of this piece is consumed: with 30 bytes held and a head of 50, 20
        // go and the rest is left for the body.
        bytes.remove_prefix(headLength - before);
        // Counted by line ends: the status line and the empty line are not headers.
        const std::size_t lines = static_cast<std::size_t>(std::count(head_.begin(), head_.end(), '\n'));
        if (const std::string fault = HeaderLimitFault(lines - 2, headLength, limits_); !fault.empty())
          return Fail(fault);
        if (!ParseHead()) return state_;
        break;
      }
      case Part::Body: {
        const std::size_t count = untilClose_ ? bytes.size() : std::min(left_, bytes.size());
        TakeBody(bytes, count);
        if (!untilClose_ && state_ == State::More) {
          left_ -= count;
          if (left_ == 0) state_ = State::Done;
        }
        break;
      }
      case Part::ChunkSize:
      case Part::ChunkEnd:
      case Part::Trailer: {
        // Sizes, chunk ends and trailers are all read line by line: head_ gathers the text up to
        // the line feed, over several calls if need be.
        const std::size_t at = bytes.find('\n');
        const std::size_t take = at == std::string_view::npos ? bytes.size() : at + 1;
        head_.append(bytes.substr(0, take));
        bytes.remove_prefix(take);
        // head_ is emptied after each line, so the trailer as a whole needs a count of its own.
        if (part_ == Part::Trailer) trailerBytes_ += take;
        if (head_.size() > kMaxChunkLine || trailerBytes_ > limits_.maxHeaderBytes)
          return Fail("the answer's chunked body is malformed");
        if (at == std::string_view::npos) break;
        std::string_view line(head_);
        line.remove_suffix(1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (part_ == Part::ChunkEnd) {
          if (!line.empty()) return Fail("the answer's chunked body is malformed");
          part_ = Part::ChunkSize;
        } else if (part_ == Part::Trailer) {
          if (line.empty()) state_ = State::Done;
        } else {
          // An extension after ';' is ignored: "1A;x=1" gives 1A, which is 26 bytes.
          line = Trim(line.substr(0, line.find(';')));
          std::uint64_t size = 0;
          const auto [e, err] = std::from_chars(line.data(), line.data() + line.size(), size, 16);
          // This bounds one chunk by its announced size; TakeBody bounds the sum of them.
          if (err == std::errc::result_out_of_range || (err == std::errc() && size > limits_.maxBodyBytes))
            return Fail("the answer is longer than " + std::to_string(limits_.maxBodyBytes) + " bytes");
          if (err != std::errc() || e != line.data() + line.size() || line.empty())
            return Fail("the answer's chunked body is malformed");
          left_ = static_cast<std::size_t>(size);
          part_ = size == 0 ? Part::Trailer : Part::ChunkData;
        }
        head_.clear();
        break;
      }
      case Part::ChunkData: {
        const std::size_t count = std::min(left_, bytes.size());
        TakeBody(bytes, count);
        left_ -= count;
        if (left_ == 0) part_ = Part::ChunkEnd;
        break;
      }
    }
  }
  return state_;
}

HttpAnswerReader::State HttpAnswerReader::Closed() {
  // Closing after Done or Failed changes nothing.
  if (state_ != State::More) return state_;
  if (part_ == Part::Body && untilClose_) {
    state_ = State::Done;
    return state_;
  }
  return Fail(part_ == Part::Head && head_.empty() ? "the server closed the connection without answering"
                                                   : "the answer was cut off");
}

}  // namespace sdk
