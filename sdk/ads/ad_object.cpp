// The shared part of the test-ad objects.
#include "sdk/ads/ad_object.h"

#include "sdk/ads/ad_core.h"
#include "sdk/ads/ads_sdk.h"

namespace sdk::ads {

using detail::EventType;

AdObject::AdObject(std::shared_ptr<detail::SdkCore> core, AdKind kind, std::string adUnitId)
    : core_(std::move(core)), state_(core_->NewAd(kind, std::move(adUnitId))) {}

AdObject::~AdObject() {
  Kill();
}

std::shared_ptr<detail::SdkCore> AdObject::CoreOf(AdsSdk& sdk) {
  return sdk.core_;
}

void AdObject::Route(const Events& events) {
  using Deliver = std::function<void(const detail::EventData&)>;
  // Events is copied, so the lambda holds plain pointers to the derived object's event members and
  // they must live as long as it can run. The alive flag is captured by reference, so Raise
  // notices a handler that destroys the ad and skips the rest. Capturing state_ itself would make
  // the state own itself through deliver.
  state_->deliver = std::make_shared<const Deliver>([events, &alive = state_->alive](const auto& e) {
    switch (e.type) {
      case EventType::Loaded:
        if (events.loaded) events.loaded->Raise(alive);
        break;
      case EventType::FailedToLoad:
        if (events.failedToLoad) events.failedToLoad->Raise(alive, e.error);
        break;
      case EventType::Opening:
        if (events.opening) events.opening->Raise(alive);
        break;
      case EventType::Closed:
        if (events.closed) events.closed->Raise(alive);
        break;
      case EventType::LeavingApplication:
        if (events.leavingApplication) events.leavingApplication->Raise(alive);
        break;
      case EventType::FailedToShow:
        if (events.failedToShow) events.failedToShow->Raise(alive, e.error);
        break;
      case EventType::EarnedReward:
        if (events.earnedReward) events.earnedReward->Raise(alive, e.reward);
        break;
      case EventType::NativeLoaded:
        if (events.nativeLoaded) events.nativeLoaded->Raise(alive, e.nativeAd);
        break;
    }
  });
}

void AdObject::Load(const AdRequest& request) {
  (void)request;  // test devices change nothing here: every ad of this SDK is a test ad
  // Returns at once; the outcome arrives later as an event on the SDK's thread. Until then
  // Loaded() is false, even if an earlier ad was waiting.
  core_->Load(state_);
}

bool AdObject::Loaded() const {
  // The SDK's thread sets the flag while the game's thread may be asking.
  std::lock_guard lock(state_->mutex);
  return state_->loaded;
}

void AdObject::Present() {
  // Uses up the loaded ad, so a second call without a new load in between counts as not ready.
  core_->Show(state_);
}

void AdObject::Kill() {
  state_->Kill();
}

const std::string& AdObject::AdUnitId() const {
  return state_->adUnitId;
}

}  // namespace sdk::ads
