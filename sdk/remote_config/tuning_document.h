// The two texts the remote tuning service reads: the document a server answers (a flat JSON object of
// numbers, texts and true/false) and the file of activated values it keeps in the data folder
// ({"format":1,"values":{...}}). Pure functions of the text: no files, no log.
#pragma once

#include "sdk/remote_config/config_value.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace sdk::remote_config {

using TuningValues = std::map<std::string, Scalar, std::less<>>;

inline constexpr int kStoredValuesFormat = 1;

// The values of a fetched document; nothing, and `why` in one line, when it is not JSON, not an
// object, or holds a value that is not a number, a text or true/false. Integers beyond the 64-bit
// range are kept as doubles; numbers beyond the range of a double make the document unreadable.
std::optional<TuningValues> ParseTuningDocument(std::string_view text, std::string* why);

// The stored file's values, on the same rules; `why` also names a wrong layout or format.
std::optional<TuningValues> ParseStoredValues(std::string_view text, std::string* why);
// The stored file's text for `values`; ParseStoredValues reads the same values back.
std::string StoredValuesText(const TuningValues& values);

}  // namespace sdk::remote_config
