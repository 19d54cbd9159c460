// Day stamps from the device's clock.
#include "game/core/clock.h"

#include "engine/core/assert.h"

#include <cctype>
#include <cstdio>
#include <time.h>

namespace {
bool IsStamp(const std::string& s) {
  if (s.size() != 8) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}
}  // namespace

std::string DeviceClock::LocalStamp(std::time_t moment) {
  tzset();  // a zone changed while the game runs (travel, settings) counts from the next stamp on
  std::tm local{};
  if (!localtime_r(&moment, &local)) return "19700101";  // only for moments the C library cannot place
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  return buf;
}

std::string SystemDeviceClock::TodayYYYYMMDD() const {
  return LocalStamp(now_ ? now_() : std::time(nullptr));
}

SettableDeviceClock::SettableDeviceClock(std::string today) {
  Set(std::move(today));
}

void SettableDeviceClock::Set(std::string today) {
  ENGINE_ASSERT(IsStamp(today), "SettableDeviceClock::Set: a day stamp is eight digits, yyyyMMdd");
  today_ = std::move(today);
}

void SettableDeviceClock::Set(int year, int month, int day) {
  ENGINE_ASSERT(year >= 0 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= 31,
                "SettableDeviceClock::Set: not a calendar date");
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", year, month, day);
  today_ = buf;
}
