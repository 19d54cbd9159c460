// Grid and vertical layout groups (placement, alignment, re-layout only on change) and the scroll view's
// clamping and normalised position.
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"

#include "tests/engine/ui/ui_fixture.h"
#include <gtest/gtest.h>

namespace {

using namespace engine;

class LayoutFixture : public uitest::UiFixture {
 public:
  LayoutFixture() {
    holder = &Panel("holder", {0, 1}, {1, 1});
    holderRect = holder->GetComponent<RectTransform>();
    holderRect->pivot({0.5f, 1});
    holderRect->sizeDelta({0, 2000});
  }
  std::vector<RectTransform*> Children(int n, glm::vec2 size = {50, 50}) {
    std::vector<RectTransform*> out;
    for (int i = 0; i < n; ++i) {
      GameObject& c = scene->CreateObject("cell" + std::to_string(i), holder);
      auto& rt = c.AddComponent<RectTransform>();
      rt.sizeDelta(size);
      out.push_back(&rt);
    }
    return out;
  }
  // Top left of a child measured right and down from the holder's top left.
  glm::vec2 TopLeft(const RectTransform& rt) const {
    const Rect h = holderRect->canvasRect();
    const Rect r = rt.canvasRect();
    return {r.min.x - h.min.x, h.max().y - r.max().y};
  }
  GameObject* holder;
  RectTransform* holderRect;
};

TEST(UiGridLayout, TwoColumnsRowByRow) {
  LayoutFixture f;
  auto& grid = f.holder->AddComponent<GridLayoutGroup>();
  grid.constraint(GridLayoutGroup::Constraint::FixedColumnCount);
  grid.constraintCount(2);
  grid.cellSize({500, 300});
  grid.spacing({20, 40});
  grid.padding({30, 0, 10, 0});
  auto cells = f.Children(5);
  ASSERT_TRUE(grid.LayoutIfDirty());
  EXPECT_FALSE(grid.LayoutIfDirty());  // nothing changed since

  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const int column = i % 2, row = i / 2;
    const glm::vec2 expected{30 + static_cast<float>(column) * 520.0f, 10 + static_cast<float>(row) * 340.0f};
    EXPECT_NEAR(f.TopLeft(*cells[static_cast<size_t>(i)]).x, expected.x, 1e-3f);
    EXPECT_NEAR(f.TopLeft(*cells[static_cast<size_t>(i)]).y, expected.y, 1e-3f);
    EXPECT_EQ(cells[static_cast<size_t>(i)]->rect().size, glm::vec2(500, 300));
  }

  // Hiding a cell closes the gap at the next frame; centring moves the block of two columns.
  f.scene->Find("cell1")->SetActive(false);
  grid.childAlignment(TextAnchor::UpperCenter);
  f.Frame();
  EXPECT_NEAR(f.TopLeft(*cells[2]).x, 45 + 520, 1e-3f);  // (1080 - 30 - 1020) / 2 = 15 more
  EXPECT_NEAR(f.TopLeft(*cells[2]).y, 10, 1e-3f);
  EXPECT_NEAR(f.TopLeft(*cells[4]).y, 10 + 340, 1e-3f);
  EXPECT_FALSE(grid.LayoutIfDirty());
}

TEST(UiGridLayout, FlexibleColumnsFitTheWidth) {
  LayoutFixture f;
  auto& grid = f.holder->AddComponent<GridLayoutGroup>();
  grid.cellSize({300, 100});
  grid.spacing({60, 0});
  auto cells = f.Children(4);
  grid.LayoutIfDirty();
  // 1080 fits three cells of 300 with two gaps of 60 (1020); the fourth starts the second row.
  EXPECT_NEAR(f.TopLeft(*cells[2]).x, 720, 1e-3f);
  EXPECT_NEAR(f.TopLeft(*cells[3]).x, 0, 1e-3f);
  EXPECT_NEAR(f.TopLeft(*cells[3]).y, 100, 1e-3f);
}

TEST(UiVerticalLayout, StackWithSpacingAndFullWidth) {
  LayoutFixture f;
  auto& column = f.holder->AddComponent<VerticalLayoutGroup>();
  column.spacing(120);
  column.padding({40, 40, 20, 0});
  auto cells = f.Children(3);
  cells[0]->sizeDelta({10, 100});
  cells[1]->sizeDelta({10, 200});
  cells[2]->sizeDelta({10, 150});
  f.Frame();
  const float tops[] = {20, 240, 560};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(f.TopLeft(*cells[i]).y, tops[i], 1e-3f);
    EXPECT_NEAR(f.TopLeft(*cells[i]).x, 40, 1e-3f);
    EXPECT_NEAR(cells[i]->rect().width(), 1000, 1e-3f);
  }
  // A child growing pushes the ones below it down.
  cells[0]->sizeDelta({1000, 300});
  f.Frame();
  EXPECT_NEAR(f.TopLeft(*cells[2]).y, 760, 1e-3f);
}

TEST(UiScrollRect, ContentHeldInsideTheViewport) {
  uitest::UiFixture f;
  GameObject& view = f.ImagePanel("view", {0, 0}, {1, 1});
  auto& scroll = view.AddComponent<ScrollRect>();
  GameObject& content = f.Panel("content", {0, 1}, {1, 1}, &view);
  auto& rt = *content.GetComponent<RectTransform>();
  rt.pivot({0.5f, 1});
  rt.sizeDelta({0, 4000});
  scroll.content(&rt);

  struct Case {
    float offset;
    float clamped;
  };
  for (Case c : {Case{-300, 0}, Case{1000, 1000}, Case{5000, 2080}}) {
    rt.anchoredPosition({0, c.offset});
    f.Frame();
    EXPECT_NEAR(rt.anchoredPosition().y, c.clamped, 1e-3f) << c.offset;
  }
  scroll.verticalNormalizedPosition(1);
  EXPECT_NEAR(rt.anchoredPosition().y, 0, 1e-3f);
  scroll.verticalNormalizedPosition(0.5f);
  EXPECT_NEAR(rt.anchoredPosition().y, 1040, 1e-3f);
  EXPECT_NEAR(scroll.verticalNormalizedPosition(), 0.5f, 1e-5f);

  // Content shorter than the viewport stays at the top.
  rt.sizeDelta({0, 1000});
  f.Frame();
  EXPECT_NEAR(rt.anchoredPosition().y, 0, 1e-3f);
  EXPECT_FLOAT_EQ(scroll.verticalNormalizedPosition(), 1.0f);
}

TEST(UiScrollRect, TheWheelScrollsOverTheViewportOnly) {
  uitest::UiFixture f;
  GameObject& view = f.ImagePanel("view", {0, 0.5f}, {1, 1});  // the top half of the screen
  auto& scroll = view.AddComponent<ScrollRect>();
  GameObject& content = f.Panel("content", {0, 1}, {1, 1}, &view);
  auto& rt = *content.GetComponent<RectTransform>();
  rt.pivot({0.5f, 1});
  rt.sizeDelta({0, 4000});
  scroll.content(&rt);
  struct Case {
    glm::vec2 at;  // screen pixels
    float lines;
    float expected;  // content offset after it
  };
  // Turned towards the user the content rises (what is below shows), and it stops at either end.
  for (Case c : {Case{{540, 400}, -2, 240}, Case{{540, 1400}, -2, 240}, Case{{540, 400}, -100, 3040},
                 Case{{540, 400}, 1, 2920}, Case{{540, 400}, 50, 0}}) {
    f.eng.input().Wheel(c.at, c.lines);
    f.Frame();
    EXPECT_NEAR(rt.anchoredPosition().y, c.expected, 1e-3f) << c.lines << " at " << c.at.y;
  }
  f.Frame();  // a frame without a turn moves nothing
  EXPECT_NEAR(rt.anchoredPosition().y, 0, 1e-3f);
}

}  // namespace
