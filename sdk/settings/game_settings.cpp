// Reading and checking the settings file.
#include "sdk/settings/game_settings.h"

#include "sdk/storage/atomic_file.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <initializer_list>
#include <stdexcept>

namespace sdk::settings {

namespace {

using Json = nlohmann::json;

// Thrown inside this file only, with the dotted path of the bad value.
struct Bad : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// An empty path stands for the top level: "" and "ads" give "ads", while "ads" and "android" give
// "ads.android".
std::string Join(const std::string& path, const std::string& key) {
  return path.empty() ? key : path + "." + key;
}

// The object at `path` must hold exactly `keys`.
const Json& Object(const Json& value, const std::string& path, std::initializer_list<const char*> keys) {
  if (!value.is_object()) throw Bad((path.empty() ? std::string("the file") : path) + ": expected an object");
  for (const char* key : keys) {
    if (!value.contains(key)) throw Bad(Join(path, key) + ": missing");
  }
  for (const auto& [key, unused] : value.items()) {
    bool known = false;
    for (const char* k : keys) known = known || key == k;
    if (!known) throw Bad(Join(path, key) + ": unknown key");
  }
  return value;
}

// Works byte by byte, so a tab or a space anywhere in the text is refused, also at its ends.
std::string Text(const Json& value, const std::string& path) {
  if (!value.is_string() || value.get<std::string>().empty()) throw Bad(path + ": expected non-empty text");
  const std::string text = value.get<std::string>();
  for (char c : text) {
    // The cast matters: passing a negative char to the <cctype> functions is undefined.
    if (!std::isgraph(static_cast<unsigned char>(c)))
      throw Bad(path + ": spaces and control characters are not allowed");
  }
  return text;
}

// Dot-separated segments of letters, digits and _, each starting with a letter; at least two.
std::string PackageId(const Json& value, const std::string& path) {
  const std::string id = Text(value, path);
  // `segments` counts segments begun, and `atStart` is true while the next character must open
  // one. "com.example.game" ends with 3 and false. "com..game" fails at its second dot.
  int segments = 0;
  bool atStart = true;
  for (char c : id) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '.') {
      if (atStart) throw Bad(path + ": '" + id + "' is not a package identifier (like com.example.game)");
      atStart = true;
    } else if (atStart) {
      if (!std::isalpha(u))
        throw Bad(path + ": '" + id + "' is not a package identifier (like com.example.game)");
      atStart = false;
      ++segments;
    } else if (!std::isalnum(u) && c != '_') {
      throw Bad(path + ": '" + id + "' is not a package identifier (like com.example.game)");
    }
  }
  // `atStart` is still true after a trailing dot, as in "com.", and a single name such as "game"
  // has only one segment.
  if (atStart || segments < 2)
    throw Bad(path + ": '" + id + "' is not a package identifier (like com.example.game)");
  return id;
}

AdUnitIds AdUnits(const Json& value, const std::string& path) {
  const Json& o = Object(value, path, {"banner", "interstitial", "rewarded", "native"});
  // The order follows the members of AdUnitIds, which is filled by position: all four are strings,
  // so a swap would compile unnoticed.
  return {Text(o["banner"], path + ".banner"), Text(o["interstitial"], path + ".interstitial"),
          Text(o["rewarded"], path + ".rewarded"), Text(o["native"], path + ".native")};
}

std::vector<std::string> DeviceIds(const Json& value, const std::string& path) {
  if (!value.is_array() || value.empty()) throw Bad(path + ": expected a non-empty list");
  std::vector<std::string> ids;
  for (std::size_t i = 0; i < value.size(); ++i) {
    // Names the element in errors, counted from zero, e.g. "test_device_ids[0]".
    const std::string at = path + "[" + std::to_string(i) + "]";
    const std::string id = Text(value[i], at);
    bool hex = id.size() == 32;
    // Digits and A to F only; a single lower-case letter makes the whole identifier fail.
    for (char c : id) hex = hex && (std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F'));
    if (!hex) throw Bad(at + ": '" + id + "' is not 32 upper-case hexadecimal digits");
    ids.push_back(id);
  }
  return ids;
}

}  // namespace

// The helpers throw at the first bad value and the handlers here turn that into one error line, so
// a caller sees one problem per run. `root` refers into `file`, which therefore has to outlive all
// the reads below.
GameSettingsResult ParseGameSettings(std::string_view text, std::string_view source) {
  GameSettingsResult result;
  try {
    const Json file = Json::parse(text);
    const Json& root =
        Object(file, "", {"android_app_id", "ios_app_id", "sister_titles", "ads", "test_device_ids"});
    GameSettings& s = result.settings;
    s.androidAppId = PackageId(root["android_app_id"], "android_app_id");
    s.iosAppId = PackageId(root["ios_app_id"], "ios_app_id");
    const Json& sisters = Object(root["sister_titles"], "sister_titles", {"zindle", "pastelo"});
    s.zindleAppId = PackageId(sisters["zindle"], "sister_titles.zindle");
    s.pasteloAppId = PackageId(sisters["pastelo"], "sister_titles.pastelo");
    const Json& ads = Object(root["ads"], "ads", {"android", "ios"});
    s.androidAds = AdUnits(ads["android"], "ads.android");
    s.iosAds = AdUnits(ads["ios"], "ads.ios");
    s.testDeviceIds = DeviceIds(root["test_device_ids"], "test_device_ids");
  } catch (const Json::exception& e) {
    // Drops the fields already filled before the throw, so a failed result never carries half of
    // the settings.
    result = {};
    result.error = std::string(source) + ": not valid JSON (" + e.what() + ")";
  } catch (const Bad& e) {
    result = {};
    result.error = std::string(source) + ": " + e.what();
  }
  return result;
}

GameSettingsResult LoadGameSettings(const std::string& path) {
  std::string error;
  const std::optional<std::string> text = ReadWholeFile(path, &error);
  if (!text) {
    GameSettingsResult result;
    // ReadWholeFile leaves the error empty for a missing file, but here that is a failure and
    // needs a text, since ok() only tests for an empty error.
    result.error = error.empty() ? path + ": no such file" : error;
    return result;
  }
  return ParseGameSettings(*text, path);
}

}  // namespace sdk::settings
