// Haptics: the device is asked for its vibrator at first use only, and every cut asks for one 10 ms buzz
// while the haptics switch is on, none while it is off.
#include "game/run/vibration.h"

#include "tests/game/run/run_world.h"
#include <gtest/gtest.h>

namespace {

using BrenvoLibs::Config;
using runtest::RunWorld;

TEST(Vibration, TheDeviceIsAskedOnlyAtFirstUse) {
  for (bool hasVibrator : {true, false}) {
    SCOPED_TRACE(hasVibrator ? "with a vibrator" : "without one");
    runtest::CountingPlatform device("/nonexistent/twinchop-test");
    device.hasVibrator = hasVibrator;
    Vibration v(device);
    EXPECT_EQ(device.lookups, 0);
    EXPECT_FALSE(v.looked());

    v.Vibrate(10);
    EXPECT_EQ(device.lookups, 1);
    v.Vibrate(10);
    v.Vibrate({5, 20}, -1);
    EXPECT_EQ(v.HasVibrator(), hasVibrator);
    v.Cancel();
    EXPECT_EQ(device.lookups, 1);
    EXPECT_TRUE(v.looked());
    if (hasVibrator) {
      EXPECT_EQ(device.vibrations, (std::vector<int64_t>{10, 10, 5, 20}));
      EXPECT_EQ(device.cancels, 1);
    } else {
      EXPECT_TRUE(device.vibrations.empty());
      EXPECT_EQ(device.cancels, 0);
    }
  }
}

TEST(Vibration, EachCutAsksForTenMillisecondsWhileHapticsAreOn) {
  for (bool haptics : {true, false}) {
    SCOPED_TRACE(haptics ? "haptics on" : "haptics off");
    RunWorld w;
    Config::Vibration = haptics;
    SliceableData& apple = w.NewFruitData("Apple", glm::vec4(1), glm::vec4(1));
    engine::GameObject& fruit = w.Fruit(apple);
    // Two cuts in one tick, then one more a frame later.
    w.main.player->OnTriggerEnter(RunWorld::Piece(fruit, 0));
    w.second.player->OnTriggerEnter(RunWorld::Piece(fruit, 1));
    w.Frame();
    w.main.player->OnTriggerEnter(RunWorld::Piece(fruit, 2));
    ASSERT_EQ(w.score->Score(), 3);
    if (haptics) {
      EXPECT_EQ(w.platform.vibrations, (std::vector<int64_t>{10, 10, 10}));
      EXPECT_EQ(w.platform.lookups, 1);
    } else {
      EXPECT_TRUE(w.platform.vibrations.empty());
      EXPECT_EQ(w.platform.lookups, 0) << "with haptics off the device is never asked";
      EXPECT_FALSE(w.vibration.looked());
    }
  }
}

}  // namespace
