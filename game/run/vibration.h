// Haptics: short buzzes through the device's vibrator. On devices without one it does nothing.
// The device is asked for its vibrator at first use only, so with haptics off it is never touched.
#pragma once

#include <cstdint>
#include <vector>

namespace engine {
class PlatformServices;
}

class Vibration {
 public:
  explicit Vibration(engine::PlatformServices& platform) : platform_(&platform) {}

  void Vibrate(int64_t milliseconds);
  void Vibrate(const std::vector<int64_t>& pattern, int32_t repeat);
  bool HasVibrator();
  void Cancel();
  bool looked() const { return looked_; }  // whether the device has been asked yet

 private:
  bool Ready();
  engine::PlatformServices* platform_;
  bool looked_ = false;
  bool has_ = false;
};
