// Typed views of tuning values, with the fall-back to the registered default.
#include "sdk/remote_config/config_value.h"

#include "engine/core/log.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace sdk::remote_config {

namespace {

// Reads one scalar as an integer, a double, text or a truth value. The Read functions visit the
// variant with one lambda for each type it can hold, joined by Overloaded into the single callable
// that std::visit needs. The number and truth views pass their Read function to Resolve, which
// tries the remote value, then the default, then a static value, and logs a value it could not
// read. AsText does without Resolve, since ReadText has an answer for every scalar.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
// Lets Overloaded{...} take its types from the lambdas, whose types have no names to write out.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// The quotes keep the text "12" apart from the number 12 in a warning.
std::string Describe(const Scalar& value) {
  if (std::holds_alternative<std::string>(value)) return "\"" + std::get<std::string>(value) + "\"";
  return ReadText(value);
}

// Reads `remote` in a view; on failure answers the default in that view (or the static value) and
// writes one warning line naming the key, the value and what is answered instead.
template <class T, class Reader>
T Resolve(const std::string& key, const std::optional<Scalar>& remote, const std::optional<Scalar>& fallback,
          const char* view, Reader read, T staticValue) {
  // A readable remote value wins silently, whatever the default holds.
  if (remote) {
    if (std::optional<T> value = read(*remote)) return *value;
  } else if (fallback) {
    if (std::optional<T> value = read(*fallback)) return *value;
    engine::Log::Get().Warning("remote config: default of '" + key + "' (" + Describe(*fallback) +
                               ") cannot be read as " + view + "; answering " +
                               ReadText(Scalar(staticValue)));
    return staticValue;
  } else {
    // A key with neither value is not worth a warning; the static value is its normal answer.
    return staticValue;
  }
  // Reached only with an unreadable remote value. For remote "abc" and default 5 the integer view
  // answers 5, and without a readable default 0; either way one line is logged.
  std::optional<T> answer = fallback ? read(*fallback) : std::nullopt;
  const T result = answer ? *answer : staticValue;
  engine::Log::Get().Warning("remote config: value of '" + key + "' (" + Describe(*remote) +
                             ") cannot be read as " + view + "; answering " + (answer ? "the default " : "") +
                             ReadText(Scalar(result)));
  return result;
}

// from_chars is content with a readable beginning: "12px" gives 12 and stops at 'p'. Comparing the
// end refuses such text.
bool Whole(std::string_view text, const char* end) {
  return end == text.data() + text.size();
}

}  // namespace

std::optional<std::int64_t> ReadInt64(const Scalar& value) {
  // Each lambda names its return type because std::visit needs the same one from all of them.
  return std::visit(Overloaded{
                        [](bool b) -> std::optional<std::int64_t> { return b ? 1 : 0; },
                        [](std::int64_t i) -> std::optional<std::int64_t> { return i; },
                        [](double d) -> std::optional<std::int64_t> {
                          // 2^63 is exact as a double; anything from there on does not fit.
                          if (!std::isfinite(d) || d != std::trunc(d) || d < -9223372036854775808.0 ||
                              d >= 9223372036854775808.0) {
                            // Casting a double outside the 64-bit range is undefined, and a
                            // fraction such as 2.5 is refused, not cut to 2. The lower bound
                            // itself, -2^63, does fit.
                            return std::nullopt;
                          }
                          return static_cast<std::int64_t>(d);
                        },
                        [](const std::string& s) -> std::optional<std::int64_t> {
                          std::int64_t i = 0;
                          const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), i);
                          // from_chars skips no spaces and takes no plus sign, so " 12" and "+12"
                          // are refused here, as is a number beyond 64 bits.
                          if (s.empty() || ec != std::errc() || !Whole(s, end)) return std::nullopt;
                          return i;
                        },
                    },
                    value);
}

std::optional<double> ReadDouble(const Scalar& value) {
  // Integers beyond 2^53 may be rounded to a neighbouring double: 9007199254740993 reads as
  // 9007199254740992.
  return std::visit(Overloaded{
                        [](bool b) -> std::optional<double> { return b ? 1.0 : 0.0; },
                        [](std::int64_t i) -> std::optional<double> { return static_cast<double>(i); },
                        [](double d) -> std::optional<double> {
                          if (!std::isfinite(d)) return std::nullopt;
                          return d;
                        },
                        [](const std::string& s) -> std::optional<double> {
                          double d = 0.0;
                          // from_chars reads the decimal point whatever the device's locale.
                          const auto [end, ec] =
                              std::from_chars(s.data(), s.data() + s.size(), d, std::chars_format::general);
                          // from_chars accepts "nan" and "inf" as numbers, hence the test for
                          // finite values; "1e400" already fails by its error code.
                          if (s.empty() || ec != std::errc() || !Whole(s, end) || !std::isfinite(d)) {
                            return std::nullopt;
                          }
                          return d;
                        },
                    },
                    value);
}

std::string ReadText(const Scalar& value) {
  return std::visit(Overloaded{
                        [](bool b) -> std::string { return b ? "true" : "false"; },
                        [](std::int64_t i) -> std::string { return std::to_string(i); },
                        [](double d) -> std::string {
                          // The shortest exact form takes at most 24 characters, as in
                          // "-1.7976931348623157e+308". to_chars writes no closing null, so the
                          // string is built from the range.
                          char buffer[32];
                          const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, d);
                          return ec == std::errc() ? std::string(buffer, end) : std::string("nan");
                        },
                        [](const std::string& s) -> std::string { return s; },
                    },
                    value);
}

std::optional<bool> ReadBool(const Scalar& value) {
  return std::visit(Overloaded{
                        [](bool b) -> std::optional<bool> { return b; },
                        [](std::int64_t i) -> std::optional<bool> { return i != 0; },
                        [](double d) -> std::optional<bool> {
                          // NaN compares unequal to 0 and would otherwise read as true.
                          if (std::isnan(d)) return std::nullopt;
                          return d != 0.0;
                        },
                        [](const std::string& s) -> std::optional<bool> {
                          // The match is exact: "TRUE", "yes" and empty text are unreadable and
                          // lead to the default.
                          if (s == "true" || s == "1") return true;
                          if (s == "false" || s == "0") return false;
                          return std::nullopt;
                        },
                    },
                    value);
}

ConfigValue::ConfigValue(std::string key, std::optional<Scalar> remote, std::optional<Scalar> fallback)
    : key_(std::move(key)), remote_(std::move(remote)), fallback_(std::move(fallback)) {}

std::int64_t ConfigValue::AsInt64() const {
  return Resolve<std::int64_t>(key_, remote_, fallback_, "an integer", ReadInt64, 0);
}

double ConfigValue::AsDouble() const {
  return Resolve<double>(key_, remote_, fallback_, "a number", ReadDouble, 0.0);
}

std::string ConfigValue::AsText() const {
  if (remote_) return ReadText(*remote_);
  if (fallback_) return ReadText(*fallback_);
  return "";
}

bool ConfigValue::AsBool() const {
  return Resolve<bool>(key_, remote_, fallback_, "true or false", ReadBool, false);
}

// Tells which value is present, not which one a view answered: remote text "abc" read as an
// integer answers the default, yet the source stays Remote.
ValueSource ConfigValue::Source() const {
  if (remote_) return ValueSource::Remote;
  if (fallback_) return ValueSource::Default;
  return ValueSource::Static;
}

}  // namespace sdk::remote_config
