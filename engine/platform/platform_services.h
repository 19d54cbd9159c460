// What the game needs of the device beyond the engine: opening links, the vibrator, network
// reachability and the data folder. Each backend (headless, desktop, web, phones) supplies one; it is
// bound in the project container. The headless one records every call for tests and the run report.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

enum class Reachability { NotReachable, ViaCarrierDataNetwork, ViaLocalAreaNetwork };

class PlatformServices {
 public:
  virtual ~PlatformServices() = default;
  // Hands the link to the system (never through a shell). False when nothing could open it.
  virtual bool OpenURL(const std::string& url) = 0;
  virtual bool HasVibrator() const = 0;
  virtual void Vibrate(int64_t milliseconds) = 0;
  virtual void Vibrate(const std::vector<int64_t>& pattern, int32_t repeat) = 0;
  virtual void CancelVibration() = 0;
  virtual Reachability InternetReachability() const = 0;
  virtual std::string DataPath() const = 0;    // the player's persistent folder, without a trailing '/'
  virtual std::string TargetName() const = 0;  // "headless", "desktop", "web", "android", "ios"
};

// Records what was asked; answers from settings. Used headless and in tests. The record keeps the first
// `maxRecorded` links and vibrations of each kind and counts the rest, so a long headless run stays flat.
class RecordingPlatform : public PlatformServices {
 public:
  // The vibration record's room is taken at once: a chop vibrates, and a frame must not allocate.
  explicit RecordingPlatform(std::string dataPath) : dataPath_(std::move(dataPath)) {
    vibrations.reserve(maxRecorded);
  }
  bool OpenURL(const std::string& url) override {
    if (openedUrls.size() < maxRecorded)
      openedUrls.push_back(url);
    else
      ++dropped;
    return true;
  }
  bool HasVibrator() const override { return hasVibrator; }
  void Vibrate(int64_t milliseconds) override {
    if (vibrations.size() < maxRecorded)
      vibrations.push_back(milliseconds);
    else
      ++dropped;
  }
  void Vibrate(const std::vector<int64_t>& pattern, int32_t) override {
    for (int64_t ms : pattern) Vibrate(ms);
  }
  void CancelVibration() override { ++cancels; }
  Reachability InternetReachability() const override { return reachability; }
  std::string DataPath() const override { return dataPath_; }
  std::string TargetName() const override { return "headless"; }

  bool hasVibrator = true;
  Reachability reachability = Reachability::ViaLocalAreaNetwork;
  std::vector<std::string> openedUrls;
  std::vector<int64_t> vibrations;
  int cancels = 0;
  size_t maxRecorded = 4096;
  int64_t dropped = 0;  // calls not kept once a record was full

 private:
  std::string dataPath_;
};

}  // namespace engine
