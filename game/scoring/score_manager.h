// Score, combo (1 to 5) with its gauge, and rage mode, shown on the heads-up display. Every cut piece
// scores the combo; the combo grows while both knives are down and cutting, and decays otherwise.
#pragma once

#include "engine/animation/animator.h"
#include "engine/scene/component.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class Player;
class SoundManager;

using OnRageModeAction = std::function<void(bool active)>;

class ScoreManager : public engine::ComponentOf<ScoreManager> {
 public:
  std::vector<OnRageModeAction> OnRageMode;  // told, in order of subscription, when rage mode switches

  // Scene settings.
  Player* mainPlayer = nullptr;
  Player* secondPlayer = nullptr;
  engine::Text* levelText = nullptr;
  engine::Text* scoreText = nullptr;
  engine::Image* comboImage = nullptr;
  engine::Image* comboFill = nullptr;
  std::vector<std::string> comboSprites;  // sprite k-1 stands for combo k
  engine::Animator* scoreAnim = nullptr;  // trigger "Up" at each score
  engine::Animator* comboAnim = nullptr;  // trigger "Up" at each combo change

  bool Rage() const { return rageMode; }
  int32_t Score() const { return score; }
  int32_t Combo() const { return combo; }
  float ComboCounter() const { return comboCounter; }

  void OnStartGame();
  void EarnScore();
  void ResetCombo();
  void OnGameOver();
  void OnLost();
  bool DoubleTap() const;

  void Inject(engine::Container& c) override;
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void SetCombo(int32_t v);
  void UpdateCombo();
  void FireRage(bool active);

  SoundManager* soundManager = nullptr;
  int32_t score = 0;
  float comboCounter = 0;
  int32_t combo = 1;
  float comboWaitTimer = 0;
  bool rageMode = false;
  int saveHook = 0;  // the store's hook that offers the score as the best at a save (the background)
};
