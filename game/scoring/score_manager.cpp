// Score, combo and rage.
#include "game/scoring/score_manager.h"

#include "engine/engine.h"
#include "engine/prefs/preference_store.h"
#include "game/audio/sound_manager.h"
#include "game/core/config.h"
#include "game/core/game_data.h"
#include "game/core/saturating.h"
#include "game/level/speed_helper.h"
#include "game/run/player.h"

#include <glm/common.hpp>

#include <algorithm>
#include <string>

using BrenvoLibs::Config;

namespace {
constexpr int32_t kTopCombo = 5;
constexpr float kGaugeEase = 0.2f;  // the gauge moves a fifth of the remaining way each frame
}  // namespace

void ScoreManager::Inject(engine::Container& c) {
  soundManager = c.Resolve<SoundManager>();
}

void ScoreManager::Start() {
  if (levelText) levelText->text("LEVEL " + std::to_string(GameData::Level()));
  if (scoreText) scoreText->text("0");
}

void ScoreManager::OnStartGame() {
  score = 0;
  SetCombo(1);
  comboCounter = 0;
  comboWaitTimer = Config::ComboWaitTime;
}

bool ScoreManager::DoubleTap() const {
  return mainPlayer->IsSlicing() && secondPlayer->IsSlicing();
}

void ScoreManager::Update() {
  if (SpeedHelper::Speed() <= 0) return;
  if (!DoubleTap()) comboWaitTimer = Config::ComboWaitTime;
  UpdateCombo();
  SpeedHelper::UpdateSpeed(combo, comboCounter);
}

void ScoreManager::UpdateCombo() {
  comboWaitTimer += time().deltaTime;
  if (comboWaitTimer >= Config::ComboWaitTime) {
    if (comboCounter > 0) {
      comboCounter -= time().deltaTime * Config::ComboDecreaseStep;
      if (comboCounter <= 0) {
        comboCounter = 0;
        if (combo >= 2) {
          SetCombo(combo - 1);
          comboCounter = 1;
        }
      }
    }
  } else if (combo <= kTopCombo) {
    if (comboCounter < 1) comboCounter += time().deltaTime * Config::ComboIncreaseStep;
    if (comboCounter >= 1 && combo <= kTopCombo - 1) {
      comboCounter = 0;
      SetCombo(combo + 1);
    }
  }
  if (comboFill)
    comboFill->fillAmount(
        glm::mix(comboFill->fillAmount(), std::clamp(comboCounter, 0.0f, 1.0f), kGaugeEase));
}

void ScoreManager::EarnScore() {
  comboWaitTimer = 0;
  score = SatAdd(score, combo);
  if (scoreText) scoreText->text(std::to_string(score));
  if (scoreAnim) scoreAnim->SetTrigger("Up");
  if (soundManager) soundManager->PlayCut(combo);
}

void ScoreManager::ResetCombo() {
  SetCombo(1);
  comboCounter = 0;
}

void ScoreManager::SetCombo(int32_t v) {
  const int32_t before = combo;
  combo = v;
  if (comboImage && v >= 1 && static_cast<size_t>(v) <= comboSprites.size())
    comboImage->sprite(comboSprites[static_cast<size_t>(v) - 1]);
  if (combo >= Config::MinComboStartSpeedParticle) {
    rageMode = true;
    FireRage(true);  // at every such call, also while rage mode is already on
  } else if (rageMode) {
    rageMode = false;
    FireRage(false);
  }
  if (soundManager) {
    soundManager->ChangeSoundSpeed(v);
    if (v > before) soundManager->PlayComboUp(v);
    if (v < before) soundManager->PlayComboLost();  // a board's reset or a step of decay
  }
  if (comboAnim) comboAnim->SetTrigger("Up");
}

void ScoreManager::FireRage(bool active) {
  if (soundManager) soundManager->RageLayer(active);
  for (size_t i = 0; i < OnRageMode.size(); ++i) OnRageMode[i](active);
}

void ScoreManager::OnGameOver() {
  if (soundManager) {
    soundManager->ChangeSoundSpeed(1);
    soundManager->OnGameOver();
  }
}

void ScoreManager::OnLost() {
  rageMode = false;
  FireRage(false);
}

void ScoreManager::Awake() {
  // A save while the level is on (the app going to the background, where it may be stopped without an
  // orderly exit) keeps the score as the best; the frames' saves leave it to the level's end.
  saveHook = engine().prefs().AddBeforeSave([this] { GameData::StoreBestScore(engine().prefs(), score); },
                                            engine::PreferenceStore::HookRuns::SaveOnly);
}

void ScoreManager::OnDestroy() {
  engine().prefs().RemoveBeforeSave(saveHook);
  saveHook = 0;
  GameData::SaveBestScore(engine().prefs(), score);
}
