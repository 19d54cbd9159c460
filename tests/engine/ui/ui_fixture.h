// A live scene with a full-screen canvas, and helpers to build UI panels and feed touches, for the UI and
// event-system tests.
#pragma once

#include "engine/engine.h"
#include "engine/events/event_handlers.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace uitest {

using namespace engine;

inline PointerId Finger(int64_t f) {
  return PointerId{1, f};
}

class UiFixture {
 public:
  explicit UiFixture(int width = 1080, int height = 1920) {
    eng.input().ScreenSize(width, height);
    eng.RegisterScene("Ui", [](Scene&) {});
    eng.LoadScene("Ui");
    Frame();
    scene = eng.activeScene();
    canvasObject = &scene->CreateObject("Canvas");
    RectTransform::Ensure(*canvasObject);
    canvas = &canvasObject->AddComponent<Canvas>();
    scaler = &canvasObject->AddComponent<CanvasScaler>();
  }

  // A child with a RectTransform spanning the anchor area [lo, hi] of its parent (no offsets).
  GameObject& Panel(const std::string& name, glm::vec2 lo, glm::vec2 hi, GameObject* parent = nullptr) {
    GameObject& o = scene->CreateObject(name, parent ? parent : canvasObject);
    RectTransform& rt = o.AddComponent<RectTransform>();
    rt.anchorMin(lo);
    rt.anchorMax(hi);
    rt.sizeDelta({0, 0});
    return o;
  }
  // The same with an Image that takes pointers.
  GameObject& ImagePanel(const std::string& name, glm::vec2 lo, glm::vec2 hi, GameObject* parent = nullptr) {
    GameObject& o = Panel(name, lo, hi, parent);
    o.AddComponent<Image>();
    return o;
  }

  void Frame() { eng.Tick(1.0f / 60.0f); }

  Engine eng;
  Scene* scene = nullptr;
  GameObject* canvasObject = nullptr;
  Canvas* canvas = nullptr;
  CanvasScaler* scaler = nullptr;
};

// Writes "name.down f1", "name.up f1 cancelled", "name.click f1" ... into a shared journal.
class PointerProbe : public ComponentOf<PointerProbe>,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler {
 public:
  PointerProbe(std::vector<std::string>* j, std::string n) : journal(j), name(std::move(n)) {}
  void OnPointerDown(PointerEventData& e) override { Write("down", e); }
  void OnPointerUp(PointerEventData& e) override { Write("up", e); }
  void OnPointerClick(PointerEventData& e) override { Write("click", e); }
  void Write(const char* what, const PointerEventData& e) {
    std::string line = name + "." + what + " f" + std::to_string(e.pointerId.finger);
    if (e.cancelled) line += " cancelled";
    if (!e.IsPrimary()) line += " button" + std::to_string(static_cast<int>(e.button));
    journal->push_back(line);
    last = e;
  }
  std::vector<std::string>* journal;
  std::string name;
  PointerEventData last{nullptr};
};

}  // namespace uitest
