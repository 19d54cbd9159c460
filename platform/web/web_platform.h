// The browser's PlatformServices: links open in a new tab (handed to window.open as data), the vibrator is
// navigator.vibrate where the browser has it, reachability is navigator.onLine, and the data folder is the
// in-memory one the page's run uses (the stored values themselves live in localStorage).
#pragma once

#include "engine/platform/platform_services.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform::web {

class WebPlatform final : public engine::PlatformServices {
 public:
  explicit WebPlatform(std::string dataPath) : dataPath_(std::move(dataPath)) {}

  bool OpenURL(const std::string& url) override;
  bool HasVibrator() const override;
  void Vibrate(int64_t milliseconds) override;
  // Android's pattern (waits and buzzes alternate, starting with a wait); a repeating part is played
  // over again up to kLongestPattern milliseconds, since the browser's call cannot loop.
  void Vibrate(const std::vector<int64_t>& pattern, int32_t repeat) override;
  void CancelVibration() override;
  engine::Reachability InternetReachability() const override;
  std::string DataPath() const override { return dataPath_; }
  std::string TargetName() const override { return "web"; }

  static constexpr int64_t kLongestPattern = 10000;
  // The browser's pattern (buzz first) for an Android one; exposed for tests.
  static std::vector<uint32_t> BrowserPattern(const std::vector<int64_t>& pattern, int32_t repeat);

 private:
  std::string dataPath_;
};

}  // namespace platform::web
