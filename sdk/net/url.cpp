// What both HTTP clients (threaded and browser) read the same way: URLs, headers by name, Retry-After.
#include "sdk/net/http.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <ctime>

namespace sdk {

namespace {

// Reads the small text forms of HTTP: a URL split into its parts, a header found by name and a
// Retry-After value turned into seconds. The functions keep no state and answer bad input with an
// empty optional; ParseUrl can add a line of explanation. EqualNoCase serves both the header
// lookup and the scheme test, and its casts to unsigned char keep bytes above 127 within what
// tolower accepts.
bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

std::optional<std::string> HttpResponse::Header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (EqualNoCase(key, name)) return value;
  }
  return std::nullopt;
}

std::optional<Url> ParseUrl(std::string_view text, std::string* error) {
  auto fail = [&](std::string why) -> std::optional<Url> {
    // Written on failure only; after a success the caller's string is as it was.
    if (error) *error = "bad URL '" + std::string(text) + "': " + why;
    return std::nullopt;
  };
  Url url;
  const std::size_t schemeEnd = text.find("://");
  if (schemeEnd == std::string_view::npos) return fail("it needs http:// or https://");
  const std::string_view scheme = text.substr(0, schemeEnd);
  if (EqualNoCase(scheme, "http")) {
    url.scheme = "http";
    url.port = 80;
  } else if (EqualNoCase(scheme, "https")) {
    url.scheme = "https";
    url.port = 443;
  } else {
    return fail("only http and https are supported");
  }
  std::string_view rest = text.substr(schemeEnd + 3);
  // A query may follow the host directly: "host?x=1" ends the host at '?' and gets the path
  // "/?x=1".
  const std::size_t pathStart = rest.find_first_of("/?");
  std::string_view authority = rest.substr(0, pathStart);
  url.path = pathStart == std::string_view::npos ? "/" : std::string(rest.substr(pathStart));
  if (!url.path.empty() && url.path.front() == '?') url.path.insert(0, "/");
  if (authority.find('@') != std::string_view::npos) return fail("user names in URLs are not supported");
  std::string_view hostPart = authority;
  std::string_view portPart;
  // An IPv6 literal has colons of its own, so the port is looked for only behind the ']'. The
  // brackets stay part of the host.
  if (!authority.empty() && authority.front() == '[') {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return fail("unclosed '[' in the host");
    hostPart = authority.substr(0, close + 1);
    const std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return fail("unexpected text after the host");
      portPart = after.substr(1);
      if (portPart.empty()) return fail("empty port");
    }
  } else if (const std::size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
    hostPart = authority.substr(0, colon);
    portPart = authority.substr(colon + 1);
    if (portPart.empty()) return fail("empty port");
  }
  if (hostPart.empty()) return fail("no host");
  for (char c : hostPart) {
    if (std::isspace(static_cast<unsigned char>(c))) return fail("spaces in the host");
  }
  // An empty port after a colon was refused above, so empty here means that none was given and the
  // scheme's port stays.
  if (!portPart.empty()) {
    int port = 0;
    const auto [end, ec] = std::from_chars(portPart.data(), portPart.data() + portPart.size(), port);
    if (ec != std::errc() || end != portPart.data() + portPart.size() || port < 1 || port > 65535) {
      return fail("port must be a number from 1 to 65535");
    }
    url.port = port;
  }
  url.host = std::string(hostPart);
  return url;
}

std::optional<double> ParseRetryAfter(std::string_view value, std::int64_t nowUnixMillis) {
  while (!value.empty() && std::isspace(static_cast<unsigned char>(value.front()))) value.remove_prefix(1);
  while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back()))) value.remove_suffix(1);
  if (value.empty()) return std::nullopt;
  // A date begins with the name of a weekday, so the first character tells the two forms apart.
  if (std::isdigit(static_cast<unsigned char>(value.front()))) {
    long long seconds = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), seconds);
    // On overflow from_chars still passes over all the digits, so a huge number gets by this test
    // and is answered with the cap below.
    if (end != value.data() + value.size()) return std::nullopt;
    if (ec == std::errc::result_out_of_range) return kMaxRetryAfterSeconds;
    if (ec != std::errc()) return std::nullopt;
    return std::min(static_cast<double>(seconds), kMaxRetryAfterSeconds);
  }
  // An HTTP date, e.g. "Wed, 21 Oct 2015 07:28:00 GMT".
  std::tm tm{};
  // strptime needs a closing null, which a string_view does not promise.
  const std::string text(value);
  const char* end = strptime(text.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &tm);
  if (!end || *end != '\0') return std::nullopt;
  // timegm takes the fields as UTC; mktime would apply the device's time zone.
  const std::time_t at = timegm(&tm);
  const double seconds = static_cast<double>(at) - static_cast<double>(nowUnixMillis) / 1000.0;
  // A date already past gives 0, not a negative wait.
  return std::clamp(seconds, 0.0, kMaxRetryAfterSeconds);
}

}  // namespace sdk
