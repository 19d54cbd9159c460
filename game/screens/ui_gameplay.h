// The screens over the run: the knives' tap controls while a run is on, the lose screen with its revive
// offer, the win screen (score, "BEST …", "+…" coin reward, claim-extra offer), the return to play after a
// revive, and on each win the decision whether to offer the rate popup, from day-stamped counters in the
// preference store. It starts no ad and grants no reward: the game state controller calls it.
#pragma once

#include "engine/animation/animator.h"
#include "engine/scene/component.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

class DeviceClock;
class RatePopup;
class RunLog;
class ScoreManager;
namespace Brenvo {
class AdsManager;
}

class UIGameplay : public engine::ComponentOf<UIGameplay> {
 public:
  // Scene settings.
  engine::GameObject* knifeManager = nullptr;  // carries the knives' tap controls
  engine::Animator* anim = nullptr;            // triggers "Win", "Lost", "Revive"
  engine::Text* currentScore = nullptr;        // "{0:N0}"
  engine::Text* bestScore = nullptr;           // "BEST {0:N0}"
  engine::Text* moneyEarned = nullptr;         // "+{0:N0}"
  engine::Button* butRevive = nullptr;
  engine::Button* butClaimExtra = nullptr;

  // Shows or hides the tap controls; hiding them also ends rage mode (OnLost of the score manager).
  void OnActiveTap(bool active);
  // The lose screen; the revive offer is usable exactly when a rewarded video is ready now.
  void Lost();
  // Tap controls back, then the screen's "Revive".
  void Revive();
  // The win screen, then the rating check when the rate popup may show today.
  void Win();
  // The offers' press handlers: one press disables the button until the next Lost or Win.
  void OnReviveClick();
  void OnClaimExtraClick();

  void Inject(engine::Container& c) override;

 private:
  void CheckRate();
  std::string Today() const;

  // Injected.
  ScoreManager* scoreManager = nullptr;
  Brenvo::AdsManager* adsManager = nullptr;
  RatePopup* ratePopup = nullptr;
  const DeviceClock* clock = nullptr;
  RunLog* runLog = nullptr;
};
