// Day stamps: the system clock reads the local calendar day of the device's time zone, and the settable
// clock takes only real stamps.
#include "game/core/clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// Sets TZ for one test and puts the previous value back.
class ZoneScope {
 public:
  explicit ZoneScope(const char* zone) {
    if (const char* old = std::getenv("TZ")) saved_ = old, hadOld_ = true;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ZoneScope() {
    if (hadOld_)
      setenv("TZ", saved_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  std::string saved_;
  bool hadOld_ = false;
};

std::time_t LateOnNewYearsEveUtc() {
  return 1767223800;
}  // 2025-12-31 23:30:00 UTC

TEST(DeviceClock, TheSystemClockStampsTheLocalDayOfTheZone) {
  struct Case {
    const char* zone;  // POSIX form: the offset is the one to add to local time to get UTC
    const char* day;
  };
  for (Case c : {Case{"UTC0", "20251231"}, Case{"EAST-14", "20260101"}, Case{"WEST10", "20251231"},
                 Case{"HALF-0:45", "20260101"}}) {
    ZoneScope zone(c.zone);
    EXPECT_EQ(SystemDeviceClock(&LateOnNewYearsEveUtc).TodayYYYYMMDD(), c.day) << c.zone;
  }
}

TEST(DeviceClock, SettableClockTakesEightDigitStamps) {
  SettableDeviceClock clock;
  clock.Set(2026, 3, 9);
  EXPECT_EQ(clock.TodayYYYYMMDD(), "20260309");
  clock.Set("20251231");
  EXPECT_EQ(clock.TodayYYYYMMDD(), "20251231");
  EXPECT_DEATH(clock.Set("2025-12-31"), "eight digits");
  EXPECT_DEATH(clock.Set(2026, 13, 1), "not a calendar date");
}

}  // namespace
