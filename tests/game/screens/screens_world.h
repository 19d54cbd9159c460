// Test support for the screens: an engine with the player's store in a folder of the test's, a recording
// platform, a day the test sets, the sound player and the program's one mixer ("MusicVolume",
// "SoundsVolume"), and the real Game scene with every screen built over it as the scene builder builds
// them: gameplay screens (knife input = "TouchControls"), settings, rate popup, developer panel with a
// wallet, frame-time overlay and touch test panel. With `ads` the real ad service runs on a simulated
// clock (test ads, always filled); without, the facade has no ad service and no video is ever ready.
#pragma once

#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/platform/platform_services.h"
#include "engine/prefs/preference_store.h"
#include "engine/render/camera.h"
#include "engine/ui/text.h"
#include "game/audio/sound_manager.h"
#include "game/audio/sound_player_template.h"
#include "game/core/clock.h"
#include "game/core/config.h"
#include "game/core/controls.h"
#include "game/core/game_data.h"
#include "game/core/signals.h"
#include "game/level/catalogue_loader.h"
#include "game/level/level_templates.h"
#include "game/level/speed_helper.h"
#include "game/scenes/game_scene.h"
#include "game/scoring/score_manager.h"
#include "game/screens/dev_tools_builder.h"
#include "game/screens/fps_display.h"
#include "game/screens/gameplay_screen_builder.h"
#include "game/screens/picture_source.h"
#include "game/screens/rate_popup.h"
#include "game/screens/rate_popup_builder.h"
#include "game/screens/settings.h"
#include "game/screens/settings_builder.h"
#include "game/screens/test_tools.h"
#include "game/screens/ui_gameplay.h"
#include "game/services/ads_base.h"
#include "game/services/ads_manager.h"
#include "game/shop/wallet.h"
#include "sdk/ads/ads_sdk.h"
#include "sdk/dispatch/clock.h"
#include "sdk/dispatch/main_thread_queue.h"
#include "sdk/dispatch/worker.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace screenstest {

inline constexpr float kFrame = 1.0f / 60.0f;

// The test-ads SDK on a simulated clock, with the one main-thread hand-off, as headless runs have it.
struct AdsRig {
  sdk::SimClock clock;
  sdk::MainThreadQueue mainThread;
  std::unique_ptr<sdk::ads::AdsSdk> sdk;
  AdsRig() {
    sdk::ads::AdsSettings s;
    s.fill = 1.0;
    s.latency = 0.1;
    sdk = std::make_unique<sdk::ads::AdsSdk>(s, sdk::MakeWorker("ads", clock));
  }
};

struct WorldOptions {
  bool ads = false;
  bool picture = false;  // a picture source is bound (as on desktop)
};

// A 2 x 2 picture, or a failure when `fail` is set.
class FakePictureSource : public PictureSource {
 public:
  bool fail = false;
  int captures = 0;
  bool Capture(const engine::Camera&, Picture& out, std::string* error) override {
    ++captures;
    if (fail) {
      *error = "the camera has no render target";
      return false;
    }
    out.width = 2;
    out.height = 2;
    out.rgba = Pixels();
    return true;
  }
  static std::vector<uint8_t> Pixels() {
    return {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  }
};

class ScreensWorld {
 public:
  // `dataDir` must exist; its stored values are loaded, as at a launch.
  explicit ScreensWorld(std::string dataDir, WorldOptions options = {})
      : dir_(std::move(dataDir)), platform(dir_) {
    BrenvoLibs::Config::ResetDefaults();
    SpeedHelper::OnGameOver();  // no run moving from an earlier test
    prefs = std::make_unique<engine::PreferenceStore>(dir_);
    prefs->Load();
    EXPECT_EQ(LoadLevelCatalogues(DefaultAssetFolder(), catalogues), "");
    if (options.ads) ads = std::make_unique<AdsRig>();
    eng = std::make_unique<engine::Engine>();
    eng->SetPrefs(prefs.get());
    DeclareGameSignals(eng->signals());
    engine::Container& project = eng->container();
    project.BindInstance<engine::PlatformServices>(&platform);
    project.BindInstance<DeviceClock>(&clock);
    if (options.picture) project.BindInstance<PictureSource>(&pictures);
    if (ads) {
      project.BindInstance<sdk::ads::AdsSdk>(ads->sdk.get());
      project.BindInstance<sdk::MainThreadQueue>(&ads->mainThread);
      eng->AddPreFrameHook([this] {
        ads->clock.RunUntil(eng->time().unscaledTime + kFrame);
        ads->mainThread.Drain();
      });
    }
    mixer = engine::AudioSystem::Of(*eng).CreateMixer("Mixer");
    engine::GameObject& sound = eng->Instantiate(BuildSoundManagerTemplate(eng->assets(), *mixer),
                                                 &eng->projectScene().CreateObject("Sound"));
    project.BindInstance<SoundManager>(sound.GetComponentInChildren<SoundManager>());

    content = MakeGameContent(catalogues, BuildLevelTemplates(*eng, catalogues));
    eng->RegisterScene("Boot", [](engine::Scene& s) { s.CreateObject("Loading"); });
    eng->RegisterScene("Game", [this](engine::Scene& s) { BuildGame(s); });
    eng->LoadScene("Game");
    Frame();
  }
  ~ScreensWorld() { BrenvoLibs::Config::ResetDefaults(); }

  void Frame(float seconds = kFrame) { eng->Tick(seconds); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // Frames until a rewarded video is ready (true), or `seconds` pass.
  bool WaitForVideo(float seconds = 5.0f) {
    for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) {
      if (adsManager->RewardAdAvailable()) return true;
      Frame();
    }
    return adsManager->RewardAdAvailable();
  }
  ControlRegistry::TapResult Tap(std::string_view name) { return controls->Tap(name); }
  engine::Scene& scene() { return *eng->activeScene(); }
  // Saves the store, as the program does at an orderly exit.
  void Quit() {
    eng->UnloadScene();
    ASSERT_TRUE(prefs->Save());
  }

  engine::LogCapture log;  // every line, kept from stderr (the wallet's absent shops are reported)
  std::string dir_;
  engine::RecordingPlatform platform;
  SettableDeviceClock clock{"20260301"};
  FakePictureSource pictures;
  std::unique_ptr<engine::PreferenceStore> prefs;
  LevelCatalogues catalogues;
  GameContent content;
  std::unique_ptr<AdsRig> ads;
  std::shared_ptr<engine::AudioMixer> mixer;
  std::unique_ptr<engine::Engine> eng;  // goes before the ads rig and the store it uses

  // The scene's parts (valid while the Game scene is loaded).
  ControlRegistry* controls = nullptr;
  Brenvo::AdsManager* adsManager = nullptr;
  UIGameplay* ui = nullptr;
  RatePopup* popup = nullptr;
  Settings* settings = nullptr;
  Test* dev = nullptr;
  Wallet* wallet = nullptr;
  FPSDisplay* fps = nullptr;
  TestEventTrigger* touchTest = nullptr;
  ScoreManager* score = nullptr;
  int revives = 0, loseNexts = 0, claims = 0, nexts = 0;  // presses the screens passed on

 private:
  void BuildGame(engine::Scene& s) {
    GameData::LoadGame(*prefs);
    BuildRunScene(s, content);
    engine::Container& c = s.container();
    controls = &c.BindNew(std::make_unique<ControlRegistry>());
    score = c.TryResolve<ScoreManager>();

    engine::GameObject& modules = s.CreateObject("Modules");
    adsManager = &modules.AddComponent<Brenvo::AdsManager>();
    if (ads) {
      adsManager->adsBase = &modules.AddComponent<Brenvo::AdsBase>();
      adsManager->interstitialAdIdAndroid = "test-interstitial";
      adsManager->rewardAdIdAndroid = "test-rewarded";
      adsManager->bannerAdIdAndroid = "test-banner";
      adsManager->nativeAdIdAndroid = "test-native";
    }
    c.BindInstance<Brenvo::AdsManager>(adsManager);

    engine::GameObject& walletObj = s.CreateObject("Wallet");
    wallet = &walletObj.AddComponent<Wallet>();
    c.BindInstance<Wallet>(wallet);

    engine::GameObject& canvas = BuildScreensCanvas(s, "Screens");
    GameplayScreenActions actions;
    actions.revive = [this] { ++revives; };
    actions.loseNext = [this] { ++loseNexts; };
    actions.claimExtra = [this] { ++claims; };
    actions.nextLevel = [this] { ++nexts; };
    ui = &BuildGameplayScreens(s, canvas, s.Find("TouchControls"), *controls, std::move(actions));
    settings = &BuildSettingsPanel(s, canvas, *controls, {mixer, "MusicVolume", mixer, "SoundsVolume"});
    popup = &BuildRatePopup(s, canvas, *controls);
    engine::GameObject* cam = s.Find("MainCamera");
    dev = &BuildDeveloperPanel(s, canvas, *controls, cam ? cam->GetComponent<engine::Camera>() : nullptr);
    touchTest = &BuildTouchTestPanel(s, canvas);
    fps = &BuildFpsOverlay(s);
  }
};

}  // namespace screenstest
