// The session: set-up, the harness that plays a level attempt, the script player, the report.
#include "app/session.h"

#include <cstdlib>
#include <filesystem>

#include "app/report.h"
#include "app/services_setup.h"
#include "game/services/ads_manager.h"
#include "game/services/services_template.h"
#include "game/screens/sound_bank.h"
#include "game/screens/test_ad_screen.h"
#if TWINCHOP_HAVE_SDL
#include "platform/openal/openal_backend.h"
#include "platform/sdl/adapters.h"
#endif
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/platform/platform_services.h"
#include "engine/prefs/preference_store.h"
#include "game/flow/autoplayer.h"
#include "game/flow/const.h"
#include "game/flow/controls.h"
#include "game/flow/project_installer.h"
#include "game/flow/game_data.h"
#include "game/flow/run_log.h"
#include "game/flow/signals.h"
#include "game/level/pool_manager.h"
#include "game/run/vibration.h"
#include "game/scenes/game_layout.h"
#include "game/scenes/boot_scene.h"
#include "game/scenes/game_scene.h"
#include "game/scoring/aim_holder.h"
#include "game/scoring/level_aim.h"
#include "game/scoring/score_manager.h"
#include "game/screens/sound_manager.h"
#include "game/services/config.h"
#include "game/shop/wallet.h"
#include "game/util/clock.h"
#include "game/util/saturating.h"
#include "game/util/brenvo_utils.h"
#include "platform/headless/headless_loop.h"
#include "sdk/settings/game_settings.h"

namespace app {

namespace {

// How long the program goes on after a run has ended: the win screen shows 1.3 s after the finish.
constexpr double kAfterEndWait = 2.0;
constexpr double kVideoWait = 20.0;  // seconds a revive video may take after the end screen before the run stops
constexpr double kDefaultMaxSeconds = 600.0;

std::string DefaultDataDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  std::filesystem::path base = xdg && *xdg ? std::filesystem::path(xdg)
                               : home     ? std::filesystem::path(home) / ".local" / "share"
                                          : std::filesystem::temp_directory_path();
  return (base / "twinchop").string();
}

// Placeholder sounds known by name and length; the desktop and web builds give them samples.
std::shared_ptr<const engine::AudioClip> NamedClip(const char* name, float seconds) {
  engine::AudioClipDef d;
  d.name = name;
  d.lengthSeconds = seconds;
  return engine::AudioClip::Create(std::move(d));
}

// The sound player's template: effects and music sources, the music routed through the mixer's "Music"
// group whose "Pitch" takes the inverse of the music's speed-up, and the clips.
engine::GameObject& BuildSoundManagerTemplate(engine::Scene& assets, engine::AudioMixer& mixer) {
  auto musicGroup = mixer.AddGroup("Music");
  auto soundsGroup = mixer.AddGroup("Sounds");
  mixer.ExposeParameter("Pitch", *musicGroup, engine::MixerTarget::PitchShift, 1.0f);
  mixer.ExposeParameter("MusicVolume", *musicGroup, engine::MixerTarget::Volume, 0.0f);
  mixer.ExposeParameter("SoundsVolume", *soundsGroup, engine::MixerTarget::Volume, 0.0f);
  engine::GameObject& o = assets.CreateObject("SoundManager");
  auto& sfx = o.AddComponent<engine::AudioSource>();
  sfx.outputAudioMixerGroup(soundsGroup);
  auto& music = o.AddComponent<engine::AudioSource>();
  music.outputAudioMixerGroup(musicGroup);
  music.loop(true);
  SoundManager& sound = o.AddComponent<SoundManager>();
  sound.audioSource = &sfx;
  sound.musicSource = &music;
  sound.musicMenu = NamedClip("music_menu", 18.2857f);
  sound.musicPlay = NamedClip("music_play", 27.4286f);
  sound.musicGameOver = NamedClip("music_game_over", 10.6667f);
  sound.buttonSound = NamedClip("button", 0.08f);
  sound.winSound = NamedClip("win", 1.2f);
  sound.loseRightSound = NamedClip("lose_right", 0.8f);
  sound.loseLeftSound = NamedClip("lose_left", 0.8f);
  sound.buySound = NamedClip("buy", 0.4f);
  sound.notEnoughMoneySound = NamedClip("not_enough_money", 0.4f);
  sound.hitSound = NamedClip("hit", 0.25f);
  return o;
}

// Records each level attempt for the report: a new attempt at every load of the play scene, its result
// at each game over, its revives, and its figures every frame. It plays nothing itself.
class RunRecorder : public engine::ComponentOf<RunRecorder> {
 public:
  RunLog* log = nullptr;
  double* endedAt = nullptr;
  int* attemptsBegun = nullptr;
  int maxAttempts = 0;  // 0: no limit; an attempt beyond it is not played, so not recorded

  void Awake() override {
    log->Add(RunEventType::SceneLoaded, 0, 0, 0, 0, log->Intern(scene().name()));
    if (maxAttempts > 0 && *attemptsBegun >= maxAttempts) {
      ++*attemptsBegun;
      enabled(false);
      return;
    }
    AttemptSummary& a = log->BeginAttempt();
    a.level = GameData::Level();
    ++*attemptsBegun;
    *endedAt = -1;
  }
  void Start() override {
    engine::Container& c = scene().container();
    score_ = c.TryResolve<ScoreManager>();
    aim_ = c.TryResolve<LevelAim>();
    generator_ = scene().Find("Level") ? scene().Find("Level")->GetComponent<PoolManager>() : nullptr;
    auto& bus = engine().signals();
    bus.Subscribe<Signals::GameOver>([this](const Signals::GameOver& g) { OnGameOver(g); }, &scene());
    bus.Subscribe<Signals::RewardItem>([this](const Signals::RewardItem& r) { OnReward(r); }, &scene());
  }
  void LateUpdate() override { Record(); }

 private:
  void OnGameOver(const Signals::GameOver& g) {
    Record();
    if (AttemptSummary* a = log->Current()) a->result = g.win ? AttemptSummary::Result::Win : AttemptSummary::Result::Lose;
    *endedAt = engine().time().time;
  }
  void OnReward(const Signals::RewardItem& r) {
    log->Add(RunEventType::Reward, 0, 0, 0, 0, log->Intern(r.id));
    if (r.Equals(Product::Continue)) {
      if (AttemptSummary* a = log->Current()) a->revives = SatAdd(a->revives, 1);
      *endedAt = -1;  // the run goes on
    }
  }
  void Record() {
    AttemptSummary* a = log->Current();
    if (!a) return;
    if (score_) {
      a->score = score_->Score();
      a->maxCombo = std::max(a->maxCombo, score_->Combo());
    }
    if (aim_) {
      a->goal = aim_->Goal();
      a->points = aim_->aimHolder ? aim_->aimHolder->Points() : 0;
    }
    if (generator_) {
      const auto& laid = generator_->LaidCounts();
      a->laidFruit = laid.fruit;
      a->laidDesk = laid.desk;
      a->laidMetal = laid.metal;
      if (engine::GameObject* f = generator_->FinishObject().get(); f && !a->hasFinish) {
        glm::vec3 p = f->position();
        a->hasFinish = true;
        a->finish[0] = p.x;
        a->finish[1] = p.y;
        a->finish[2] = p.z;
      }
    }
  }

  ScoreManager* score_ = nullptr;
  LevelAim* aim_ = nullptr;
  PoolManager* generator_ = nullptr;
};

// Notes the boot scene in the time line.
class SceneMarker : public engine::ComponentOf<SceneMarker> {
 public:
  RunLog* log = nullptr;
  void Awake() override { log->Add(RunEventType::SceneLoaded, 0, 0, 0, 0, log->Intern(scene().name())); }
};

// Plays a script's steps at their times through the same input a player's fingers and keys use.
class ScriptPlayer : public engine::ComponentOf<ScriptPlayer> {
 public:
  static constexpr int64_t kScriptDevice = 78;
  const Script* script = nullptr;

  void Update() override {
    engine::Input& in = engine().input();
    const double now = engine().time().time;
    while (next_ < script->steps.size() && script->steps[next_].time <= now + 1e-9) {
      const ScriptStep& s = script->steps[next_++];
      int lane = s.argument == "right" ? 0 : 1;
      glm::vec2 at((lane == 0 ? 0.75f : 0.25f) * static_cast<float>(in.width()), 0.6f * static_cast<float>(in.height()));
      switch (s.action) {
        case ScriptStep::Action::Press: in.PointerDown({kScriptDevice, lane + 1}, engine::PointerButton::Left, at); break;
        case ScriptStep::Action::Release: in.PointerUp({kScriptDevice, lane + 1}, at); break;
        case ScriptStep::Action::KeyDown: in.KeyDown(engine::Key::Space); break;
        case ScriptStep::Action::KeyUp: in.KeyUp(engine::Key::Space); break;
        case ScriptStep::Action::Tap: Tap(s); break;
      }
    }
  }

 private:
  void Tap(const ScriptStep& s) {
    engine::Scene* scene = engine().activeScene();
    ControlRegistry* controls = scene ? scene->container().TryResolve<ControlRegistry>() : nullptr;
    ControlRegistry::TapResult r = controls ? controls->Tap(s.argument) : ControlRegistry::TapResult::Unknown;
    if (r != ControlRegistry::TapResult::Done)
      engine::Log::Get().Warning("script line " + std::to_string(s.line) + ": '" + s.argument +
                                 "' could not be tapped now (" +
                                 (r == ControlRegistry::TapResult::Hidden            ? "not shown"
                                  : r == ControlRegistry::TapResult::NotInteractable ? "not interactable"
                                                                                     : "not in this scene") +
                                 ")");
  }
  size_t next_ = 0;
};

}  // namespace

struct Session::State {
  std::string dataDir;
  std::unique_ptr<engine::PreferenceStore> prefs;
  std::unique_ptr<engine::RecordingPlatform> platform;
  std::unique_ptr<Vibration> vibration;
  std::unique_ptr<Services> services;
  std::shared_ptr<Brenvo::TestAdScreen> adScreen;
  std::unique_ptr<engine::PlatformServices> desktop;  // the window's device adapters
  SoundBank bank;
  RunLog log;
  LevelCatalogues catalogues;
  GameContent content;
  SoundManager* sound = nullptr;
  double endedAt = -1;
  int attemptsBegun = 0;
  int maxAttempts = 0;
  int64_t frames = 0;
  engine::Engine engine;  // last: it goes first, while everything its objects use still exists

  explicit State(uint64_t seed) : engine(engine::EngineOptions{seed}) {}
};

Session::Session(Options options) : options_(std::move(options)) {}
Session::~Session() = default;

bool Session::Init(std::string* error) {
  if (!options_.scriptFile.empty()) {
    if (!LoadScript(options_.scriptFile, &script_, error)) return false;
    const auto& known = ControlRegistry::KnownNames();
    for (const ScriptStep& s : script_.steps)
      if (s.action == ScriptStep::Action::Tap && std::find(known.begin(), known.end(), s.argument) == known.end()) {
        *error = "script '" + options_.scriptFile + "' line " + std::to_string(s.line) + ": unknown control '" +
                 s.argument + "'";
        return false;
      }
  }
  auto st = std::make_unique<State>(options_.seed);
  engine::Engine& eng = st->engine;

  // Data files first: a bad one stops the program before anything stored is opened.
  const std::string assets = DefaultAssetFolder();
  auto settings = sdk::settings::LoadGameSettings(assets + "/settings.json");
  if (!settings.ok()) {
    *error = settings.error;
    return false;
  }
  if (std::string e = LoadLevelCatalogues(assets, st->catalogues); !e.empty()) {
    *error = e;
    return false;
  }
  BrenvoLibs::Config::ResetDefaults(settings.settings.androidAppId, settings.settings.iosAppId,
                                    settings.settings.testDeviceIds);
  Brenvo::BrenvoUtils::storeIds = {settings.settings.zindleAppId, settings.settings.pasteloAppId};

  st->dataDir = options_.dataDir.empty() ? DefaultDataDir() : options_.dataDir;
  std::error_code ec;
  std::filesystem::create_directories(st->dataDir, ec);
  if (ec || !std::filesystem::is_directory(st->dataDir)) {
    *error = "cannot use data folder '" + st->dataDir + "'";
    return false;
  }
  st->prefs = std::make_unique<engine::PreferenceStore>(st->dataDir);
  st->prefs->Load();
  eng.SetPrefs(st->prefs.get());
  st->platform = std::make_unique<engine::RecordingPlatform>(st->dataDir);
  engine::PlatformServices* device = st->platform.get();
#if TWINCHOP_HAVE_SDL
  if (!options_.headless) {
    platform::DesktopPlatformOptions po;
    po.dataDir = st->dataDir;
    auto desktop = platform::DesktopPlatform::Create(std::move(po), error);
    if (!desktop) return false;
    eng.AddPreFrameHook([p = desktop.get()] { p->Update(); });  // vibration patterns
    device = desktop.get();
    st->desktop = std::move(desktop);
    // Real sound: OpenAL (or silence when the machine has no device), set before anything plays.
    engine::AudioSystem::Of(eng).SetBackend(platform::CreateDesktopAudio({}, nullptr));
  }
#endif
  st->vibration = std::make_unique<Vibration>(*device);
  st->log.SetClock(&eng.time().time, &eng.time().frameCount);

  engine::Container& project = eng.container();
  project.BindInstance<engine::PlatformServices>(device);
  project.BindInstance<Vibration>(st->vibration.get());
  project.BindInstance<RunLog>(&st->log);
  project.BindNew<DeviceClock>(std::make_unique<SystemDeviceClock>());
  st->services = SetupServices(eng, options_, st->dataDir, error);
  if (!st->services) return false;

  // The services' SDKs, then the composition root on them: signals, shared services, template copies.
  engine::Scene& ps = eng.projectScene();
  auto mixer = engine::AudioSystem::Of(eng).CreateMixer("Mixer");
  ProjectInstaller installer;
  installer.soundManagerTemplate = &BuildSoundManagerTemplate(eng.assets(), *mixer);
  installer.modulesTemplate = &Brenvo::BuildServicesTemplate(eng, settings.settings);
  installer.InstallBindings(eng);
  st->sound = project.Resolve<SoundManager>();
  // The synthesised music and effects for a player's ears; headless runs keep the named placeholders
  // (the recording backend needs no samples, and building the bank costs time).
  if (!options_.headless) {
    st->bank = SoundBank::Build();
    st->bank.Fill(*st->sound);
  }
  // Ads show on the game's own test-ad screen in the window; headless runs keep the SDK's viewer, which
  // follows the `viewer` setting, so that their reports stay reproducible.
  if (!options_.headless) {
    st->adScreen = Brenvo::TestAdScreen::Create(eng);
    st->adScreen->SetAutoClose(options_.bot);  // with no finger to close it
    st->services->SetTestAdView(st->adScreen);
  }

  if (options_.bot) ps.CreateObject("Autoplayer").AddComponent<Autoplayer>();
  if (!script_.steps.empty()) ps.CreateObject("Script").AddComponent<ScriptPlayer>().script = &script_;

  // The level's templates and the Game scene.
  LevelTemplates templates = BuildLevelTemplates(eng, st->catalogues);
  st->content = MakeGameContent(st->catalogues, templates);
  State* raw = st.get();
  st->content.mixer = mixer;
  st->maxAttempts = options_.levels > 0 ? options_.levels : options_.headless ? 1 : 0;
  st->content.developerTools = options_.developerTools;
  // The boot scene first (index 0: the developer reset goes back to it), then the play scene.
  eng.RegisterScene(std::string(kSceneBoot), [raw](engine::Scene& scene) {
    BuildBootScene(scene);
    scene.CreateObject("Marker").AddComponent<SceneMarker>().log = &raw->log;
  });
  eng.RegisterScene(std::string(Const::SceneGame), [raw](engine::Scene& scene) {
    BuildGameScene(scene, raw->content);
    auto& recorder = scene.CreateObject("RunRecorder").AddComponent<RunRecorder>();
    recorder.log = &raw->log;
    recorder.endedAt = &raw->endedAt;
    recorder.attemptsBegun = &raw->attemptsBegun;
    recorder.maxAttempts = raw->maxAttempts;
  });
  eng.LoadScene(kSceneBoot);
  state_ = std::move(st);
  return true;
}

void Session::RunHeadless() {
  State& st = *state_;
  platform::HeadlessOptions ho;
  ho.maxFrames = options_.frames;
  ho.maxSimSeconds = options_.maxSeconds;
  if (ho.maxFrames < 0 && ho.maxSimSeconds < 0) ho.maxSimSeconds = kDefaultMaxSeconds;
  const bool untilEnd = options_.frames < 0;  // --frames N plays exactly N frames
  st.frames += platform::HeadlessLoop(ho).Run(st.engine, [&] { return !(untilEnd && Done()); });
}

bool Session::Step(float frameSeconds) {
  State& st = *state_;
  st.engine.Tick(frameSeconds);
  ++st.frames;
  return !Done();
}

bool Session::Done() const {
  State& st = *state_;
  // Headless runs play one attempt unless told; the window plays on until it closes.
  const int levels = options_.levels > 0 ? options_.levels : options_.headless ? 1 : 0;
  if (levels <= 0) return false;
  // An attempt the end screens asked for after the last one is not played.
  if (st.attemptsBegun > levels) return true;
  if (st.attemptsBegun < levels || st.endedAt < 0) return false;
  // The last attempt is over once its end screen has shown and no video is still playing (a revive).
  // A failed show leaves the ad service "showing", so the wait for a video is bounded.
  auto* ads = st.engine.container().TryResolve<Brenvo::AdsManager>();
  const double since = st.engine.time().time - st.endedAt;
  return since >= kAfterEndWait && (!(ads && ads->IsShowingAds()) || since >= kAfterEndWait + kVideoWait);
}

void Session::EnterBackground() {
  State& st = *state_;
  // Nothing earned in this level is lost if the app is stopped while away: the wallet writes its balance,
  // the score is offered as the best, and the store saves.
  if (engine::Scene* scene = st.engine.activeScene()) {
    if (auto* wallet = scene->container().TryResolve<Wallet>()) wallet->OnEnterBackground();
    if (auto* score = scene->container().TryResolve<ScoreManager>()) GameData::SaveBestScore(*st.prefs, score->Score());
  }
  if (!st.prefs->Save()) engine::Log::Get().Error("could not save progress on going to the background");
}

ReportProgress Session::Progress() const {
  const State& st = *state_;
  const engine::PreferenceStore& store = *st.prefs;
  ReportProgress p;
  p.level = store.GetInt(Keys::Level, 1);
  p.bestScore = store.GetInt(Keys::BestScore, 0);
  p.money = store.GetInt(Keys::Money, 0);
  for (Skin* skin : st.catalogues.knives.Items())
    if (skin->IsUnlocked(store)) p.unlocked.push_back(skin->name());
  for (Skin* skin : st.catalogues.food.ListSkins())
    if (skin->IsUnlocked(store)) p.unlocked.push_back(skin->name());
  p.selected[std::string(Const::ShopKnife)] = store.GetString(Const::ShopKnife, "Default");
  p.selected[std::string(Const::ShopFruit)] = store.GetString(Const::ShopFruit, "Default");
  p.settings[std::string(Keys::Vibration)] = store.GetInt(Keys::Vibration, 0);
  p.settings[std::string(Keys::Music)] = store.GetInt(Keys::Music, 0);
  p.settings[std::string(Keys::Sounds)] = store.GetInt(Keys::Sounds, 0);
  return p;
}

engine::Engine& Session::engine() { return state_->engine; }
const RunLog& Session::log() const { return state_->log; }
double Session::EndedAt() const { return state_->endedAt; }

bool Session::Finish(std::string* error) {
  State& st = *state_;
  bool ok = true;
  // Orderly exit: the scene's objects go (the best score is offered), then the store saves.
  st.engine.UnloadScene();
  if (!st.prefs->Save()) {
    *error = "could not save progress in '" + st.dataDir + "'";
    ok = false;
  }
  if (!options_.reportFile.empty()) {
    ReportInput in;
    in.seed = options_.seed;
    in.frames = st.frames;
    in.simSeconds = st.engine.time().time;
    in.log = &st.log;
    ReportProgress progress = Progress();
    in.progress = &progress;
    std::string e;
    if (!WriteReport(options_.reportFile, BuildReport(in), &e)) {
      *error = e;
      ok = false;
    }
  }
  return ok;
}

}  // namespace app
