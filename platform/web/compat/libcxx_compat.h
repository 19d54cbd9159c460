// What the web toolchain's standard library (Emscripten 3.1.6 ships libc++ 13) lacks of C++20 and the shared
// code uses: std::bit_cast, and std::from_chars / std::to_chars for floating point. The browser build
// force-includes this header first; with a newer libc++ it adds nothing.
#pragma once

#include <version>  // names the library version

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <type_traits>

namespace std {

template <class To, class From>
requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> &&
         is_trivially_copyable_v<From>) constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}

namespace twinchop_compat {

// The C library reads numbers in the "C" locale here (a browser has no other), so strtod's decimal point
// is '.' as from_chars wants. from_chars takes no leading space and no '+', and leaves `value` alone on
// failure.
template <class F>
from_chars_result ReadFloat(const char* first, const char* last, F& value, chars_format fmt) {
  if (first == last || *first == '+' || *first == ' ' || (*first >= '\t' && *first <= '\r'))
    return {first, errc::invalid_argument};
  std::string text(first, last);
  if (fmt == chars_format::hex) {
    const bool negative = text[0] == '-';
    text.insert(negative ? 1 : 0, "0x");
  } else if (text.find_first_of("xX") != std::string::npos) {
    text.resize(text.find_first_of("xX"));  // "0x1" reads as 0 then stops at the x, as from_chars does
  }
  errno = 0;
  char* end = nullptr;
  const double parsed = std::strtod(text.c_str(), &end);
  std::size_t used = static_cast<std::size_t>(end - text.c_str());
  if (fmt == chars_format::hex) used = used >= 2 ? used - 2 : 0;
  if (used == 0) return {first, errc::invalid_argument};
  const char* stop = first + used;
  if (errno == ERANGE ||
      (is_same_v<F, float> && std::isfinite(parsed) && std::fabs(parsed) > 3.4028234663852886e38))
    return {stop, errc::result_out_of_range};
  value = static_cast<F>(parsed);
  return {stop, errc{}};
}

// The shortest text that reads back to the same value, as to_chars without a format gives: the fewest
// significant digits that round-trip, written fixed or scientific, whichever is shorter (fixed on a tie).
template <class F>
to_chars_result WriteFloat(char* first, char* last, F value) {
  char buffer[400];
  int length = 0;
  if (std::isnan(value)) {
    length = std::snprintf(buffer, sizeof buffer, "%s", std::signbit(value) ? "-nan" : "nan");
  } else if (std::isinf(value)) {
    length = std::snprintf(buffer, sizeof buffer, "%s", value < 0 ? "-inf" : "inf");
  } else {
    char scientific[64];
    int digits = 1;
    for (; digits < 17; ++digits) {
      std::snprintf(scientific, sizeof scientific, "%.*e", digits - 1, static_cast<double>(value));
      if (static_cast<F>(std::strtod(scientific, nullptr)) == value) break;
    }
    const int sciLength =
        std::snprintf(scientific, sizeof scientific, "%.*e", digits - 1, static_cast<double>(value));
    const int exponent = std::atoi(std::strchr(scientific, 'e') + 1);
    const int decimals = std::max(0, digits - 1 - exponent);
    length = std::snprintf(buffer, sizeof buffer, "%.*f", decimals, static_cast<double>(value));
    if (sciLength < length) length = std::snprintf(buffer, sizeof buffer, "%s", scientific);
  }
  if (length < 0 || length > last - first) return {last, errc::value_too_large};
  std::memcpy(first, buffer, static_cast<std::size_t>(length));
  return {first + length, errc{}};
}

}  // namespace twinchop_compat

inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format fmt = chars_format::general) {
  return twinchop_compat::ReadFloat(first, last, value, fmt);
}
inline from_chars_result from_chars(const char* first, const char* last, float& value,
                                    chars_format fmt = chars_format::general) {
  return twinchop_compat::ReadFloat(first, last, value, fmt);
}
inline to_chars_result to_chars(char* first, char* last, double value) {
  return twinchop_compat::WriteFloat(first, last, value);
}
inline to_chars_result to_chars(char* first, char* last, float value) {
  return twinchop_compat::WriteFloat(first, last, value);
}

}  // namespace std

#endif
