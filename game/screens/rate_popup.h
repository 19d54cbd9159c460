// The star-rating prompt: offered on chosen wins at most once a local day, and never again once the player
// has given five stars. A tapped star lights the stars up to it; the rate button with five stars marks the
// game rated and opens its store page, with fewer it only closes the popup, as the decline control does.
#pragma once

#include "engine/animation/animator.h"
#include "engine/scene/component.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"

#include <array>
#include <cstdint>
#include <string>

class DeviceClock;
class RunLog;
namespace engine {
class PlatformServices;
}

class RatePopup : public engine::ComponentOf<RatePopup> {
 public:
  static constexpr int kStars = 5;

  // Scene settings.
  engine::Animator* popupAnim = nullptr;                  // triggers "Open" and "Close"
  std::array<engine::Image*, kStars> rateStars{};         // left to right, index 0 to 4
  std::array<engine::Animator*, kStars> rateStarAnims{};  // one per star, state "Zoom"
  std::array<std::string, 2> starSprites;                 // 0: the lit star, 1: the unlit star
  engine::Button* rateButton = nullptr;

  // Not rated (no "Rated" key at all, whatever its value) and not shown today.
  bool CanShow() const;
  // Stamps today (saved at once), unlights every star, disables the rate button, opens.
  void Show();
  // `index` 0 to 4; another value is a programmer's error.
  void OnStarClick(int32_t index);
  // Five stars: "Rated" = 1, saved at once, then the store page; in every case the popup closes.
  void Rate();
  void OnNoClick() { Hide(); }

  void Inject(engine::Container& c) override;

 private:
  void Hide();
  std::string Today() const;

  // Injected.
  const DeviceClock* clock = nullptr;
  engine::PlatformServices* platform = nullptr;
  RunLog* runLog = nullptr;
};
