// The desktop's PlatformServices: links opened by SDL (handed over as data, never through a shell), the
// vibrator through SDL haptics when the machine has a rumble device (else nothing), network reachability
// from the kernel's routing table, and the player's data folder (SDL's preference path unless --data-dir).
// No SDL header leaks from here; the openers, the rumble device and the clock can be swapped for tests.
#pragma once

#include "engine/platform/platform_services.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// A vibrator: SDL haptics on the desktop, a fake in tests.
class Rumble {
 public:
  virtual ~Rumble() = default;
  virtual bool Available() = 0;  // opens the device on first call
  virtual void Play(uint32_t milliseconds) = 0;
  virtual void Stop() = 0;
};

// The first haptic device that can rumble; Available() is false when there is none.
std::unique_ptr<Rumble> MakeSdlRumble();

// The player's data folder from SDL (created by SDL if missing), without a trailing '/'. Empty, with the
// reason in `error`, when SDL can't name one.
std::string SdlPreferencePath(std::string* error);

struct DesktopPlatformOptions {
  std::string dataDir;                               // --data-dir; empty: SdlPreferencePath()
  std::function<bool(const char*)> openUrl;          // empty: SDL_OpenURL
  std::unique_ptr<Rumble> rumble;                    // empty: MakeSdlRumble()
  std::function<uint64_t()> clockMs;                 // empty: SDL_GetTicks64
  std::string routeTable = "/proc/net/route";        // IPv4 routes (Linux)
  std::string route6Table = "/proc/net/ipv6_route";  // IPv6 routes (Linux)
};

class DesktopPlatform : public engine::PlatformServices {
 public:
  // Null, with the reason in `error`, only when no data folder can be had.
  static std::unique_ptr<DesktopPlatform> Create(DesktopPlatformOptions options, std::string* error);

  // The URL goes to the opener as one argument, byte for byte. False for an empty URL or when the opener
  // fails (said on the log).
  bool OpenURL(const std::string& url) override;
  bool HasVibrator() const override;
  void Vibrate(int64_t milliseconds) override;
  // Android's pattern: waits and buzzes alternate, starting with a wait (ms); `repeat` is the index the
  // pattern loops back to, or -1 to play it once. Stepped by Update().
  void Vibrate(const std::vector<int64_t>& pattern, int32_t repeat) override;
  void CancelVibration() override;
  // A default route (IPv4 or IPv6) in the routing table counts as reachable over the local network; none
  // means not reachable. Where the table can't be read (not Linux) the answer is reachable and the network
  // request itself reports failure. Reads a small kernel file (at most once per kReachabilityRecheckMs,
  // allocating nothing): no waiting on the network.
  engine::Reachability InternetReachability() const override;
  static constexpr uint64_t kReachabilityRecheckMs = 2000;  // a lost network shows within 2 s
  std::string DataPath() const override { return dataPath_; }
  std::string TargetName() const override { return "desktop"; }

  // Once a frame: moves a vibration pattern on. Allocates nothing.
  void Update();

 private:
  explicit DesktopPlatform(DesktopPlatformOptions options, std::string dataPath);
  void StartSegment(uint64_t now);
  engine::Reachability ReadReachability() const;

  DesktopPlatformOptions options_;
  std::string dataPath_;
  std::vector<int64_t> pattern_;
  int32_t repeat_ = -1;
  size_t index_ = 0;
  uint64_t segmentEnd_ = 0;
  bool patternActive_ = false;
  bool buzzing_ = false;
  mutable engine::Reachability reachability_ = engine::Reachability::NotReachable;
  mutable uint64_t reachabilityCheckedMs_ = 0;
  mutable bool reachabilityKnown_ = false;
};

}  // namespace platform
