// Fuzz target: the preference file's text (PreferenceStore::Deserialize). The store agrees with an
// independent reading of the JSON on what it takes, which values it keeps and which it skips; a document
// it takes, written back and read again, gives the same values and skips nothing; one it refuses
// leaves the values as they were and says why on one line.
#include "engine/prefs/preference_store.h"

#include "fuzz/fuzz_check.h"
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using fuzzcheck::Check;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzcheck::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // The store never touches its folder here: only the document form is read and written.
  engine::PreferenceStore store("/nonexistent/fuzz");
  store.SetInt("Money", 120);
  store.SetString("ShopKnife", "Default");
  const std::string before = store.Serialize();

  std::string error;
  std::vector<std::string> skipped;
  if (!store.Deserialize(text, &error, &skipped)) {
    Check(store.Serialize() == before, "a refused document changed the values");
    Check(fuzzcheck::OneLine(error), "a refused document is explained on one line");
    const nlohmann::json doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    Check(doc.is_discarded() || !doc.is_object() || !doc.contains("format") ||
              !doc["format"].is_number_integer() || doc["format"] != 1 || !doc.contains("values") ||
              !doc["values"].is_object(),
          "the store refused a document the rules take");
    return 0;
  }
  for (const std::string& key : skipped) Check(!store.HasKey(key), "a skipped key still has a value");
  // The file's rules: {"format": 1, "values": {...}}; texts and whole 32-bit numbers kept, the rest skipped.
  const nlohmann::json doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  Check(!doc.is_discarded() && doc.is_object() && doc.contains("format") &&
            doc["format"].is_number_integer() && doc["format"] == 1 && doc.contains("values") &&
            doc["values"].is_object(),
        "the store took a document the rules refuse");
  std::size_t kept = 0;
  for (const auto& [key, v] : doc["values"].items()) {
    // A number written with a fraction part counts when it is whole and fits (40.0 is 40).
    const double whole = v.is_number_float() ? v.get<double>() : 0.5;
    const bool isWholeFloat =
        std::isfinite(whole) && whole == std::trunc(whole) && whole >= INT32_MIN && whole <= INT32_MAX;
    const bool isInt =
        isWholeFloat ||
        (v.is_number_integer() &&
         (v.is_number_unsigned() ? v.get<std::uint64_t>() <= INT32_MAX
                                 : v.get<std::int64_t>() >= INT32_MIN && v.get<std::int64_t>() <= INT32_MAX));
    const std::int32_t number = isWholeFloat ? static_cast<std::int32_t>(whole)
                                : isInt      ? static_cast<std::int32_t>(v.get<std::int64_t>())
                                             : 0;
    if (v.is_string()) {
      Check(store.HasKey(key) && store.GetString(key, "\x01") == v.get<std::string>(),
            "a text value was not kept");
    } else if (isInt) {
      Check(store.HasKey(key) && store.GetInt(key, 0) == number && store.GetString(key, "\x01") == "\x01",
            "an integer value was not kept as one");
    } else {
      Check(!store.HasKey(key), "a wrong-typed value was kept");
      continue;
    }
    ++kept;
  }
  Check(kept + skipped.size() == doc["values"].size(), "values were neither kept nor skipped");

  const std::string once = store.Serialize();
  engine::PreferenceStore again("/nonexistent/fuzz");
  std::vector<std::string> skippedAgain;
  Check(again.Deserialize(once, &error, &skippedAgain), "the store refuses its own document");
  Check(skippedAgain.empty(), "the store's own document has wrong-typed values");
  Check(again.Serialize() == once, "written back and read again, the values differ");
  return 0;
}
