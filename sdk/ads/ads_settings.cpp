// Reading the test-ads settings text.
#include "sdk/ads/ads_settings.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <set>

namespace sdk::ads {

namespace {

// Shown in the error for an unknown key; keep it in step with the branches of Apply.
constexpr const char* kKnown = "fill, latency, fail_first, offline, viewer, duration, reward_order, seed";

std::optional<double> ReadNumber(std::string_view text) {
  double value = 0.0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text has to be the number, so "0.5s" is refused. from_chars also reads "inf" and
  // "nan", which the last test keeps out; the range checks in Apply rely on that, as a NaN would
  // pass them.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

template <class Int>
std::optional<Int> ReadInteger(std::string_view text) {
  Int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Refuses "2.5", where reading stops at the point, and values too large for Int. A minus sign is
  // refused here only for unsigned types, so fail_first tests for negatives itself.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Applies one item; answers the error text, empty when it was read.
std::string Apply(std::string_view key, std::string_view value, AdsSettings& s) {
  // For example "ads setting fill=2: expected a number from 0 to 1".
  auto bad = [&](const char* expected) {
    return "ads setting " + std::string(key) + "=" + std::string(value) + ": expected " + expected;
  };
  if (key == "fill") {
    const auto v = ReadNumber(value);
    if (!v || *v < 0.0 || *v > 1.0) return bad("a number from 0 to 1");
    s.fill = *v;
  } else if (key == "latency") {
    const auto v = ReadNumber(value);
    if (!v || *v < 0.0 || *v > 3600.0) return bad("seconds from 0 to 3600");
    s.latency = *v;
  } else if (key == "fail_first") {
    const auto v = ReadInteger<int>(value);
    if (!v || *v < 0) return bad("a whole number from 0");
    s.failFirst = *v;
  } else if (key == "offline") {
    if (value != "0" && value != "1") return bad("0 or 1");
    s.offline = value == "1";
  } else if (key == "viewer") {
    if (value == "watch") {
      s.viewer = Viewer::Watch;
    } else if (value == "close_early") {
      s.viewer = Viewer::CloseEarly;
    } else if (value == "fail_show") {
      s.viewer = Viewer::FailShow;
    } else {
      return bad("watch, close_early or fail_show");
    }
  } else if (key == "duration") {
    const auto v = ReadNumber(value);
    // Unlike latency, a duration of 0 is refused.
    if (!v || *v <= 0.0 || *v > 600.0) return bad("seconds above 0, at most 600");
    s.duration = *v;
  } else if (key == "reward_order") {
    if (value == "earn_first") {
      s.rewardOrder = RewardOrder::EarnFirst;
    } else if (value == "close_first") {
      s.rewardOrder = RewardOrder::CloseFirst;
    } else {
      return bad("earn_first or close_first");
    }
  } else if (key == "seed") {
    const auto v = ReadInteger<std::uint64_t>(value);
    if (!v) return bad("a whole number from 0");
    s.seed = *v;
  } else {
    return "unknown ads setting '" + std::string(key) + "' (known: " + kKnown + ")";
  }
  return "";
}

AdsSettingsResult ParseItems(std::string_view text);

}  // namespace

AdsSettingsResult ParseAdsSettings(std::string_view text) {
  AdsSettingsResult result = ParseItems(text);
  // Items are applied as they are read: "fill=0.5,latency=x" has already changed fill when latency
  // fails. Starting over from the defaults keeps half-read settings from the caller.
  if (!result.ok()) result.settings = AdsSettings{};
  return result;
}

namespace {
AdsSettingsResult ParseItems(std::string_view text) {
  AdsSettingsResult result;
  // Without this, the empty text would count as one empty item and be an error.
  if (text.empty()) return result;
  std::set<std::string, std::less<>> seen;
  std::size_t start = 0;
  // The end itself is included so that a trailing comma is caught: after "fill=1," start is 7, the
  // size of the text, and the next item is empty, which is an error.
  while (start <= text.size()) {
    const std::size_t comma = text.find(',', start);
    const std::string_view item =
        text.substr(start, comma == std::string_view::npos ? text.npos : comma - start);
    const std::size_t equals = item.find('=');
    // An empty key is refused here. An empty value, as in "fill=", passes and is refused by Apply.
    // Only the first equals sign splits, so "fill=1=2" has the value "1=2" and fails there too.
    if (item.empty() || equals == std::string_view::npos || equals == 0) {
      result.error = "ads setting '" + std::string(item) + "': expected key=value";
      return result;
    }
    const std::string_view key = item.substr(0, equals);
    // emplace answers false for a key already in the set, so a repeat is an error even with the
    // same value.
    if (!seen.emplace(key).second) {
      result.error = "ads setting '" + std::string(key) + "' is given twice";
      return result;
    }
    result.error = Apply(key, item.substr(equals + 1), result.settings);
    // Reading stops at the first bad item, so the error names just that one.
    if (!result.ok()) return result;
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return result;
}
}  // namespace

// The same words that Apply reads for `viewer`, so the text logged by Initialize can be used as a
// setting; change both together.
std::string_view ViewerName(Viewer viewer) {
  switch (viewer) {
    case Viewer::Watch:
      return "watch";
    case Viewer::CloseEarly:
      return "close_early";
    case Viewer::FailShow:
      return "fail_show";
  }
  return "?";
}

}  // namespace sdk::ads
