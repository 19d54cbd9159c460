// The Boot scene.
#include "game/scenes/boot_scene.h"

#include "engine/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/flow/app_manager.h"
#include "game/screens/ui_builder.h"

// Builds the loading screen under one canvas: backdrop, title, hint and a progress bar made of a
// translucent back with a white fill inside it. The AppManager is created last, on an object of
// its own outside the canvas, because it is handed a pointer to the finished fill image. That
// pointer is not owning, so the bar must outlive its use there.
void BuildBootScene(engine::Scene& s) {
  using namespace UiBuilder;
  engine::GameObject& canvas = s.CreateObject("LoadingCanvas");
  engine::RectTransform::Ensure(canvas);
  canvas.AddComponent<engine::Canvas>();
  canvas.AddComponent<engine::CanvasScaler>().matchWidthOrHeight(0.5f);
  Panel(s, "Backdrop", canvas, {1.0f, 0.55f, 0.35f, 1.0f});
  // The size of the menu's title: its outline stays on the narrowest canvases (~940 units on 9:21 phones).
  Label(s, "Title", canvas, {0.5f, 0.62f}, {900, 200}, 124, {0, 0}, "TWIN CHOP", kWhite);
  Label(s, "Hint", canvas, {0.5f, 0.55f}, {1000, 90}, 48, {0, 0}, "two fingers, two knives", kInk);
  engine::GameObject& barBack = Object(s, "ProgressBack", canvas, {0.5f, 0.2f}, {720, 44});
  barBack.AddComponent<engine::Image>().color({1, 1, 1, 0.35f});
  engine::GameObject& barFill = Fill(s, "ProgressFill", barBack);
  auto& fill = barFill.AddComponent<engine::Image>();
  fill.color(kWhite);
  // fillAmount crops the image only in the Filled type; at 0 the bar starts out empty.
  fill.type(engine::Image::Type::Filled);
  fill.fillMethod(engine::Image::FillMethod::Horizontal);
  fill.fillAmount(0);
  s.CreateObject("AppManager").AddComponent<AppManager>().loadingProgess = &fill;
}
