// Developer tools' screens.
#include "game/screens/dev_tools_builder.h"

#include "engine/engine.h"
#include "engine/events/event_trigger.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/safe_area.h"
#include "engine/ui/text.h"
#include "game/core/controls.h"
#include "game/screens/fps_display.h"
#include "game/screens/test_tools.h"
#include "game/screens/ui_builder.h"

#include <string>

namespace {
namespace ui = UiBuilder;
// Builds three separate developer aids and returns the component that runs each. The panel makes
// its buttons from a table and registers them by control name; the overlay gets a canvas and a
// bare label, which FPSDisplay places itself every frame; the touch panel splits its canvas into
// halves whose press events go to one TestEventTrigger. The listeners hold the component by
// reference, so it must live as long as they can fire.
constexpr glm::vec4 kDevColor{0.85f, 0.35f, 0.95f, 1};  // unmistakably not part of the game
}  // namespace

Test& BuildDeveloperPanel(engine::Scene& s, engine::GameObject& canvas, ControlRegistry& controls,
                          engine::Camera* mainCamera) {
  engine::GameObject& safe = ui::Fill(s, "DevSafe", canvas);
  safe.AddComponent<engine::SafeArea>();
  engine::GameObject& panel = ui::Object(s, "DevPanel", safe, {0.0f, 0.5f}, {240, 460}, {140, 0});
  Test& test = panel.AddComponent<Test>();
  test.mainCamera = mainCamera;
  struct Entry {
    const char* control;
    const char* caption;
    void (*press)(Test&);
  };
  // The lambdas capture nothing, which lets them convert to the plain function pointer in Entry;
  // the component is passed in at the press instead.
  const Entry entries[] = {
      {"dev_reset", "RESET", [](Test& t) { t.Test_OnResetClick(); }},
      {"dev_add_coins", "+10000", [](Test& t) { t.Test_OnAddCoin(); }},
      {"dev_rate", "RATE", [](Test& t) { t.Test_OnRate(); }},
      {"dev_export_png", "PNG", [](Test& t) { t.Test_ExportPNG(); }},
  };
  // The button centres come out at 170, 57, -56 and -169: 90 tall with gaps of 23, inside the
  // panel's ± 230. A fifth entry would land at -282, below the panel, so the panel must grow with
  // the table.
  float y = 170;
  for (const Entry& e : entries) {
    engine::Button& b = ui::Button(s, std::string("Dev_") + e.caption, panel, {0.5f, 0.5f}, {220, 90}, {0, y},
                                   e.caption, kDevColor, 40);
    // `press` is copied because the table is a local that is gone by the time a button is pressed;
    // `test` is a component of the panel and can be held by reference.
    b.AddListener([&test, press = e.press] { press(test); });
    controls.Register(e.control, b);
    y -= 113;
  }
  return test;
}

FPSDisplay& BuildFpsOverlay(engine::Scene& s, int sortingOrder) {
  engine::GameObject& root = s.CreateObject("FpsOverlay");
  engine::RectTransform::Ensure(root);
  root.AddComponent<engine::Canvas>().sortingOrder(sortingOrder);
  engine::GameObject& labelObj = s.CreateObject("FpsLabel", &root);
  engine::RectTransform::Ensure(labelObj);
  auto& label = labelObj.AddComponent<engine::Text>();
  // FPSDisplay stretches this label over the full screen width on a top canvas, so it must not
  // catch presses meant for the screens below.
  label.raycastTarget(false);
  FPSDisplay& fps = root.AddComponent<FPSDisplay>();
  fps.label = &label;
  return fps;
}

TestEventTrigger& BuildTouchTestPanel(engine::Scene& s, engine::GameObject& canvas) {
  engine::GameObject& root = ui::Fill(s, "TouchTest", canvas);
  TestEventTrigger& t = root.AddComponent<TestEventTrigger>();
  for (bool left : {true, false}) {
    engine::GameObject& half = s.CreateObject(left ? "LeftArea" : "RightArea", &root);
    auto& rt = engine::RectTransform::Ensure(half);
    // The anchors split the parent at half its width, and a sizeDelta of zero makes each half
    // exactly as large as its anchored area at any screen size.
    rt.anchorMin({left ? 0.0f : 0.5f, 0.0f});
    rt.anchorMax({left ? 0.5f : 1.0f, 1.0f});
    rt.sizeDelta({0, 0});
    half.AddComponent<engine::Image>().color({1, 1, 1, 0});  // invisible, but takes the presses
    auto& trigger = half.AddComponent<engine::EventTrigger>();
    if (left) {
      t.leftRect = &rt;
      trigger.onPointerDown().Add([&t](engine::PointerEventData&) { t.OnLeftDown(); });
      trigger.onPointerUp().Add([&t](engine::PointerEventData&) { t.OnLeftUp(); });
    } else {
      trigger.onPointerDown().Add([&t](engine::PointerEventData&) { t.OnRightDown(); });
      trigger.onPointerUp().Add([&t](engine::PointerEventData&) { t.OnRightUp(); });
    }
    engine::Text& label = ui::Label(s, left ? "TextLeft" : "TextRight", half, {0.5f, 0.5f}, {500, 160}, 120,
                                    {0, 0}, "", ui::kWhite);
    (left ? t.textLeft : t.textRight) = &label;
  }
  root.SetActive(false);
  return t;
}
