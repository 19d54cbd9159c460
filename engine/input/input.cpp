// Input queueing: repeats ignored, releases safe, events kept in order across a frame boundary.
#include "engine/input/input.h"

#include <algorithm>

namespace engine {

Input::Held* Input::FindHeld(PointerId id) {
  for (Held& h : held_)
    if (h.id == id) return &h;
  return nullptr;
}

bool Input::IsHeld(PointerId id) const {
  return std::any_of(held_.begin(), held_.end(), [&](const Held& h) { return h.id == id; });
}

void Input::PointerDown(PointerId id, PointerButton button, glm::vec2 position) {
  if (FindHeld(id)) return;  // a second down for a pointer already down
  held_.push_back({id, button, position});
  queued_.push_back({PointerEvent::Type::Down, id, button, position, false});
}

void Input::PointerMove(PointerId id, glm::vec2 position) {
  Held* h = FindHeld(id);
  if (!h) return;
  h->position = position;
  queued_.push_back({PointerEvent::Type::Move, id, h->button, position, false});
}

void Input::PointerUp(PointerId id, glm::vec2 position) {
  Held* h = FindHeld(id);
  if (!h) return;  // release of a pointer that is not down
  queued_.push_back({PointerEvent::Type::Up, id, h->button, position, false});
  held_.erase(held_.begin() + (h - held_.data()));
}

void Input::PointerCancel(PointerId id) {
  Held* h = FindHeld(id);
  if (!h) return;
  queued_.push_back({PointerEvent::Type::Up, id, h->button, h->position, true});
  held_.erase(held_.begin() + (h - held_.data()));
}

void Input::ReleaseAll() {
  while (!held_.empty()) PointerCancel(held_.back().id);
  for (int k = 0; k < kKeyCount; ++k)
    if (keyLogical_[k]) KeyUp(static_cast<Key>(k));
}

void Input::KeyDown(Key key) {
  if (keyLogical_[Index(key)]) return;  // auto-repeat
  keyLogical_[Index(key)] = true;
  keyQueue_.push_back({key, true});
}

void Input::KeyUp(Key key) {
  if (!keyLogical_[Index(key)]) return;
  keyLogical_[Index(key)] = false;
  keyQueue_.push_back({key, false});
}

void Input::Wheel(glm::vec2 position, float lines) {
  wheelQueued_ += lines;
  wheelAt_ = position;
}

void Input::BeginFrame() {
  frameEvents_.swap(queued_);
  queued_.clear();
  wheelLines_ = wheelQueued_;
  wheelQueued_ = 0.0f;

  keyDown_.fill(false);
  keyUp_.fill(false);
  // Apply key events in order; a second event for a key that already changed this frame waits a frame.
  std::array<bool, kKeyCount> changed{};
  keyCarry_.clear();
  for (const KeyEvent& e : keyQueue_) {
    int k = Index(e.key);
    if (changed[k]) {
      keyCarry_.push_back(e);
      continue;
    }
    changed[k] = true;
    keyHeld_[k] = e.down;
    (e.down ? keyDown_ : keyUp_)[k] = true;
  }
  keyQueue_.swap(keyCarry_);
}

}  // namespace engine
