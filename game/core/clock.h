// The device's calendar day, as the rating check and the rate popup stamp it: "yyyyMMdd" in the device's
// local time zone. One interface, bound in the project container; tests bind a clock they set.
#pragma once

#include <ctime>
#include <string>

class DeviceClock {
 public:
  virtual ~DeviceClock() = default;
  // Today's local date: eight digits, year, month, day ("20260314").
  virtual std::string TodayYYYYMMDD() const = 0;

  // The local date of `moment` in the process's time zone (TZ), in the same format.
  static std::string LocalStamp(std::time_t moment);
};

// The real clock: the system time seen in the local time zone.
class SystemDeviceClock : public DeviceClock {
 public:
  using NowFn = std::time_t (*)();
  // `now` answers the current time; the system's when null (tests pass a fixed moment).
  explicit SystemDeviceClock(NowFn now = nullptr) : now_(now) {}
  std::string TodayYYYYMMDD() const override;

 private:
  NowFn now_;
};

// A clock that shows the day it was set to, until set again.
class SettableDeviceClock : public DeviceClock {
 public:
  explicit SettableDeviceClock(std::string today = "20260101");
  // A stamp of eight digits; anything else is a programmer's error.
  void Set(std::string today);
  void Set(int year, int month, int day);
  std::string TodayYYYYMMDD() const override { return today_; }

 private:
  std::string today_;
};
