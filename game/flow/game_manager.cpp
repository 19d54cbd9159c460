// Game state controller.
#include "game/flow/game_manager.h"

#include "engine/core/log.h"
#include "engine/engine.h"
#include "game/audio/sound_manager.h"
#include "game/core/const.h"
#include "game/core/game_data.h"
#include "game/core/game_layout.h"
#include "game/core/run_log.h"
#include "game/level/pool_manager.h"
#include "game/run/camera_manager.h"
#include "game/run/player.h"
#include "game/scoring/score_manager.h"
#include "game/screens/ui_gameplay.h"
#include "game/services/ads_manager.h"
#include "game/shop/food_shop_manager.h"
#include "game/shop/knife_shop_manager.h"

namespace {
constexpr float kWinScreenDelay = 1.0f;  // seconds between the win sound and the win screen
}

void GameManager::Inject(engine::Container& c) {
  signalBus = &engine().signals();
  scoreManager = c.Resolve<ScoreManager>();
  soundManager = c.Resolve<SoundManager>();
  adsManager = c.Resolve<Brenvo::AdsManager>();
  cameraManager = c.Resolve<CameraManager>();
  knifeShopManager = c.Resolve<KnifeShopManager>();
  foodShopManager = c.Resolve<FoodShopManager>();
  runLog = c.TryResolve<RunLog>();
  poolManager = c.TryResolve<PoolManager>();
}

// Before any first frame of the scene: every other object reads the level and best score.
void GameManager::Awake() {
  GameData::LoadGame(engine().prefs());
}

void GameManager::Start() {
  signalBus->Subscribe<Signals::GameOver>([this](const Signals::GameOver& s) { OnGameOver(s); }, &scene());
  signalBus->Subscribe<Signals::RewardItem>([this](const Signals::RewardItem& s) { OnRewarded(s); },
                                            &scene());
  adsManager->ShowBanner();
  soundManager->OnMenu();
}

void GameManager::OnStartGame() {
  if (poolManager)
    poolManager->OnStartRun(cameraManager->gameObject().position().z + GameLayout::BladeFrontZ());
  scoreManager->OnStartGame();
  soundManager->OnPlay();
  if (runLog) runLog->Add(RunEventType::RunStarted);
}

void GameManager::OnGameOver(const Signals::GameOver& signal) {
  currentGameState = GameState::GameOver;  // stored directly: OnGameStateChange is not told
  uiGameplay->OnActiveTap(false);
  scoreManager->OnGameOver();
  if (runLog) runLog->Add(RunEventType::GameOver, signal.win ? 1 : 0);
  StartRoutine(signal.win ? WinSequence() : LoseSequence());
}

engine::Routine GameManager::LoseSequence() {
  uiGameplay->Lost();
  co_await engine::NextFrame();
}

engine::Routine GameManager::WinSequence() {
  soundManager->PlayWin();
  co_await engine::Wait(kWinScreenDelay);
  soundManager->OnGameOver();
  uiGameplay->Win();
  GameData::LevelUp(engine().prefs());
}

void GameManager::Revive() {
  awaitedReward = Product::Continue;
  adsManager->ShowRewardedAd(std::string(Product::Continue));
}

void GameManager::ClaimExtra() {
  awaitedReward = Product::ClaimExtra;
  adsManager->ShowRewardedAd(std::string(Product::ClaimExtra));
}

void GameManager::OnRewarded(const Signals::RewardItem& signal) {
  const bool revive = signal.Equals(Product::Continue), claim = signal.Equals(Product::ClaimExtra);
  if (!revive && !claim) return;
  // Only the screen that asked, while it is up: a revive once per video, never after leaving the attempt.
  if (leaving || !signal.Equals(awaitedReward)) {
    engine::Log::Get().Info("reward " + signal.id + " dropped: no screen of this attempt is waiting for it");
    return;
  }
  awaitedReward = {};
  if (revive) {
    uiGameplay->Revive();
    mainPlayer->Revive();
    secondPlayer->Revive();
    soundManager->OnPlay();  // the play music again, not the game-over music through the resumed run
    if (runLog) runLog->Add(RunEventType::Revive);
  } else {
    NextLevel();
  }
}

void GameManager::NextLevel() {
  if (leaving) return;  // two fingers on the end screen's controls in one frame: one next attempt
  leaving = true;
  engine().LoadScene(Const::SceneGame);
}

void GameManager::OnShowKnifeShop(bool show) {
  knifeShopManager->OnShow(show);
  cameraManager->OnStopRunCamera(show);
  if (show)
    adsManager->HideBanner();
  else
    adsManager->ShowBanner();
}

void GameManager::OnShowFruitShop(bool show) {
  foodShopManager->OnShow(show);
  cameraManager->OnStopRunCamera(show);
  if (show)
    adsManager->HideBanner();
  else
    adsManager->ShowBanner();
}

void GameManager::CurrentGameState(GameState value) {
  if (value == currentGameState) return;
  if (OnGameStateChange) OnGameStateChange(currentGameState, value);
  currentGameState = value;
}
