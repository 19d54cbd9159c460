// Run speed from the combo, with the default tuning.
#include "game/level/speed_helper.h"

#include "game/core/config.h"

#include <gtest/gtest.h>

// Drives SpeedHelper through its static calls, first with the default limits and then with odd
// ones, and resets Config at the end because its values are shared by the whole process.
TEST(SpeedHelper, FollowsTheComboWithinBounds) {
  BrenvoLibs::Config::ResetDefaults();
  struct Case {
    int combo;
    float counter;
    float speed;
  };
  // Below combo 5 the speed fits combo + counter + 1.2, capped at 8: combo 4 with counter 9 would
  // give 14.2. Combo 5 goes straight to 8.
  const Case cases[] = {{1, 0, 2.2f}, {1, 1, 3.2f}, {4, 0, 5.2f}, {4, 1, 6.2f},
                        {5, 0, 8},    {5, 3, 8},    {4, 9, 8}};
  for (const Case& c : cases) {
    SpeedHelper::UpdateSpeed(c.combo, c.counter);
    EXPECT_FLOAT_EQ(SpeedHelper::Speed(), c.speed) << c.combo << " " << c.counter;
  }
  SpeedHelper::OnContinue(0);
  EXPECT_FLOAT_EQ(SpeedHelper::Speed(), 2);
  SpeedHelper::OnContinue(6.5f);
  EXPECT_FLOAT_EQ(SpeedHelper::Speed(), 6.5f);
  SpeedHelper::OnGameOver();
  EXPECT_FLOAT_EQ(SpeedHelper::Speed(), 0);
  BrenvoLibs::Config::MinSpeed = 9;  // a remote value above the maximum stays well defined
  SpeedHelper::UpdateSpeed(1, 0);
  EXPECT_FLOAT_EQ(SpeedHelper::Speed(), 8);
  BrenvoLibs::Config::ResetDefaults();
}

TEST(SpeedHelper, ServedSpeedsOfZeroOrBelowNeverStopTheRun) {
  struct Case {
    float min, max;
    float start, top;  // OnStartGame's speed, and combo 5's
  };
  // A minimum of 0 or below falls back to 2. A maximum of 0 or below falls back to the minimum in
  // force, so {3, -4} runs at 3 even at combo 5.
  for (const Case c : {Case{0, 8, 2, 8}, Case{-1, 0, 2, 2}, Case{3, -4, 3, 3}, Case{2, 8, 2, 8}}) {
    SCOPED_TRACE(std::to_string(c.min) + " " + std::to_string(c.max));
    BrenvoLibs::Config::MinSpeed = c.min;
    BrenvoLibs::Config::MaxSpeed = c.max;
    SpeedHelper::OnStartGame();
    EXPECT_FLOAT_EQ(SpeedHelper::Speed(), c.start);
    SpeedHelper::UpdateSpeed(1, 0);
    EXPECT_GT(SpeedHelper::Speed(), 0.0f);
    SpeedHelper::UpdateSpeed(5, 0);
    EXPECT_FLOAT_EQ(SpeedHelper::Speed(), c.top);
    SpeedHelper::OnContinue(0);
    EXPECT_FLOAT_EQ(SpeedHelper::Speed(), c.start);
  }
  BrenvoLibs::Config::ResetDefaults();
}
