// The program's services: the --remote-config and --ads options, and SetupServices driving an engine
// as the headless program does: the remote tuning fetch starts at once, the first scene loads only
// once the loader has loaded (or the network timeout of simulated time has passed), and the ads and
// analytics services are bound and running.
#include "app/services_setup.h"

#include "app/options.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/platform/platform_services.h"
#include "game/audio/sound_player_template.h"
#include "game/core/config.h"
#include "game/core/const.h"
#include "game/core/run_log.h"
#include "game/core/signals.h"
#include "game/flow/project_installer.h"
#include "game/level/catalogue_loader.h"
#include "game/level/level_aim.h"
#include "game/services/ads_manager.h"
#include "game/services/analytics_helper.h"
#include "game/services/config_loader.h"
#include "game/services/service_bootstrap.h"
#include "game/services/services_template.h"
#include "sdk/dispatch/clock.h"
#include "sdk/settings/game_settings.h"

#include "tests/game/services/local_server.h"
#include "tests/support/temp_dir.h"
#include <gtest/gtest.h>

namespace {

// Both values come back as the text that was given: parsing checks them but leaves the string
// unchanged.
TEST(ServicesOptions, RemoteConfigAndAdsAreCheckedStrictly) {
  auto ok = app::ParseOptions({"--remote-config", "http://127.0.0.1:8080/tuning.json", "--ads",
                               "fill=0.5,latency=0.5,fail_first=2,offline=0,viewer=close_early"});
  ASSERT_TRUE(ok.error.empty()) << ok.error;
  EXPECT_EQ(ok.options.remoteConfigUrl, "http://127.0.0.1:8080/tuning.json");
  EXPECT_EQ(ok.options.adsSettings, "fill=0.5,latency=0.5,fail_first=2,offline=0,viewer=close_early");

  // Each row pairs the arguments with the start of the expected error; whatever follows that start
  // is left open.
  const std::vector<std::pair<std::vector<std::string>, std::string>> bad = {
      {{"--remote-config"}, "--remote-config needs a URL"},
      {{"--remote-config", ""}, "--remote-config needs a URL"},
      {{"--remote-config", "ftp://host/t.json"},
       "bad value for --remote-config: bad URL 'ftp://host/t.json'"},
      {{"--remote-config", "tuning.json"}, "bad value for --remote-config: bad URL 'tuning.json'"},
      {{"--ads"}, "--ads needs settings"},
      {{"--ads", "viewer=skip"}, "bad value for --ads: ads setting viewer=skip"},
      {{"--ads", "fill=1,fill=0"}, "bad value for --ads: ads setting 'fill' is given twice"},
      {{"--ads", "colour=red"}, "bad value for --ads: unknown ads setting 'colour'"},
  };
  for (const auto& [args, error] : bad) {
    const app::ParseResult r = app::ParseOptions(args);
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // error begins with this text.
    EXPECT_EQ(r.error.rfind(error, 0), 0u) << args[0] << " -> " << r.error;
    EXPECT_EQ(r.error.find('\n'), std::string::npos);
  }
}

// An engine set up as the program sets it up, with a "Game" scene that notes the tuning it starts with.
struct Program {
  // Members are destroyed in reverse order, so the capture, declared first, outlasts everything
  // below it.
  engine::LogCapture capture;
  TempDir dir;
  // The platform and the log are bound into the engine's container by address, so they are
  // declared before the engine and outlive it.
  engine::RecordingPlatform platform{dir.path};
  RunLog log;
  std::unique_ptr<app::Services> services;  // goes after the engine, as in the program
  engine::Engine eng;
  std::shared_ptr<engine::AudioMixer> mixer;
  // Both stay at -1 until the Game scene is built, so a scene that never loaded cannot pass for
  // one that did.
  int goalAtLoad = -1;
  double loadedAt = -1;

  explicit Program(const std::string& url, const app::ServicesTuning& tuning = {}) {
    // The tuning values are static and shared by every test in the process, so they are reset here
    // and again in the destructor.
    BrenvoLibs::Config::ResetDefaults("com.twinchop.game", "com.twinchop.game", {"A", "B"});
    eng.container().BindInstance<engine::PlatformServices>(&platform);
    eng.container().BindInstance<RunLog>(&log);
    // The log is given pointers into the engine's time object, not copies of the values.
    log.SetClock(&eng.time().time, &eng.time().frameCount);
    app::Options o;
    o.headless = true;
    o.remoteConfigUrl = url;
    std::string error;
    services = app::SetupServices(eng, o, dir.path, &error, tuning);
    // An ASSERT cannot be used in a constructor, so a failed setup is reported with EXPECT.
    EXPECT_NE(services, nullptr) << error;
    // The composition root on the SDKs, as the program does.
    ProjectInstaller installer;
    auto settings = sdk::settings::LoadGameSettings(DefaultAssetFolder() + "/settings.json");
    EXPECT_TRUE(settings.ok()) << settings.error;
    installer.modulesTemplate = &Brenvo::BuildServicesTemplate(eng, settings.settings);
    // The sound template is built on this mixer, so the mixer has to be created first.
    mixer = engine::AudioSystem::Of(eng).CreateMixer("Mixer");
    installer.soundManagerTemplate = &BuildSoundManagerTemplate(eng.assets(), *mixer);
    installer.InstallBindings(eng);
    // The callback runs when the scene is loaded, not here. It captures this Program and records
    // the goal for level 1 and the simulated time at that moment.
    eng.RegisterScene(std::string(Const::SceneGame), [this](engine::Scene&) {
      goalAtLoad = LevelAim::GoalForLevel(1);
      loadedAt = eng.time().time;
    });
    // This names the scene registered just above, so it comes after the registration. The load
    // itself happens later, while RunFor ticks the engine.
    services->LoadSceneWhenTuned(Const::SceneGame);
  }
  ~Program() { BrenvoLibs::Config::ResetDefaults(); }
  // Time here is simulated: RunFor(2) is about 120 ticks of 1/60 s, and may pass the end by part
  // of a tick.
  void RunFor(double seconds) {
    const double end = eng.time().time + seconds;
    while (eng.time().time < end) eng.Tick(1.0f / 60);
  }
};

TEST(ServicesSetup, FirstSceneWaitsForTheRemoteTuningAndTheServicesAreBound) {
  // Declared before the Program, the server is destroyed after it and stays up for as long as the
  // engine may be fetching.
  servicetest::LocalServer server;
  server.Routes().Get("/tuning.json", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"LevelGoal": 10})", "application/json");
  });
  server.Start();
  Program p(server.Url("/tuning.json"));
  engine::Container& c = p.eng.container();
  // Checked before the Resolve below, so that Resolve cannot be what created the loader. No tick
  // has run yet.
  EXPECT_TRUE(c.IsCreated<BrenvoLibs::ConfigLoader>()) << "the fetch starts at once";
  EXPECT_FALSE(c.Resolve<BrenvoLibs::ConfigLoader>()->IsIdle());
  p.RunFor(2);
  EXPECT_EQ(p.goalAtLoad, 30) << "10 x 1 + 20: the fetched tuning is in place when Game is built";
  EXPECT_GT(p.loadedAt, 0.2) << "not before the answer (0.2 s of simulated latency)";
  // The upper bound leaves 0.1 s, six ticks, between the answer and the scene load.
  EXPECT_LT(p.loadedAt, 0.3);
  EXPECT_TRUE(p.services->SceneRequested());

  Brenvo::AdsManager* facade = c.Resolve<Brenvo::AdsManager>();
  ASSERT_NE(facade, nullptr);
  // The facade must belong to the project scene, not to Game, which is only one of the scenes the
  // engine loads.
  EXPECT_EQ(&facade->gameObject().scene(), &p.eng.projectScene())
      << "the template's copy lives for the program";
  EXPECT_TRUE(facade->RewardAdAvailable()) << "the facade started the ad service on its first frame";
  BrenvoLibs::ServiceBootstrap* bootstrap = c.Resolve<BrenvoLibs::ServiceBootstrap>();
  ASSERT_NE(bootstrap, nullptr);
  EXPECT_TRUE(c.Resolve<BrenvoLibs::AnalyticsHelper>()->IsFireDependencyChecked)
      << "the bootstrap ran when the wait ended";
}

TEST(ServicesSetup, WaitEndsAtTheNetworkTimeoutAndALateFetchStillCompletes) {
  servicetest::LocalServer server;
  server.Routes().Get("/tuning.json", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"LevelGoal": 10})", "application/json");
  });
  server.Start();
  app::ServicesTuning slow;
  // The delay has to lie between the network timeout and the 10 s run: long enough for the wait to
  // give up, short enough for the answer to arrive before the checks.
  slow.remoteLatencySeconds = 8;
  Program p(server.Url("/tuning.json"), slow);
  p.RunFor(10);
  // By the formula in the test above, 70 means a built-in LevelGoal of 50: 50 x 1 + 20.
  EXPECT_EQ(p.goalAtLoad, 70) << "started with the built-in tuning";
  // Scenes load on tick boundaries, so two ticks of slack are allowed.
  EXPECT_NEAR(p.loadedAt, Const::NetworkTimeout, 2.0 / 60);
  EXPECT_TRUE(p.capture.Contains("remote tuning did not answer within"));
  EXPECT_TRUE(p.eng.container().Resolve<BrenvoLibs::ConfigLoader>()->IsLoaded());
  // Only the shared value changes; goalAtLoad keeps the 70 it recorded when the scene was built.
  EXPECT_EQ(BrenvoLibs::Config::LevelGoal, 10) << "the late answer is applied when it comes";
}

TEST(ServicesSetup, BadAdsSettingsAreAOneLineError) {
  engine::LogCapture capture;
  TempDir dir;
  engine::Engine eng;
  app::Options o;
  // Setting the field directly skips ParseOptions, so this reaches the check made by SetupServices
  // itself, which reports in the same words as the command line.
  o.adsSettings = "fill=7";
  std::string error;
  // Failure is a null result with the reason written to error.
  EXPECT_EQ(app::SetupServices(eng, o, dir.path, &error), nullptr);
  EXPECT_EQ(error.rfind("bad value for --ads: ads setting fill=7", 0), 0u) << error;
}

}  // namespace
