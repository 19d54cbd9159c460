// Developer tools: the developer panel's handlers (back to level 1 and the first scene, test coins, the
// rate popup on demand, a camera picture saved as PNG) and the touch test panel that shows which side of
// the screen received a press or a release. The frame-time overlay is FPSDisplay (fps_display.h).
#pragma once

#include "engine/events/event_data.h"
#include "engine/render/camera.h"
#include "engine/scene/component.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

#include <cstdint>
#include <string>

class PictureSource;
class RatePopup;
class Wallet;
namespace engine {
class PlatformServices;
}

class Test : public engine::ComponentOf<Test> {
 public:
  // Scene settings.
  int32_t FileCounter = 0;               // number of the next picture file
  engine::Camera* mainCamera = nullptr;  // the camera whose picture is saved

  // "Level" := 1, then the first scene of the build (index 0).
  void Test_OnResetClick();
  // 10000 coins more, without an analytics event.
  void Test_OnAddCoin();
  // Opens the rate popup without asking whether it may show (this stamps today as its day).
  void Test_OnRate();
  // Saves the camera's picture as "<data folder>/<FileCounter>.png", replacing a file of that name, then
  // counts up and logs "path = <path>". On failure: false, one error line, and the counter stays.
  bool Test_ExportPNG();

  void Inject(engine::Container& c) override;

 private:
  // Injected.
  Wallet* wallet = nullptr;
  RatePopup* ratePopup = nullptr;
  PictureSource* pictureSource = nullptr;  // none headless
  engine::PlatformServices* platform = nullptr;
};

class TestEventTrigger : public engine::ComponentOf<TestEventTrigger> {
 public:
  // Scene settings.
  engine::RectTransform* leftRect = nullptr;  // the left half's area; not read
  engine::Text* textLeft = nullptr;
  engine::Text* textRight = nullptr;
  float maxLeftPosition = 0;  // screen pixels: presses with x at most this count as left

  void OnLeftDown() { SetText(true, "Down"); }
  void OnLeftUp() { SetText(true, "Up"); }
  void OnRightDown() { SetText(false, "Down"); }
  void OnRightUp() { SetText(false, "Up"); }
  // Log "Down (x, y)" / "Up (x, y)", then the side's label: "Down" or "UP".
  void OnPointerDownDelegate(const engine::PointerEventData& data);
  void OnPointerUpDelegate(const engine::PointerEventData& data);

 private:
  void SetText(bool isLeft, const std::string& txt);
};
