// The presenter that hands the SDK's showing requests to the game's UI on the main thread.
#include "game/services/test_ad_presenter.h"

#include "sdk/dispatch/main_thread_queue.h"

namespace Brenvo {

MainThreadAdPresenter::MainThreadAdPresenter(sdk::MainThreadQueue& queue, std::weak_ptr<TestAdView> view)
    : queue_(queue), view_(std::move(view)) {}

bool MainThreadAdPresenter::Present(sdk::ads::AdKind kind, double seconds,
                                    std::shared_ptr<sdk::ads::AdScreen> screen) {
  // expired() only: the SDK's thread never holds the view, so it is never destroyed there.
  if (view_.expired()) return false;
  queue_.Post([view = view_, kind, seconds, screen = std::move(screen)] {
    if (auto v = view.lock())
      v->Open(kind, seconds, screen);
    else
      screen->Closed();
  });
  return true;
}

void MainThreadAdPresenter::ShowBanner(const std::string& adUnitId, sdk::ads::BannerSize size,
                                       sdk::ads::BannerPosition position,
                                       std::shared_ptr<sdk::ads::AdScreen> screen) {
  queue_.Post([view = view_, adUnitId, size, position, screen = std::move(screen)] {
    if (auto v = view.lock()) v->ShowBanner(adUnitId, size, position, screen);
  });
}

void MainThreadAdPresenter::HideBanner(const std::string& adUnitId) {
  queue_.Post([view = view_, adUnitId] {
    if (auto v = view.lock()) v->HideBanner(adUnitId);
  });
}

}  // namespace Brenvo
