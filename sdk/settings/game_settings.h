// The build's settings file (assets/settings.json): package identifiers of the game and of its two
// sister titles, the ad unit identifiers for both store platforms and the test-device identifiers.
// Read strictly: a missing or unknown key, or a value of the wrong form, is a one-line error.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sdk::settings {

struct AdUnitIds {
  std::string banner;
  std::string interstitial;
  std::string rewarded;
  std::string native;
};

struct GameSettings {
  std::string androidAppId;  // package identifier, e.g. "com.twinchop.game"
  std::string iosAppId;
  std::string zindleAppId;   // first sister title
  std::string pasteloAppId;  // second sister title
  AdUnitIds androidAds;
  AdUnitIds iosAds;
  std::vector<std::string> testDeviceIds;  // 32 upper-case hexadecimal digits each
};

struct GameSettingsResult {
  GameSettings settings;
  std::string error;  // "settings.json: ads.android.banner: ..." ; empty when read
  bool ok() const { return error.empty(); }
};

// `source` names the text in error lines.
GameSettingsResult ParseGameSettings(std::string_view text, std::string_view source = "settings.json");
GameSettingsResult LoadGameSettings(const std::string& path);

}  // namespace sdk::settings
