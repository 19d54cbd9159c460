// Reading and writing the tuning document and the stored file of activated values.
#include "sdk/remote_config/tuning_document.h"

#include <nlohmann/json.hpp>

#include <cstdint>

namespace sdk::remote_config {

namespace {

using Json = nlohmann::json;

const char* TypeName(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::object:
      return "an object";
    case Json::value_t::array:
      return "an array";
    case Json::value_t::string:
      return "text";
    case Json::value_t::boolean:
      return "true/false";
    default:
      return "a number";
  }
}

// A key as a log line shows it, in single quotes and escaped as in JSON, so that a key holding a line
// break stays on one line.
std::string Quoted(const std::string& key) {
  const std::string escaped = Json(key).dump(-1, ' ', false, Json::error_handler_t::replace);
  return "'" + escaped.substr(1, escaped.size() - 2) + "'";
}

std::optional<TuningValues> ReadValues(const Json& object, std::string* why) {
  if (!object.is_object()) {
    *why = std::string("the document is ") + TypeName(object) + ", not an object";
    return std::nullopt;
  }
  TuningValues values;
  for (const auto& [key, value] : object.items()) {
    if (value.is_boolean()) {
      values.emplace(key, value.get<bool>());
    } else if (value.is_number_unsigned()) {
      const auto u = value.get<std::uint64_t>();
      if (u <= static_cast<std::uint64_t>(INT64_MAX)) {
        values.emplace(key, static_cast<std::int64_t>(u));
      } else {
        values.emplace(key,
                       static_cast<double>(u));  // too large for the integer view; the double view keeps it
      }
    } else if (value.is_number_integer()) {
      values.emplace(key, value.get<std::int64_t>());
    } else if (value.is_number_float()) {
      values.emplace(key, value.get<double>());
    } else if (value.is_string()) {
      values.emplace(key, value.get<std::string>());
    } else {
      *why = "the value of " + Quoted(key) + " is " + TypeName(value) +
             "; values must be numbers, text or true/false";
      return std::nullopt;
    }
  }
  return values;
}

// Parses without letting an exception out.
std::optional<Json> Parse(std::string_view text, std::string* why) {
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const Json::exception& e) {
    *why = std::string("it is not JSON (") + e.what() + ")";
    return std::nullopt;
  }
}

}  // namespace

std::optional<TuningValues> ParseTuningDocument(std::string_view text, std::string* why) {
  const std::optional<Json> document = Parse(text, why);
  if (!document) return std::nullopt;
  return ReadValues(*document, why);
}

std::optional<TuningValues> ParseStoredValues(std::string_view text, std::string* why) {
  const std::optional<Json> file = Parse(text, why);
  if (!file) return std::nullopt;
  const auto format = file->is_object() ? file->find("format") : file->end();
  const auto values = file->is_object() ? file->find("values") : file->end();
  if (!file->is_object() || format == file->end() || values == file->end()) {
    *why = "unknown layout";
    return std::nullopt;
  }
  if (!format->is_number_integer()) {
    // Named by its type: dumping a deeply nested value would recurse once per level.
    *why = std::string("the format is ") + TypeName(*format) + ", expected " +
           std::to_string(kStoredValuesFormat);
    return std::nullopt;
  }
  if (*format != kStoredValuesFormat) {
    *why = "format " + format->dump() + ", expected " + std::to_string(kStoredValuesFormat);
    return std::nullopt;
  }
  return ReadValues(*values, why);
}

std::string StoredValuesText(const TuningValues& values) {
  Json object = Json::object();
  for (const auto& [key, value] : values) {
    std::visit([&object, &k = key](const auto& v) { object[k] = v; }, value);
  }
  // Values read from JSON are valid UTF-8; replacing bad bytes only guards values set from elsewhere.
  return Json{{"format", kStoredValuesFormat}, {"values", std::move(object)}}.dump(
             1, ' ', false, Json::error_handler_t::replace) +
         "\n";
}

}  // namespace sdk::remote_config
