// Plain types of the test-ads SDK: errors, rewards, requests, kinds, the initialisation status, and
// the events that ad objects raise on the SDK's thread.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace sdk::ads {

enum class AdKind { Banner, Interstitial, Rewarded, Native };
const char* AdKindName(AdKind kind);

enum class AdErrorCode { Internal, InvalidRequest, Network, NoFill, NotReady };

struct AdError {
  AdErrorCode code = AdErrorCode::Internal;
  std::string message;  // one line, for logs
};

struct Reward {
  std::string type;
  double amount = 0.0;
};

struct InitStatus {
  bool ready = true;
  std::string description;  // one line for logs
};

enum class BannerSize { Standard };  // 320x50
enum class BannerPosition { Top, Bottom };

// Built for every load; marks the listed devices as test devices, entries passed as they are.
class AdRequest {
 public:
  class Builder {
   public:
    Builder& AddTestDevice(std::string deviceId) {
      testDevices_.push_back(std::move(deviceId));
      return *this;
    }
    AdRequest Build() const { return AdRequest(testDevices_); }

   private:
    std::vector<std::string> testDevices_;
  };

  AdRequest() = default;
  const std::vector<std::string>& TestDevices() const { return testDevices_; }

 private:
  explicit AdRequest(std::vector<std::string> testDevices) : testDevices_(std::move(testDevices)) {}
  std::vector<std::string> testDevices_;
};

// An event of an ad object. Handlers added with Add (or +=) run on the SDK's thread, in the order
// they were added, and never after the ad object was destroyed. Add from any thread.
template <class... Args>
class AdEvent {
 public:
  using Handler = std::function<void(Args...)>;

  void Add(Handler handler) {
    std::lock_guard lock(mutex_);
    auto grown = handlers_ ? std::make_shared<std::vector<Handler>>(*handlers_)
                           : std::make_shared<std::vector<Handler>>();
    grown->push_back(std::move(handler));
    handlers_ = std::move(grown);
  }
  AdEvent& operator+=(Handler handler) {
    Add(std::move(handler));
    return *this;
  }
  std::size_t Count() const {
    std::lock_guard lock(mutex_);
    return handlers_ ? handlers_->size() : 0;
  }

  // The SDK raises the event. It runs the handlers as they were when it began (Add copies the list, so
  // raising takes no copy of it), so that one may add another or destroy the ad (and this event with
  // it): the rest are then skipped, as `alive` turns false.
  void Raise(const bool& alive, Args... args) const {
    std::shared_ptr<const std::vector<Handler>> handlers;
    {
      std::lock_guard lock(mutex_);
      handlers = handlers_;
    }
    if (!handlers) return;
    for (const Handler& handler : *handlers) {
      if (!alive) return;
      handler(args...);
    }
  }

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<const std::vector<Handler>> handlers_;  // replaced, never changed, once shared
};

}  // namespace sdk::ads
