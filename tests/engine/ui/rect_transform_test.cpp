// Anchored layout on phones of two aspect ratios, the canvas scaler, screen <-> canvas conversion, the cache
// following its inputs, and the safe-area panel.
#include "engine/ui/rect_transform.h"

#include "engine/ui/canvas.h"
#include "engine/ui/safe_area.h"
#include "engine/ui/ui_context.h"

#include "tests/engine/ui/ui_fixture.h"
#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace engine;

void ExpectRect(const Rect& r, glm::vec2 min, glm::vec2 size) {
  EXPECT_NEAR(r.min.x, min.x, 1e-3f);
  EXPECT_NEAR(r.min.y, min.y, 1e-3f);
  EXPECT_NEAR(r.size.x, size.x, 1e-3f);
  EXPECT_NEAR(r.size.y, size.y, 1e-3f);
}

RectTransform& Place(GameObject& o, glm::vec2 aMin, glm::vec2 aMax, glm::vec2 pivot, glm::vec2 pos,
                     glm::vec2 size) {
  auto& rt = RectTransform::Ensure(o);
  rt.anchorMin(aMin);
  rt.anchorMax(aMax);
  rt.pivot(pivot);
  rt.anchoredPosition(pos);
  rt.sizeDelta(size);
  return rt;
}

TEST(UiRectTransform, AnchorsOnSixteenByNineAndTwentyOneByNine) {
  // Portrait phones 1080 wide; the scaler matches the width, so the canvas grows taller on the longer phone.
  for (int height : {1920, 2520}) {
    SCOPED_TRACE(height);
    uitest::UiFixture f(1080, height);
    const float h = static_cast<float>(height);
    auto make = [&](const char* n) -> GameObject& { return f.scene->CreateObject(n, f.canvasObject); };
    RectTransform& topBar = Place(make("top"), {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 200});
    RectTransform& centre =
        Place(make("centre"), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -100}, {400, 200});
    RectTransform& corner = Place(make("corner"), {1, 0}, {1, 0}, {1, 0}, {-20, 20}, {300, 150});
    RectTransform& half = Place(make("half"), {0, 0}, {0.5f, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    RectTransform& inset = Place(make("inset"), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    inset.Stretch(10, 20, 30, 40);

    ExpectRect(f.canvasObject->GetComponent<RectTransform>()->rect(), {0, 0}, {1080, h});
    ExpectRect(topBar.canvasRect(), {0, h - 200}, {1080, 200});
    ExpectRect(centre.canvasRect(), {340, h / 2 - 200}, {400, 200});
    ExpectRect(corner.canvasRect(), {760, 20}, {300, 150});
    ExpectRect(half.canvasRect(), {0, 0}, {540, h});
    ExpectRect(inset.canvasRect(), {10, 20}, {1080 - 40, h - 60});
    EXPECT_NEAR(inset.offsetMin().x, 10, 1e-4f);
    EXPECT_NEAR(inset.offsetMax().y, -40, 1e-4f);

    // Screen pixels have y down: the top bar holds the screen's top edge, the centre button its middle.
    EXPECT_TRUE(topBar.ContainsScreenPoint({540, 5}));
    EXPECT_FALSE(topBar.ContainsScreenPoint({540, 205}));
    EXPECT_TRUE(centre.ContainsScreenPoint({540, h / 2 + 150}));
    EXPECT_FALSE(centre.ContainsScreenPoint({540, h / 2 - 50}));
  }
}

TEST(UiCanvasScaler, ScaleFactorForScreenAndMatch) {
  using Mode = CanvasScaler::ScreenMatchMode;
  struct Case {
    int w, h;
    Mode mode;
    float match;
    float scale;
  };
  const Case cases[] = {
      {1080, 1920, Mode::MatchWidthOrHeight, 0, 1.0f},
      {2160, 3840, Mode::MatchWidthOrHeight, 0, 2.0f},
      {720, 1280, Mode::MatchWidthOrHeight, 0.5f, 2.0f / 3.0f},
      {1080, 2520, Mode::MatchWidthOrHeight, 0, 1.0f},
      {1080, 2520, Mode::MatchWidthOrHeight, 1, 1.3125f},
      {1080, 2520, Mode::MatchWidthOrHeight, 0.5f, std::sqrt(1.3125f)},
      {1920, 1080, Mode::MatchWidthOrHeight, 0.5f, 1.0f},  // landscape: the two shares cancel out
      {1080, 2520, Mode::Expand, 0, 1.0f},
      {1080, 2520, Mode::Shrink, 0, 1.3125f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " match " + std::to_string(c.match));
    uitest::UiFixture f(c.w, c.h);
    f.scaler->screenMatchMode(c.mode);
    f.scaler->matchWidthOrHeight(c.match);
    EXPECT_NEAR(f.canvas->scaleFactor(), c.scale, 1e-4f);
    const glm::vec2 size = f.canvasObject->GetComponent<RectTransform>()->rect().size;
    EXPECT_NEAR(size.x, static_cast<float>(c.w) / c.scale, 1e-2f);
    EXPECT_NEAR(size.y, static_cast<float>(c.h) / c.scale, 1e-2f);
    // A screen point goes to the canvas and back.
    const glm::vec2 p{100, 300};
    const glm::vec2 back = f.canvas->CanvasToScreen(f.canvas->ScreenToCanvas(p));
    EXPECT_NEAR(back.x, p.x, 1e-3f);
    EXPECT_NEAR(back.y, p.y, 1e-3f);
  }

  uitest::UiFixture f;
  f.scaler->uiScaleMode(CanvasScaler::ScaleMode::ConstantPixelSize);
  f.scaler->constantScaleFactor(2.0f);
  EXPECT_FLOAT_EQ(f.canvas->scaleFactor(), 2.0f);
  EXPECT_EQ(f.canvas->ScreenToCanvas({200, 1920}), glm::vec2(100, 0));  // bottom left of the screen
}

TEST(UiRectTransform, CacheFollowsParentScreenAndScale) {
  uitest::UiFixture f;
  GameObject& parentObject = f.scene->CreateObject("parent", f.canvasObject);
  RectTransform& parent = Place(parentObject, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 400});
  RectTransform& child =
      Place(f.scene->CreateObject("child", &parentObject), {0, 0}, {0.5f, 1}, {0, 0}, {0, 0}, {0, 0});
  ExpectRect(child.canvasRect(), {340, 760}, {200, 400});
  const uint64_t revision = child.revision();
  EXPECT_EQ(child.revision(), revision);  // nothing changed, nothing recomputed

  parent.sizeDelta({800, 400});
  ExpectRect(child.canvasRect(), {140, 760}, {400, 400});
  EXPECT_NE(child.revision(), revision);

  // The parent's scale applies about its pivot, to it and everything below it.
  parentObject.localScale({0.5f, 0.5f, 1});
  ExpectRect(parent.canvasRect(), {340, 860}, {400, 200});
  ExpectRect(child.canvasRect(), {340, 860}, {200, 200});
  ExpectRect(child.rect(), {140, 760}, {400, 400});  // its layout in the parent's frame is unchanged

  // A rotated phone: the canvas and everything anchored to it follow the new screen size.
  f.eng.input().ScreenSize(1920, 1080);
  const float scale = f.canvas->scaleFactor();  // match width: 1920 / 1080
  EXPECT_NEAR(scale, 1920.0f / 1080.0f, 1e-4f);
  ExpectRect(parent.canvasRect(), {1080.0f / 2 - 200, 1080.0f / scale / 2 - 100}, {400, 200});

  // Reparenting under another rectangle.
  GameObject& other = f.scene->CreateObject("other", f.canvasObject);
  Place(other, {0, 0}, {0, 0}, {0, 0}, {10, 10}, {100, 100});
  f.scene->Find("child")->SetParent(&other, false);
  ExpectRect(child.canvasRect(), {10, 10}, {50, 100});

  // ... and on to a twin of that rectangle elsewhere, whose revision count is the same (a shop's cells).
  GameObject& twin = f.scene->CreateObject("twin", f.canvasObject);
  Place(twin, {0, 0}, {0, 0}, {0, 0}, {10, 10}, {100, 100});
  ASSERT_EQ(RectTransform::Ensure(twin).revision(), RectTransform::Ensure(other).revision());
  RectTransform::Ensure(twin).anchoredPosition({500, 10});
  RectTransform::Ensure(other).anchoredPosition({20, 10});
  ExpectRect(child.canvasRect(), {20, 10}, {50, 100});
  ASSERT_EQ(RectTransform::Ensure(twin).revision(), RectTransform::Ensure(other).revision());
  f.scene->Find("child")->SetParent(&twin, false);
  ExpectRect(child.canvasRect(), {500, 10}, {50, 100});
}

TEST(UiSafeArea, PanelFollowsInsetsAndScreen) {
  uitest::UiFixture f(1080, 2520);
  UiContext::Of(f.eng).safeAreaInsets({0, 132, 0, 102});
  GameObject& panel = f.scene->CreateObject("safe", f.canvasObject);
  auto& rt = RectTransform::Ensure(panel);
  panel.AddComponent<SafeArea>();
  ExpectRect(rt.canvasRect(), {0, 102}, {1080, 2520 - 234});

  // The platform reports new insets (the phone turned): applied by the next frame.
  UiContext::Of(f.eng).safeAreaInsets({132, 0, 90, 60});
  f.eng.input().ScreenSize(2520, 1080);
  f.Frame();
  const float s = f.canvas->scaleFactor();
  ExpectRect(rt.canvasRect(), {132 / s, 60 / s}, {(2520 - 222) / s, (1080 - 60) / s});

  // Nonsense from the platform never gives an inverted panel.
  UiContext::Of(f.eng).safeAreaInsets({-5, 3000, NAN, 0});
  f.Frame();
  EXPECT_EQ(UiContext::Of(f.eng).safeAreaInsets(), (SafeAreaInsets{0, 3000, 0, 0}));
  const Rect r = rt.canvasRect();
  EXPECT_GE(r.size.x, 0);
  EXPECT_GE(r.size.y, 0);
  EXPECT_NEAR(r.min.x, 0, 1e-3f);
}

}  // namespace
