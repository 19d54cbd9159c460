// The session: set-up, the harness that plays level attempts (its recorder and script player are in
// run_recorder.* and script_player.*), the report.
#include "app/session.h"

#include "app/report.h"
#include "app/run_figures.h"
#include "app/run_recorder.h"
#include "app/script_player.h"
#include "app/services_setup.h"
#include "app/state_log.h"
#include "app/stop_signals.h"
#include "game/audio/sound_bank.h"
#include "game/audio/sound_player_template.h"
#include "game/screens/test_ad_screen.h"
#include "game/services/ads_manager.h"
#include "game/services/services_template.h"

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <unistd.h>
#if TWINCHOP_HAVE_SDL
#include "platform/openal/openal_backend.h"
#include "platform/sdl/adapters.h"
#endif
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/null_audio_backend.h"
#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/platform/platform_services.h"
#include "engine/prefs/folder_lock.h"
#include "engine/prefs/preference_store.h"
#include "engine/ui/button.h"
#include "game/audio/sound_manager.h"
#include "game/core/brenvo_utils.h"
#include "game/core/clock.h"
#include "game/core/config.h"
#include "game/core/const.h"
#include "game/core/controls.h"
#include "game/core/game_data.h"
#include "game/core/game_layout.h"
#include "game/core/run_log.h"
#include "game/flow/autoplayer.h"
#include "game/flow/game_snapshot.h"
#include "game/flow/project_installer.h"
#include "game/run/vibration.h"
#include "game/scenes/boot_scene.h"
#include "game/scenes/game_scene.h"
#include "game/screens/pause_menu.h"
#include "game/view/game_view.h"
#include "platform/headless/headless_loop.h"
#include "sdk/settings/game_settings.h"

namespace app {

namespace {

// How long the program goes on after a run has ended: the win screen shows 1.3 s after the finish.
constexpr double kAfterEndWait = 2.0;
constexpr double kVideoWait =
    20.0;  // seconds a revive video may take after the end screen before the run stops
constexpr double kDefaultMaxSeconds = 600.0;
constexpr size_t kAudioRecordLength = 1024;  // sound commands the headless record keeps
// Crash tests name a file here: every state of the stored values the game held, with the wall time
// (steady clock, nanoseconds) it held it from, one line each, so a test can tell what a kill may lose.
constexpr const char* kChangeJournalVariable = "TWINCHOP_CHANGE_JOURNAL";

#if !defined(__EMSCRIPTEN__)
// Progress reaches the disk as it happens: within about 100 ms of wall time in the window, and in
// headless runs (whose frames outrun the disk) within 6 + 9 = 15 frames. (The browser keeps the store's
// own default, the window's gaps, and writes each snapshot at once.)
engine::PreferenceStore::SaveCadence SaveCadenceFor(bool headless) {
  engine::PreferenceStore::SaveCadence c;
  c.gapFrames = 6;
  c.gapWall = std::chrono::milliseconds(100);
  c.waitAfterFrames = headless ? 9 : -1;
  return c;
}
#endif

// Appends "<steady ns> <document>\n" lines; a write cut by a kill leaves at most one partial last line.
class ChangeJournal {
 public:
  static std::unique_ptr<ChangeJournal> FromEnvironment() {
    const char* path = std::getenv(kChangeJournalVariable);
    if (path == nullptr || *path == '\0') return nullptr;
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return nullptr;
    return std::unique_ptr<ChangeJournal>(new ChangeJournal(fd));
  }
  ~ChangeJournal() { ::close(fd_); }
  ChangeJournal(const ChangeJournal&) = delete;
  ChangeJournal& operator=(const ChangeJournal&) = delete;
  void Note(const std::string& doc) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count();
    std::string line = std::to_string(ns) + " " + doc + "\n";
    std::string_view rest = line;
    while (!rest.empty()) {
      const ssize_t n = ::write(fd_, rest.data(), rest.size());
      if (n <= 0) return;
      rest.remove_prefix(static_cast<size_t>(n));
    }
  }

 private:
  explicit ChangeJournal(int fd) : fd_(fd) {}
  int fd_;
};

std::string DefaultDataDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  std::filesystem::path base = xdg && *xdg ? std::filesystem::path(xdg)
                               : home      ? std::filesystem::path(home) / ".local" / "share"
                                           : std::filesystem::temp_directory_path();
  return (base / "twinchop").string();
}

}  // namespace

struct Session::State {
  std::string dataDir;
  std::unique_ptr<engine::FolderLock> folderLock;  // held while the store may write
  std::unique_ptr<ChangeJournal> changeJournal;
  std::unique_ptr<engine::PreferenceStore> prefs;
  std::unique_ptr<engine::RecordingPlatform> platform;
  std::unique_ptr<Vibration> vibration;
  std::unique_ptr<Services> services;
  std::shared_ptr<Brenvo::TestAdScreen> adScreen;
  std::unique_ptr<engine::PlatformServices> desktop;  // the window's device adapters
  SoundBank bank;
  std::future<SoundBank> bankPending;  // the bank being synthesised on a worker (window only)
  bool bankBuilt = false;              // made in place (the page, or a window without a worker)
  RunLog log;
  LevelCatalogues catalogues;
  GameContent content;
  SoundManager* sound = nullptr;
  double endedAt = -1;  // scene time of the last attempt's game over; < 0 while it plays
  int attemptsBegun = 0;
  int maxAttempts = 0;
  int64_t frames = 0;
  std::vector<AttemptFigures> figures;
  std::unique_ptr<StateLog> stateLog;
  bool stopped = false;  // --stop-at-tick reached: saved as on going to the background
  bool stopSaved = true;
  engine::Engine engine;  // last: it goes first, while everything its objects use still exists

  explicit State(uint64_t seed) : engine(engine::EngineOptions{seed}) {}

  // Takes the finished bank (waiting for it if need be) and gives the sound player its clips.
  void TakeBank() {
    if (!bankPending.valid()) return;
    try {
      bank = bankPending.get();
    } catch (const std::exception& e) {  // out of memory on the worker: play on with the placeholders
      engine::Log::Get().Error(std::string("the sounds could not be made: ") + e.what());
      return;
    }
    bank.Fill(*sound);
    sound->awaitClips = nullptr;
  }

  void BuildBank() {
    bank = SoundBank::Build();
    bank.Fill(*sound);
    bankBuilt = true;
  }
};

Session::Session(Options options) : options_(std::move(options)) {}
Session::~Session() = default;

void Session::UseDevices(Devices devices) {
  devices_ = std::move(devices);
}

bool Session::Init(std::string* error) {
  if (!options_.scriptFile.empty() &&
      !PrepareScript(options_.scriptFile, options_.scriptOffset, &script_, error))
    return false;
  auto st = std::make_unique<State>(options_.seed);
  engine::Engine& eng = st->engine;
  // Before anything stored is opened: a state log that cannot be written stops the program first.
  if (!options_.stateLogFile.empty() && !(st->stateLog = StateLog::Open(options_.stateLogFile, error)))
    return false;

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
#if !defined(__EMSCRIPTEN__)
  // One writer per data folder. A second copy refuses to start, with one line and nothing touched: running
  // on without saving would let a player play a session that is silently thrown away.
  bool inUse = false;
  st->folderLock = engine::FolderLock::Take(st->dataDir, &inUse, error);
  if (!st->folderLock) return false;
#endif
  st->prefs = devices_.storage ? std::make_unique<engine::PreferenceStore>(st->dataDir, *devices_.storage)
                               : std::make_unique<engine::PreferenceStore>(st->dataDir);
  st->prefs->Load();
  if ((st->changeJournal = ChangeJournal::FromEnvironment()))
    st->prefs->OnDocument([j = st->changeJournal.get()](const std::string& doc) { j->Note(doc); });
#if !defined(__EMSCRIPTEN__)
  // The browser has no threads here: its store writes each snapshot at once (to localStorage).
  st->prefs->StartBackgroundSaves(SaveCadenceFor(options_.headless));
#endif
  eng.SetPrefs(st->prefs.get());
  st->platform = std::make_unique<engine::RecordingPlatform>(st->dataDir);
  engine::PlatformServices* device = st->platform.get();
  if (devices_.platform) {
    device = devices_.platform.get();
    st->desktop = std::move(devices_.platform);
  }
  if (devices_.audio) engine::AudioSystem::Of(eng).SetBackend(std::move(devices_.audio));
#if TWINCHOP_HAVE_SDL
  if (!options_.headless && !st->desktop) {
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
  // The program reads nothing of the recording audio's record: a short one keeps long headless runs flat
  // (tests that read it build engines of their own).
  if (engine::NullAudioBackend* record = engine::AudioSystem::Of(eng).recorder())
    record->maxEvents(kAudioRecordLength);
  st->vibration = std::make_unique<Vibration>(*device);
  st->log.SetClock(&eng.time().time, &eng.time().frameCount);

  engine::Container& project = eng.container();
  project.BindInstance<engine::PlatformServices>(device);
  project.BindInstance<Vibration>(st->vibration.get());
  project.BindInstance<RunLog>(&st->log);
  project.BindNew<engine::SceneView>(std::make_unique<GameView>());  // what a renderer's 3D view draws
  if (options_.today.empty())
    project.BindNew<DeviceClock>(std::make_unique<SystemDeviceClock>());
  else  // a replay plays on the day it was recorded on
    project.BindNew<DeviceClock>(std::make_unique<SettableDeviceClock>(options_.today));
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
  // The bank is made on a worker while the window opens and the boot screen shows (at least 2 s; music
  // starts after it). It is taken at the first frame that finds it done, or, when a sound is asked for
  // sooner, by that call, which waits for it. The page, which has no threads, makes it itself after its
  // first frame (Devices::deferSoundBank). Headless runs never make it, so they are not touched.
#ifdef __EMSCRIPTEN__
  if (!options_.headless && !devices_.deferSoundBank) st->BuildBank();
#else
  if (!options_.headless && !devices_.deferSoundBank) {
    State* s = st.get();
    s->bankPending = std::async(std::launch::async, &SoundBank::Build);
    s->sound->awaitClips = [s] { s->TakeBank(); };
    eng.AddPreFrameHook([s] {
      if (s->bankPending.valid() &&
          s->bankPending.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
        s->TakeBank();
    });
  }
#endif
  // Ads show on the game's own test-ad screen in the window; headless runs keep the SDK's viewer, which
  // follows the `viewer` setting, so that their reports stay reproducible, unless --ad-screen asks for the
  // window's screen (a replay of the page's run).
  if (!options_.headless || options_.adScreen) {
    st->adScreen = Brenvo::TestAdScreen::Create(eng);
    st->adScreen->SetAutoClose(options_.bot);  // with no finger to close it
    st->services->SetTestAdView(st->adScreen);
  }

  if (options_.bot) {
    Autoplayer& bot = ps.CreateObject("Autoplayer").AddComponent<Autoplayer>();
    if (options_.monkey) bot.PlayAtRandom(options_.seed);
  }
  if (!script_.steps.empty() || !script_.attemptRounds.empty())
    ps.CreateObject("Script").AddComponent<ScriptPlayer>().script = &script_;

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
    // The test-ad screen outlives the scene: its close control is named in each new one.
    Brenvo::TestAdScreenUi* ad = raw->adScreen ? raw->adScreen->ui() : nullptr;
    auto* controls = scene.container().TryResolve<ControlRegistry>();
    if (ad && ad->closeButton && controls) controls->Register("ad_close", *ad->closeButton);
    auto& recorder = scene.CreateObject("RunRecorder").AddComponent<RunRecorder>();
    recorder.log = &raw->log;
    recorder.endedAt = &raw->endedAt;
    recorder.attemptsBegun = &raw->attemptsBegun;
    recorder.maxAttempts = raw->maxAttempts;
    recorder.figures = &raw->figures;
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
  platform::HeadlessLoop(ho).Run(st.engine, [&] {
    AfterTick();
    return !st.stopped && !(untilEnd && Done()) && !StopRequested();
  });
}

bool Session::Step(float frameSeconds) {
  State& st = *state_;
  st.engine.Tick(frameSeconds);
  AfterTick();
  return !Done();
}

void Session::AfterTick() {
  State& st = *state_;
  ++st.frames;
  // A stopped run writes no more, as one killed at that tick.
  if (!st.stopped) st.prefs->Pump();
  if (st.stateLog)
    st.stateLog->Write(st.engine,
                       {st.frames, st.attemptsBegun, static_cast<int64_t>(st.log.events().size())});
  if (options_.stopAtTick > 0 && st.frames == options_.stopAtTick && !st.stopped) {
    st.stopSaved = SaveAsInBackground();
    st.stopped = true;
  }
}

bool Session::Stopped() const {
  return state_->stopped;
}

bool Session::Done() const {
  State& st = *state_;
  if (st.stopped) return true;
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

void Session::BuildSoundBank() {
  State& st = *state_;
  if (st.bankBuilt || options_.headless) return;
  st.BuildBank();
}

std::vector<std::shared_ptr<const engine::AudioClip>> Session::SoundClips() const {
  std::vector<std::shared_ptr<const engine::AudioClip>> clips;
  for (const auto& clip : state_->bank.All())
    if (clip) clips.push_back(clip);
  return clips;
}

void Session::EnterBackground() {
  if (!SaveAsInBackground()) engine::Log::Get().Error("could not save progress on going to the background");
}

bool Session::PauseRun() {
  engine::Scene* scene = state_->engine.activeScene();
  PauseMenu* pause = scene ? scene->container().TryResolve<PauseMenu>() : nullptr;
  return pause && pause->Pause();
}

bool Session::SaveAsInBackground() {
  // Nothing earned in this level is lost if the app is stopped while away: the scene's save hooks write
  // the wallet's balance and offer the score as the best as the store saves.
  return state_->prefs->Save();
}

ReportProgress Session::Progress() const {
  const State& st = *state_;
  const StoredProgress stored = ReadStoredProgress(*st.prefs);
  StoredSkins skins = ReadStoredSkins(st.catalogues, *st.prefs);
  ReportProgress p;
  p.level = stored.level;
  p.bestScore = stored.bestScore;
  p.money = stored.money;
  p.unlocked = std::move(skins.unlocked);
  p.selected[std::string(Const::ShopKnife)] = std::move(skins.knife);
  p.selected[std::string(Const::ShopFruit)] = std::move(skins.fruit);
  p.settings[std::string(Keys::Vibration)] = stored.vibration;
  p.settings[std::string(Keys::Music)] = stored.music;
  p.settings[std::string(Keys::Sounds)] = stored.sounds;
  return p;
}

engine::Engine& Session::engine() {
  return state_->engine;
}
const RunLog& Session::log() const {
  return state_->log;
}

bool Session::Finish(std::string* error) {
  State& st = *state_;
  bool ok = true;
  // Orderly exit: the scene's objects go (the best score is offered), then the store saves. A run stopped
  // at a tick has saved as a backgrounded app does, and ends as one that is killed there: no more writes.
  if (!st.stopped) st.engine.UnloadScene();
  if (st.stopped ? !st.stopSaved : !st.prefs->Save()) {
    *error = "could not save progress in '" + st.dataDir + "'";
    ok = false;
  }
  if (st.stateLog) {
    std::string e;
    if (!st.stateLog->Close(&e)) {
      *error = e;
      ok = false;
    }
  }
  if (!options_.reportFile.empty()) {
    ReportInput in;
    in.seed = options_.seed;
    in.frames = st.frames;
    in.simSeconds = st.engine.time().time;
    in.log = &st.log;
    in.figures = &st.figures;
    in.memory = options_.reportMemory;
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
