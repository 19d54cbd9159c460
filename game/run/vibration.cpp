// Haptics through the platform adapter.
#include "game/run/vibration.h"

#include "engine/platform/platform_services.h"

// Asks the platform for a vibrator once and keeps the answer; the other methods go through this
// check and drop requests without a vibrator, with a non-positive duration or with an empty
// pattern.
bool Vibration::Ready() {
  if (!looked_) {
    looked_ = true;
    has_ = platform_->HasVibrator();
  }
  return has_;
}

void Vibration::Vibrate(int64_t milliseconds) {
  if (Ready() && milliseconds > 0) platform_->Vibrate(milliseconds);
}

void Vibration::Vibrate(const std::vector<int64_t>& pattern, int32_t repeat) {
  if (Ready() && !pattern.empty()) platform_->Vibrate(pattern, repeat);
}

bool Vibration::HasVibrator() {
  return Ready();
}

void Vibration::Cancel() {
  if (Ready()) platform_->CancelVibration();
}
