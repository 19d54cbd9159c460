// The boot screen on the simulated clock with the remote tuning service behind it: it stays up at least
// 2 s, waits for a slow tuning server until it answers (and five physics ticks more) but never longer
// than 5 s, and starts the services and the play scene exactly once.
#include "game/flow/app_manager.h"

#include "engine/ui/image.h"
#include "game/scenes/boot_scene.h"
#include "game/services/config_loader.h"
#include "sdk/remote_config/remote_config.h"

#include "tests/game/services/local_server.h"
#include "tests/game/services/service_world.h"
#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr double kTick = 0.02;  // the physics tick

// The boot scene over a tuning service whose answer falls due `answerSeconds` after the request (on the
// simulated clock), with a "Game" scene that only counts its loads. The analytics dependencies answer
// "missing", so each start of the services leaves one error line to count.
struct BootWorld : servicetest::ServiceWorld {
  std::unique_ptr<sdk::remote_config::RemoteConfig> remote;
  std::unique_ptr<BrenvoLibs::ConfigLoader> loader;
  int gameLoads = 0;
  double gameAt = -1;

  BootWorld(double answerSeconds, float frameSeconds = 1.0f / 60.0f)
      : ServiceWorld("", frameSeconds, sdk::analytics::DependencyStatus::Missing) {
    sdk::remote_config::RemoteConfigOptions o;
    o.url = servicetest::DeadUrl("/tuning.json");  // refused: the fetch ends (failed) when its answer is due
    o.simulatedLatencySeconds = answerSeconds;
    remote = std::make_unique<sdk::remote_config::RemoteConfig>(o, sdk::MakeWorker("remote_config", clock),
                                                                mainThread);
    remote->SetDefaults(BrenvoLibs::RemoteDefaultsFromConfig());
    loader = std::make_unique<BrenvoLibs::ConfigLoader>(*remote);
    eng.container().BindInstance<BrenvoLibs::ConfigLoader>(loader.get());
    eng.container().BindInstance<BrenvoLibs::ServiceBootstrap>(bootstrap);
    eng.RegisterScene(std::string(kSceneBoot), [](engine::Scene& s) { BuildBootScene(s); });
    eng.RegisterScene("Game", [this](engine::Scene&) {
      if (++gameLoads == 1) gameAt = eng.time().time;
    });
    eng.LoadScene(kSceneBoot);
  }
  int ServiceStarts() const { return capture.Count("Could not resolve all analytics dependencies"); }
};

TEST(BootScreen, StaysAtLeastTwoSecondsWaitsForASlowServerAndNeverMoreThanFive) {
  struct Case {
    const char* what;
    double answer;  // seconds until the tuning server's answer
    double gameAt;
  };
  for (const Case c : {Case{"an early answer", 0.2, 2.0}, Case{"a slow server", 3.0, 3.0 + 5 * kTick},
                       Case{"a server that has not answered within 5 s", 30.0, 5.0}}) {
    SCOPED_TRACE(c.what);
    BootWorld w(c.answer);
    w.RunFor(8);
    EXPECT_EQ(w.gameLoads, 1);
    EXPECT_NEAR(w.gameAt, c.gameAt, kTick + 1.0 / 60) << "the play scene's load";
    EXPECT_EQ(w.ServiceStarts(), 1) << "the services start with the game";
  }
}

TEST(BootScreen, StartsTheGameOnceWhenAFrameHoldsSeveralTicks) {
  BootWorld w(0.2, 0.1f);  // five physics ticks a frame: the time runs out on several ticks of one frame
  w.RunFor(8);
  EXPECT_EQ(w.gameLoads, 1);
  EXPECT_NEAR(w.gameAt, 2.0, 0.1 + 1e-6);
  EXPECT_EQ(w.ServiceStarts(), 1);
}

TEST(BootScreen, TheBarFillsWithTheTimeGoneOfFiveSeconds) {
  BootWorld w(30.0);
  w.Frame();
  auto* fill = w.eng.activeScene()->Find("ProgressFill")->GetComponent<engine::Image>();
  for (double at : {1.0, 4.0}) {
    w.RunFor(at - w.eng.time().time);
    EXPECT_NEAR(fill->fillAmount(), at / 5.0, 0.02) << at << " s of five";
  }
}

}  // namespace
