// Fuzz target: the remote tuning texts (a fetched document and the stored file of activated values).
// The document reader agrees with an independent reading of the JSON on what it takes and what each
// value is; what either reader takes, stored and read again, gives the same values; every value can
// be read in every view; a double's text view reads back as the same double; a refusal is one line.
#include "sdk/remote_config/config_value.h"
#include "sdk/remote_config/tuning_document.h"

#include "fuzz/fuzz_check.h"
#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

using fuzzcheck::Check;
namespace rc = sdk::remote_config;

namespace {

void CheckValues(const rc::TuningValues& values) {
  const std::string stored = rc::StoredValuesText(values);
  std::string why;
  const std::optional<rc::TuningValues> back = rc::ParseStoredValues(stored, &why);
  Check(back.has_value(), "the stored text of accepted values is refused");
  Check(*back == values, "stored and read again, the values differ");
  Check(rc::StoredValuesText(*back) == stored, "the stored text is not stable");
  for (const auto& [key, value] : values) {
    const rc::ConfigValue view(key, value, rc::Scalar(std::int64_t{1}));
    (void)view.AsInt64();
    (void)view.AsBool();
    (void)view.AsText();
    const double d = view.AsDouble();
    Check(d == d, "the double view answers NaN");
    if (const auto* x = std::get_if<double>(&value)) {
      const std::optional<double> reread = rc::ReadDouble(rc::Scalar(rc::ReadText(value)));
      Check(reread && *reread == *x, "a double's text does not read back as the same double");
    }
  }
}

// The document's rules, read straight off nlohmann's parse: a flat object of scalars, integers beyond
// the 64-bit range as doubles. Nothing when the rules refuse the text.
std::optional<rc::TuningValues> Oracle(std::string_view text) {
  const nlohmann::json doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
  rc::TuningValues values;
  for (const auto& [key, v] : doc.items()) {
    if (v.is_boolean())
      values.emplace(key, v.get<bool>());
    else if (v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
      values.emplace(key, static_cast<double>(v.get<std::uint64_t>()));
    else if (v.is_number_integer())
      values.emplace(key, v.get<std::int64_t>());
    else if (v.is_number_float())
      values.emplace(key, v.get<double>());
    else if (v.is_string())
      values.emplace(key, v.get<std::string>());
    else
      return std::nullopt;
  }
  return values;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzcheck::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  {
    std::string why;
    const std::optional<rc::TuningValues> values = rc::ParseTuningDocument(text, &why);
    const std::optional<rc::TuningValues> expected = Oracle(text);
    Check(values.has_value() == expected.has_value(),
          "the document reader takes what the rules refuse, or refuses what they take");
    Check(!values || *values == *expected, "the document reader changed a value or its kind");
  }
  for (auto reader : {&rc::ParseTuningDocument, &rc::ParseStoredValues}) {
    std::string why;
    const std::optional<rc::TuningValues> values = reader(text, &why);
    if (values) {
      CheckValues(*values);
    } else {
      Check(fuzzcheck::OneLine(why), "a refused text is explained on one line");
    }
  }
  return 0;
}
