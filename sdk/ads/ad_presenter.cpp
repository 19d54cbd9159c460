// What the presenter reports about a showing, and the built-in headless viewer.
#include "sdk/ads/ad_presenter.h"

#include "sdk/ads/ad_core.h"
#include "sdk/ads/rewarded_video.h"

namespace sdk::ads {

namespace {

using detail::EventType;

// Follows the `viewer` setting on the SDK's own clock, so headless runs repeat.
class HeadlessPresenter final : public AdPresenter {
 public:
  HeadlessPresenter(detail::SdkCore& core, Viewer viewer) : core_(core), viewer_(viewer) {}

  bool Present(AdKind kind, double seconds, std::shared_ptr<AdScreen> screen) override {
    (void)kind;
    switch (viewer_) {
      case Viewer::FailShow:
        // SdkCore::Present turns false into FailedToShow for a rewarded video and a log warning
        // for an interstitial; no Opening follows.
        return false;
      case Viewer::CloseEarly:
        // With a duration of 5 the close comes at 2.5 seconds. CountdownEnded is not reported, so
        // no reward falls due. The captured pointer keeps the screen alive until then, as
        // SdkCore::Present lets go of its own.
        core_.Post(seconds / 2.0, [screen] { screen->Closed(); });
        return true;
      case Viewer::Watch:
        core_.Post(seconds, [screen] {
          // The countdown has to be reported first: OnCountdownEnded ignores a screen that is
          // already closed, and the reward would be lost.
          screen->CountdownEnded();
          screen->Closed();
        });
        return true;
    }
    return false;
  }
  void ShowBanner(const std::string&, BannerSize, BannerPosition, std::shared_ptr<AdScreen>) override {}
  void HideBanner(const std::string&) override {}

 private:
  // A plain reference, since a shared pointer back to the core would keep both alive forever.
  detail::SdkCore& core_;  // owns this presenter
  Viewer viewer_;
};

Reward TestReward() {
  return {RewardedVideo::kRewardType, RewardedVideo::kRewardAmount};
}

}  // namespace

namespace detail {
std::shared_ptr<AdPresenter> MakeHeadlessPresenter(SdkCore& core, Viewer viewer) {
  return std::make_shared<HeadlessPresenter>(core, viewer);
}
}  // namespace detail

AdScreen::AdScreen(std::weak_ptr<detail::SdkCore> core, std::weak_ptr<detail::AdState> ad, AdKind kind)
    : core_(std::move(core)), ad_(std::move(ad)), kind_(kind) {}

// Each report runs as a task on the SDK's thread, which alone touches the screen's flags.
void AdScreen::Report(void (AdScreen::*step)(detail::SdkCore&, const std::shared_ptr<detail::AdState>&)) {
  // The presenter may keep a screen longer than the SDK or the ad lives; a late report then does
  // nothing.
  const auto owner = core_.lock();
  if (!owner) return;
  owner->Post(0.0, [self = shared_from_this(), step] {
    // Locked again because the core or the ad may have gone between the report and this task.
    const auto core = self->core_.lock();
    const auto ad = self->ad_.lock();
    if (core && ad) ((*self).*step)(*core, ad);
  });
}

void AdScreen::CountdownEnded() {
  Report(&AdScreen::OnCountdownEnded);
}
void AdScreen::Closed() {
  Report(&AdScreen::OnClosed);
}
void AdScreen::Clicked() {
  Report(&AdScreen::OnClicked);
}

void AdScreen::OnCountdownEnded(detail::SdkCore& core, const std::shared_ptr<detail::AdState>& ad) {
  if (closed_ || countdownEnded_) return;
  countdownEnded_ = true;
  if (kind_ != AdKind::Rewarded) return;
  // For a watched video, EarnFirst gives EarnedReward, then Closed. CloseFirst only notes the debt
  // here, and OnClosed pays it, giving Closed, then EarnedReward.
  if (core.settings.rewardOrder == RewardOrder::EarnFirst) {
    detail::SdkCore::Deliver(ad, {EventType::EarnedReward, {}, TestReward(), nullptr});
  } else {
    rewardOwed_ = true;
  }
}

void AdScreen::OnClosed(detail::SdkCore&, const std::shared_ptr<detail::AdState>& ad) {
  // A banner has no close of its own; its Closed event is part of a click.
  if (closed_ || kind_ == AdKind::Banner) return;
  closed_ = true;
  detail::SdkCore::Deliver(ad, {EventType::Closed, {}, {}, nullptr});
  // Deliver checks the ad again, so a Closed handler that destroys it also ends the reward.
  if (rewardOwed_) {
    rewardOwed_ = false;
    detail::SdkCore::Deliver(ad, {EventType::EarnedReward, {}, TestReward(), nullptr});
  }
}

void AdScreen::OnClicked(detail::SdkCore&, const std::shared_ptr<detail::AdState>& ad) {
  // Each click on a banner gives the whole round of three events, as closed_ stays false for
  // banners.
  if (kind_ == AdKind::Banner) {
    detail::SdkCore::Deliver(ad, {EventType::Opening, {}, {}, nullptr});
    detail::SdkCore::Deliver(ad, {EventType::LeavingApplication, {}, {}, nullptr});
    detail::SdkCore::Deliver(ad, {EventType::Closed, {}, {}, nullptr});
  } else if (kind_ == AdKind::Interstitial && !closed_) {
    detail::SdkCore::Deliver(ad, {EventType::LeavingApplication, {}, {}, nullptr});
  }
}
}  // namespace sdk::ads
