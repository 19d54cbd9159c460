// Rate popup.
#include "game/screens/rate_popup.h"

#include "engine/core/assert.h"
#include "engine/engine.h"
#include "engine/platform/platform_services.h"
#include "engine/prefs/preference_store.h"
#include "game/core/brenvo_utils.h"
#include "game/core/clock.h"
#include "game/core/const.h"
#include "game/core/run_log.h"

namespace {
// Decides whether the rating prompt may appear and runs it from opening to closing. Two stored
// preferences gate it: the rated key and the day of the last showing. While it is open, the star
// sprites themselves are the only record of the chosen rating: Show clears them, OnStarClick
// redraws them and Rate reads the last one back.
constexpr size_t kLit = 0;
constexpr size_t kUnlit = 1;
}  // namespace

void RatePopup::Inject(engine::Container& c) {
  clock = c.Resolve<DeviceClock>();
  platform = c.Resolve<engine::PlatformServices>();
  runLog = c.TryResolve<RunLog>();
}

std::string RatePopup::Today() const {
  if (clock) return clock->TodayYYYYMMDD();
  static const SystemDeviceClock fallback;  // a container without a clock was already reported
  return fallback.TodayYYYYMMDD();
}

// Show does not repeat this check, so the caller has to ask first.
bool RatePopup::CanShow() const {
  const engine::PreferenceStore& prefs = engine().prefs();
  if (prefs.HasKey(Keys::Rated)) return false;
  // Tests for a different day, not a later one, so a device date moved backwards also allows a
  // showing.
  return prefs.GetString(Keys::ShowRatePopupDay, "") != Today();
}

void RatePopup::Show() {
  engine::PreferenceStore& prefs = engine().prefs();
  prefs.SetString(Keys::ShowRatePopupDay, Today());
  prefs.Save();
  for (engine::Image* star : rateStars)
    if (star) star->sprite(starSprites[kUnlit]);
  // Stays disabled until OnStarClick, so no rating can be sent before a star is chosen.
  if (rateButton) rateButton->interactable(false);
  if (popupAnim) popupAnim->SetTrigger("Open");
  if (runLog) runLog->Add(RunEventType::Screen, 0, 0, 0, 0, "rate_popup");
}

void RatePopup::OnStarClick(int32_t index) {
  ENGINE_ASSERT(index >= 0 && index < kStars, "RatePopup::OnStarClick: the star index is 0 to 4");
  if (rateButton && !rateButton->interactable()) rateButton->interactable(true);
  // Redraws all five, so a lower tap takes stars back: index 2 after index 4 leaves 0 to 2 lit and
  // turns 3 and 4 off. Only lit stars play the zoom.
  for (int32_t i = 0; i < kStars; ++i) {
    const auto k = static_cast<size_t>(i);
    if (rateStars[k]) rateStars[k]->sprite(starSprites[i <= index ? kLit : kUnlit]);
    if (i <= index && rateStarAnims[k]) rateStarAnims[k]->Play("Zoom");
  }
}

void RatePopup::Rate() {
  // Lighting always runs from the first star, so a lit last star means five. This compares sprite
  // names, so the lit and unlit names must differ.
  if (rateStars[kStars - 1] && rateStars[kStars - 1]->sprite() == starSprites[kLit]) {
    engine::PreferenceStore& prefs = engine().prefs();
    prefs.SetInt(Keys::Rated, 1);
    prefs.Save();
    if (platform) Brenvo::BrenvoUtils::RateGame(*platform);
  }
  Hide();
}

void RatePopup::Hide() {
  if (popupAnim) popupAnim->SetTrigger("Close");
}
