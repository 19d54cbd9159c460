// The controller of one level attempt: loads the stored progress when the scene is made, starts the play
// music when the player starts, turns the end of a run into the lose or win sequence, asks for the two
// rewarded videos of the end screens and acts on their rewards, and opens and closes the shops over the
// running scene. Every attempt is a fresh copy of the "Game" scene, so it lives exactly one attempt.
#pragma once

#include "engine/scene/component.h"
#include "engine/signals/signal_bus.h"
#include "game/core/signals.h"

#include <functional>
#include <string_view>

class CameraManager;
class FoodShopManager;
class KnifeShopManager;
class Player;
class PoolManager;
class RunLog;
class ScoreManager;
class SoundManager;
class UIGameplay;
namespace Brenvo {
class AdsManager;
}

enum class GameState : int32_t { Menu = 0, Game = 1, GameOver = 2 };
using OnGameStateChangeAction = std::function<void(GameState previous, GameState current)>;

class GameManager : public engine::ComponentOf<GameManager> {
 public:
  OnGameStateChangeAction OnGameStateChange;  // may be empty
  // Scene settings.
  UIGameplay* uiGameplay = nullptr;
  Player* mainPlayer = nullptr;
  Player* secondPlayer = nullptr;

  GameState CurrentGameState() const { return currentGameState; }

  // Bound to scene controls.
  void OnStartGame();
  void NextLevel();
  void Revive();
  void ClaimExtra();
  void OnShowKnifeShop(bool show);
  void OnShowFruitShop(bool show);

  void OnGameOver(const Signals::GameOver& signal);
  void OnRewarded(const Signals::RewardItem& signal);

  void Inject(engine::Container& c) override;
  void Awake() override;
  void Start() override;

 private:
  void CurrentGameState(GameState value);  // notifies OnGameStateChange; nothing calls it
  engine::Routine LoseSequence();
  engine::Routine WinSequence();

  // Injected.
  engine::SignalBus* signalBus = nullptr;
  ScoreManager* scoreManager = nullptr;
  SoundManager* soundManager = nullptr;
  Brenvo::AdsManager* adsManager = nullptr;
  CameraManager* cameraManager = nullptr;
  KnifeShopManager* knifeShopManager = nullptr;
  FoodShopManager* foodShopManager = nullptr;
  RunLog* runLog = nullptr;
  PoolManager* poolManager = nullptr;  // optional: told where the run starts

  GameState currentGameState = GameState::Menu;
  std::string_view awaitedReward;  // the video an end screen of this attempt asked for, until it pays
  bool leaving = false;            // the next attempt is loading: nothing more of this one acts
};
