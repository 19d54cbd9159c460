// The UI input dispatcher: turns this frame's pointer events into pointer events on UI elements, and
// keeps the selected object.
//
// - One event system per engine is current (EventSystemRegistry). Update processes input only while this
//   one is current; a derived dispatcher that wants to run beside others makes itself current around
//   a call of EventSystem::Update (or calls Process directly).
// - Process reads engine().input().FrameEvents() in order. A down goes to the topmost raycast target under
//   it (RaycastAt), then up the hierarchy to the first object with a down handler; that pointer's up goes
//   to the object that took its down, whatever the other pointers do, and a click follows when it is
//   released over the same object (never after a cancel). Each event system keeps its own table of
//   pressed pointers, so several can process the same frame.
// - A drag that starts on another object than the press (a scroll view under a button) takes the pointer
//   over: the press gets its up and no click.
// - Disabled, it forgets its pressed pointers without sending ups, and its selection.
#pragma once

#include "engine/events/event_data.h"
#include "engine/scene/component.h"
#include "engine/scene/object_ref.h"

#include <glm/vec2.hpp>

#include <vector>

namespace engine {

struct PointerEvent;

class EventSystem : public ComponentOf<EventSystem> {
 public:
  EventSystem() = default;
  EventSystem(const EventSystem& other);  // settings only; presses and selection are runtime state

  // The engine's current event system, and making one current (see EventSystemRegistry).
  static EventSystem* current(Engine& engine);
  static void current(Engine& engine, EventSystem* system);
  bool isCurrent() const;

  // --- selection ---
  GameObject* currentSelectedGameObject() const { return selected_.get(); }
  // Deselects the old object (IDeselectHandler) and selects `selected` (ISelectHandler); null clears.
  // Calling it from inside a selection change is a programmer's error: reported and ignored.
  void SetSelectedGameObject(GameObject* selected, BaseEventData* eventData = nullptr);
  bool alreadySelecting() const { return alreadySelecting_; }  // true while a selection change runs

  // --- settings ---
  float pixelDragThreshold() const { return pixelDragThreshold_; }  // pixels; default 10
  void pixelDragThreshold(float pixels) { pixelDragThreshold_ = pixels < 0 ? 0 : pixels; }

  // --- per frame ---
  void Update() override;  // Process() while this is the current event system
  // Routes every pointer event of this frame. Public so that a dispatcher can run outside the current
  // rule; normally reached through Update.
  virtual void Process();
  // The UI element under a screen point (pixels, origin top left), or null. Default: the canvases' raycast.
  virtual GameObject* RaycastAt(glm::vec2 screenPoint);

  // Pointers this event system holds as pressed (for tests and tools).
  int PressedPointerCount() const { return static_cast<int>(presses_.size()); }
  const PointerEventData* FindPointer(PointerId id) const;

  void OnEnable() override;
  void OnDisable() override;

 protected:
  virtual void ProcessDown(const PointerEvent& e);
  virtual void ProcessMove(const PointerEvent& e);
  virtual void ProcessUp(const PointerEvent& e);
  // Sends exit events to what the pointer leaves and enter events to what it comes over.
  void HandleEnterExit(PointerEventData& data, GameObject* over);
  // The up (and end of drag) of a held pointer; a click only when allowed and released over the press.
  void Release(PointerEventData& data, GameObject* over, bool allowClick);

 private:
  struct Press {
    PointerId id;
    PointerEventData data;
  };
  Press* FindPress(PointerId id);
  void StorePress(const PointerEventData& data);
  void ErasePress(PointerId id);

  std::vector<Press> presses_;
  ObjectRef selected_;
  bool alreadySelecting_ = false;
  float pixelDragThreshold_ = 10.0f;
};

}  // namespace engine
