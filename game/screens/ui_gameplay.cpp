// Gameplay screens.
#include "game/screens/ui_gameplay.h"

#include "engine/engine.h"
#include "engine/prefs/preference_store.h"
#include "game/core/brenvo_utils.h"
#include "game/core/clock.h"
#include "game/core/config.h"
#include "game/core/const.h"
#include "game/core/game_data.h"
#include "game/core/run_log.h"
#include "game/core/saturating.h"
#include "game/scoring/score_manager.h"
#include "game/screens/rate_popup.h"
#include "game/services/ads_manager.h"
#include "game/shop/wallet.h"

#include <string>

using Brenvo::BrenvoUtils;
using BrenvoLibs::Config;

namespace {
// Drives the screens that end or resume a run. Lost, Revive and Win fire the animator's trigger
// and log the screen; Win also fills in score, best and reward, then may go on to CheckRate, which
// counts wins per day in the preferences and opens the rate popup. Inject must come first, though
// most absent parts are simply skipped.
constexpr int32_t kFirstDayThreshold = 4;  // counted wins on the first day before the offer
constexpr int32_t kLaterDayThreshold = 3;  // on every later day
}  // namespace

void UIGameplay::Inject(engine::Container& c) {
  scoreManager = c.Resolve<ScoreManager>();
  adsManager = c.Resolve<Brenvo::AdsManager>();
  ratePopup = c.Resolve<RatePopup>();
  clock = c.Resolve<DeviceClock>();
  runLog = c.TryResolve<RunLog>();
}

std::string UIGameplay::Today() const {
  if (clock) return clock->TodayYYYYMMDD();
  static const SystemDeviceClock fallback;  // a container without a clock was already reported
  return fallback.TodayYYYYMMDD();
}

void UIGameplay::OnActiveTap(bool active) {
  if (knifeManager) knifeManager->SetActive(active);
  // Switching play off also reports the run as lost; switching it on, as Revive does, only
  // re-enables the knives.
  if (!active && scoreManager) scoreManager->OnLost();
}

void UIGameplay::Lost() {
  if (anim) anim->SetTrigger("Lost");
  if (butRevive) butRevive->interactable(adsManager && adsManager->RewardAdAvailable());
  if (runLog) runLog->Add(RunEventType::Screen, 0, 0, 0, 0, "lose");
}

void UIGameplay::Revive() {
  OnActiveTap(true);
  if (anim) anim->SetTrigger("Revive");
  if (runLog) runLog->Add(RunEventType::Screen, 0, 0, 0, 0, "revive");
}

void UIGameplay::Win() {
  if (currentScore) currentScore->text(BrenvoUtils::IntToString(scoreManager ? scoreManager->Score() : 0));
  // The stored best takes this run only when the scene goes: the screen shows the record with it.
  const int32_t score = scoreManager ? scoreManager->Score() : 0;
  // A tie is no record: with a best of 20, a score of 20 shows "BEST" and 21 shows "NEW BEST".
  const bool record = score > GameData::BestScore();
  if (bestScore)
    bestScore->text((record ? "NEW BEST " : "BEST ") +
                    BrenvoUtils::IntToString(record ? score : GameData::BestScore()));
  if (moneyEarned)
    moneyEarned->text("+" + BrenvoUtils::IntToString(Wallet::LevelReward()));  // what NEXT LEVEL pays
  if (anim) anim->SetTrigger("Win");
  if (butClaimExtra) butClaimExtra->interactable(adsManager && adsManager->RewardAdAvailable());
  if (runLog) runLog->Add(RunEventType::Screen, 0, 0, 0, 0, "win");
  // CheckRate uses ratePopup unchecked, so this test protects it. Wins made while the popup may
  // not show are not counted.
  if (ratePopup && ratePopup->CanShow()) CheckRate();
}

void UIGameplay::CheckRate() {
  engine::PreferenceStore& prefs = engine().prefs();
  const std::string today = Today();
  const std::string startDay = prefs.GetString(Keys::PlayedStartDay, "");
  if (startDay.empty()) prefs.SetString(Keys::PlayedStartDay, today);  // startDay stays empty below
  const std::string playedDay = prefs.GetString(Keys::PlayedDay, "");
  // playedDay is the day of the last counted win, read before it moves on. On the first day the
  // popup comes at win 4. The next day's first win still compares with 4, but its count is 1; from
  // the second on 3 applies, so win 3 opens it.
  const int32_t threshold =
      playedDay.empty() || playedDay == startDay ? kFirstDayThreshold : kLaterDayThreshold;
  int32_t count = 1;
  if (playedDay == today) {
    // Saturating, so a huge stored count cannot wrap to a negative one.
    count = SatAdd(prefs.GetInt(Keys::WinCounterOnDay, 0), 1);
  } else {
    prefs.SetString(Keys::PlayedDay, Today());  // the clock is read again, as a day may have just turned
  }
  prefs.SetInt(Keys::WinCounterOnDay, count);
  if (count >= threshold) ratePopup->Show();
}

void UIGameplay::OnReviveClick() {
  // Off at the first press, so a second tap cannot repeat the request; the next Lost sets it
  // again.
  if (butRevive) butRevive->interactable(false);
}

void UIGameplay::OnClaimExtraClick() {
  if (butClaimExtra) butClaimExtra->interactable(false);
}
