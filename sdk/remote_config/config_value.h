// One tuning value as the remote tuning service answers it, readable as a 64-bit integer, a double,
// text or a truth value. A value that cannot be read in the asked view answers the key's registered
// default in that view instead and writes one warning line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace sdk::remote_config {

// A value of a tuning document or a registered default.
using Scalar = std::variant<bool, std::int64_t, double, std::string>;

enum class ValueSource {
  Static,   // neither an activated value nor a default: the views answer 0, 0.0, "" and false
  Default,  // the registered default
  Remote,   // an activated value from a fetched document
};

// A snapshot, safe to keep and to read on any thread.
class ConfigValue {
 public:
  ConfigValue(std::string key, std::optional<Scalar> remote, std::optional<Scalar> fallback);

  // Integers as they are; a double only when it is whole and within range; true/false as 1/0; text
  // only when it is a whole decimal integer ("12", "-3").
  std::int64_t AsInt64() const;
  // Numbers as doubles; true/false as 1/0; text when it is a decimal number with a point ("0.5").
  // Non-finite values (text "nan", "inf", or beyond the range of a double) are not readable.
  double AsDouble() const;
  // Text as it is; integers in decimal; doubles in their shortest exact form; "true"/"false".
  std::string AsText() const;
  // true/false; numbers other than 0 are true; text "true"/"1" and "false"/"0".
  bool AsBool() const;

  ValueSource Source() const;
  const std::string& Key() const { return key_; }

 private:
  std::string key_;
  std::optional<Scalar> remote_;
  std::optional<Scalar> fallback_;
};

// How the views read one scalar; nothing when the scalar cannot be read that way.
std::optional<std::int64_t> ReadInt64(const Scalar& value);
std::optional<double> ReadDouble(const Scalar& value);
std::string ReadText(const Scalar& value);
std::optional<bool> ReadBool(const Scalar& value);

}  // namespace sdk::remote_config
