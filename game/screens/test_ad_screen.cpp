// The test-ad screen and banner bar: building them in the project scene, the countdown and the close.
#include "game/screens/test_ad_screen.h"

#include "engine/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/safe_area.h"
#include "engine/ui/text.h"
#include "game/screens/ui_builder.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Brenvo {

namespace ui = UiBuilder;

namespace {

// Shows a test ad as a full page with a countdown, plus a test banner bar, and reports what
// happens to the AdScreen it was handed. Create builds both hidden and wires their buttons to the
// component; Open stores the screen and restarts the count, Update advances it and announces its
// end, and Close or OnDestroy reports Closed. The stored pointer is the open state, and it is
// taken out before Closed is called, so one opening is reported closed once. The view reaches the
// component through a shared link that the component's destructor clears.
constexpr glm::vec4 kAdBackdrop{0.03f, 0.03f, 0.05f, 1};  // opaque: an ad covers the game
constexpr glm::vec4 kBannerColor{0.85f, 0.85f, 0.88f, 1};
constexpr float kBannerHeight = 150;  // a standard 320 x 50 banner at the reference width
// Float frame times summed over a countdown land a hair short of whole seconds.
constexpr double kTimeSlack = 1e-6;

}  // namespace

// ---- the component ----

TestAdScreenUi::TestAdScreenUi(const TestAdScreenUi& other)
    : ComponentOf<TestAdScreenUi>(other),
      panel(other.panel),
      kindLabel(other.kindLabel),
      countdownLabel(other.countdownLabel),
      closeButton(other.closeButton),
      banner(other.banner),
      autoClose(other.autoClose),
      autoCloseAfter(other.autoCloseAfter) {}

// Views may outlive the component, so clearing the link is what lets them notice. A copy has its
// own link, because the copy constructor leaves link_ to its initialiser, so destroying a clone
// does not cut off the original.
TestAdScreenUi::~TestAdScreenUi() {
  link_->ui = nullptr;
}

void TestAdScreenUi::OnCloned(const engine::CloneMap& map) {
  panel = map.Map(panel);
  kindLabel = map.MapComponent(kindLabel);
  countdownLabel = map.MapComponent(countdownLabel);
  closeButton = map.MapComponent(closeButton);
  banner = map.Map(banner);
}

void TestAdScreenUi::Open(sdk::ads::AdKind kind, double seconds, std::shared_ptr<sdk::ads::AdScreen> screen) {
  if (!screen) return;
  if (screen_) std::exchange(screen_, nullptr)->Closed();
  screen_ = std::move(screen);
  kind_ = kind;
  // A negative, infinite or NaN length becomes 0, which ends the countdown at the first Update; a
  // NaN would never pass the comparison there.
  seconds_ = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
  elapsed_ = 0;
  sinceEnd_ = 0;
  ended_ = false;
  skipFrame_ = true;
  if (kindLabel) kindLabel->text(kind == sdk::ads::AdKind::Rewarded ? "Rewarded video" : "Interstitial");
  if (panel) panel->SetActive(true);
  // Without this the previous ad's countdown text and close button would stay visible until the
  // next Update.
  Refresh();
}

// A rewarded ad offers its close from the start, an interstitial only after the countdown. Refresh
// shows the button by this answer and Close accepts a press by it, so the two agree.
bool TestAdScreenUi::CloseOffered() const {
  return IsOpen() && (kind_ == sdk::ads::AdKind::Rewarded || ended_);
}

bool TestAdScreenUi::Close() {
  if (!CloseOffered()) return false;
  // Moved to a local so that IsOpen is already false and the page hidden when Closed runs; the
  // local also keeps the screen alive during the call.
  std::shared_ptr<sdk::ads::AdScreen> closing = std::exchange(screen_, nullptr);
  if (panel) panel->SetActive(false);
  closing->Closed();
  return true;
}

void TestAdScreenUi::Update() {
  if (!screen_) return;
  // The hand-off opens the ad at the start of a frame whose time passed before it: not counted.
  const double dt = std::exchange(skipFrame_, false) ? 0.0 : time().unscaledDeltaTime;
  if (!ended_) {
    elapsed_ += dt;
    // With a 5 second ad, a sum of 4.9999995 already counts as done; without the slack the end
    // would slip by a frame.
    if (elapsed_ + kTimeSlack >= seconds_) {
      // Set before the call, so the end is announced once and CountdownOver is already true for
      // whoever is told.
      ended_ = true;
      screen_->CountdownEnded();
    }
  } else if (autoClose) {
    // Reached from the frame after the end was announced, so even an autoCloseAfter of 0 leaves
    // the ad open for one more Update.
    sinceEnd_ += dt;
    if (sinceEnd_ + kTimeSlack >= autoCloseAfter) {
      Close();
      // Skips Refresh: the page is hidden now, and an ad opened from within Closed has already
      // refreshed itself.
      return;
    }
  }
  Refresh();
}

void TestAdScreenUi::Refresh() {
  const bool rewarded = kind_ == sdk::ads::AdKind::Rewarded;
  if (countdownLabel) {
    // Rounds up, so 2.4 seconds left shows 3. Taking the slack off first keeps 3.0000004 at 3
    // instead of jumping to 4.
    const int left = static_cast<int>(std::ceil(std::max(0.0, seconds_ - elapsed_) - kTimeSlack));
    if (!ended_)
      countdownLabel->text(rewarded ? "Reward in " + std::to_string(left) : std::to_string(left));
    else
      countdownLabel->text(rewarded ? "Reward earned" : "");
  }
  if (closeButton) closeButton->gameObject().SetActive(CloseOffered());
}

void TestAdScreenUi::OnDestroy() {
  if (screen_) std::exchange(screen_, nullptr)->Closed();
  // A banner's screen is only released; it gets no Closed call.
  bannerScreen_.reset();
}

void TestAdScreenUi::ShowBanner(const std::string& adUnitId, sdk::ads::BannerPosition position,
                                std::shared_ptr<sdk::ads::AdScreen> screen) {
  // Unit and screen are stored even without a bar, so BannerShown and HideBanner still follow
  // them. A banner already up is replaced without a call to its screen.
  bannerUnit_ = adUnitId;
  bannerScreen_ = std::move(screen);
  if (!banner) return;
  auto& rt = engine::RectTransform::Ensure(*banner);
  // Anchors and pivot share this edge, so at offset 0 the bar lies inside its parent: at the top,
  // a pivot of 1 makes it hang down. The anchors span the width, so a size x of 0 means full
  // width.
  const float edge = position == sdk::ads::BannerPosition::Top ? 1.0f : 0.0f;
  rt.anchorMin({0.0f, edge});
  rt.anchorMax({1.0f, edge});
  rt.pivot({0.5f, edge});
  rt.anchoredPosition({0, 0});
  rt.sizeDelta({0, kBannerHeight});
  banner->SetActive(true);
}

void TestAdScreenUi::HideBanner(const std::string& adUnitId) {
  // If unit B has replaced A, a late request to hide A leaves B up.
  if (adUnitId != bannerUnit_) return;
  bannerUnit_.clear();
  bannerScreen_.reset();
  if (banner) banner->SetActive(false);
}

void TestAdScreenUi::ClickBanner() {
  if (bannerScreen_) bannerScreen_->Clicked();
}

// ---- the view ----

std::shared_ptr<TestAdScreen> TestAdScreen::Create(engine::Engine& engine, engine::GameObject* parent) {
  engine::Scene& s = engine.projectScene();
  engine::GameObject& root = s.CreateObject("TestAdScreen", parent);
  engine::RectTransform::Ensure(root);
  root.AddComponent<engine::Canvas>().sortingOrder(kTestAdSortingOrder);
  root.AddComponent<engine::CanvasScaler>().matchWidthOrHeight(0.5f);
  auto& screen = root.AddComponent<TestAdScreenUi>();

  // The banner first, so that a full-screen ad draws over it.
  engine::GameObject& bannerArea = ui::Fill(s, "BannerArea", root);
  bannerArea.AddComponent<engine::SafeArea>();
  engine::GameObject& bar = ui::Object(s, "TestBanner", bannerArea, {0.5f, 0.0f}, {0, kBannerHeight});
  bar.AddComponent<engine::Image>().color(kBannerColor);
  bar.AddComponent<engine::Button>().AddListener([&screen] { screen.ClickBanner(); });
  ui::Label(s, "Mark", bar, {0.5f, 0.5f}, {1000, kBannerHeight}, 56, {0, 0}, "Test banner", ui::kInk);
  bar.SetActive(false);
  screen.banner = &bar;

  // The page: its backdrop takes every touch, so nothing of the game below reacts while it is open.
  engine::GameObject& page = ui::Fill(s, "AdPanel", root);
  page.AddComponent<engine::Image>().color(kAdBackdrop);
  // The backdrop covers the whole canvas, while the texts and the close button keep to the safe
  // area within it.
  engine::GameObject& safe = ui::Fill(s, "Safe", page);
  safe.AddComponent<engine::SafeArea>();
  ui::Label(s, "TestAdMark", safe, {0.5f, 0.5f}, {1000, 200}, 150, {0, 520}, "TEST AD", ui::kAccent);
  ui::Label(s, "Notice", safe, {0.5f, 0.5f}, {1000, 90}, 56, {0, 360}, "This is a test advertisement");
  screen.kindLabel = &ui::Label(s, "Kind", safe, {0.5f, 0.5f}, {1000, 120}, 80, {0, 120});
  screen.countdownLabel = &ui::Label(s, "Countdown", safe, {0.5f, 0.5f}, {1000, 160}, 110, {0, -120});
  engine::Button& close =
      ui::Button(s, "CloseButton", safe, {1.0f, 1.0f}, {280, 130}, {-180, -110}, "CLOSE", ui::kWhite, 56);
  close.AddListener([&screen] { screen.Close(); });
  screen.closeButton = &close;
  page.SetActive(false);
  screen.panel = &page;

  return std::make_shared<TestAdScreen>(screen.link());
}

void TestAdScreen::Open(sdk::ads::AdKind kind, double seconds, std::shared_ptr<sdk::ads::AdScreen> screen) {
  if (TestAdScreenUi* u = ui())
    u->Open(kind, seconds, std::move(screen));
  else if (screen)
    screen->Closed();  // nowhere to show it: it must not stay open for ever
}

void TestAdScreen::ShowBanner(const std::string& adUnitId, sdk::ads::BannerSize,
                              sdk::ads::BannerPosition position, std::shared_ptr<sdk::ads::AdScreen> screen) {
  if (TestAdScreenUi* u = ui()) u->ShowBanner(adUnitId, position, std::move(screen));
}

void TestAdScreen::HideBanner(const std::string& adUnitId) {
  if (TestAdScreenUi* u = ui()) u->HideBanner(adUnitId);
}

bool TestAdScreen::Close() {
  TestAdScreenUi* u = ui();
  return u && u->Close();
}

bool TestAdScreen::IsOpen() const {
  const TestAdScreenUi* u = ui();
  return u && u->IsOpen();
}

void TestAdScreen::SetAutoClose(bool on, float afterSeconds) {
  if (TestAdScreenUi* u = ui()) {
    u->autoClose = on;
    u->autoCloseAfter = afterSeconds;
  }
}

}  // namespace Brenvo
