// Input state for one frame, fed by the platform backends and read by the event systems and components.
// Rules players notice when they are wrong:
// - pointers are keyed by device and finger id; a second "down" for a pointer already down is ignored,
//   and a release (or cancel) of a pointer that is not down is ignored, so repeats are safe;
// - a cancelled touch is a release; ReleaseAll() (focus loss, background, resize) releases every pointer;
// - presses and releases are queued as events, so a press and release between two frames count once each:
//   pointer events keep their order within a frame, and a key pressed and released between two frames is
//   down this frame and up the next.
#pragma once

#include <glm/vec2.hpp>

#include <array>
#include <cstdint>
#include <vector>

namespace engine {

enum class PointerButton : uint8_t { Left = 0, Right = 1, Middle = 2 };

enum class Key : uint8_t { Space, Left, Right, A, D, J, K, F, Escape, Enter, P, Count };

struct PointerId {
  int64_t device = 0;  // touch device id, or kMouseDevice
  int64_t finger = 0;  // finger id, or the mouse button
  bool operator==(const PointerId&) const = default;
};
inline constexpr int64_t kMouseDevice = -1;

struct PointerEvent {
  enum class Type : uint8_t { Down, Up, Move };
  Type type;
  PointerId id;
  PointerButton button;    // touches count as Left
  glm::vec2 position;      // screen pixels, origin at the top left
  bool cancelled = false;  // an Up that came from a cancel or a forced release
};

class Input {
 public:
  static constexpr int kKeyCount = static_cast<int>(Key::Count);
  static constexpr size_t kPointersReserved = 16;  // pointers and their events a frame holds before growing

  Input() {
    held_.reserve(kPointersReserved);
    queued_.reserve(kPointersReserved);
    frameEvents_.reserve(kPointersReserved);
  }

  // --- fed by the backends between frames ---
  void PointerDown(PointerId id, PointerButton button, glm::vec2 position);
  void PointerMove(PointerId id, glm::vec2 position);
  void PointerUp(PointerId id, glm::vec2 position);
  void PointerCancel(PointerId id);
  void ReleaseAll();  // focus lost, background, resize: every held pointer and key goes up
  void KeyDown(Key key);
  void KeyUp(Key key);
  // A mouse wheel turned by `lines` (positive: away from the user, towards the top) over `position`.
  void Wheel(glm::vec2 position, float lines);
  void ScreenSize(int width, int height) {
    width_ = width;
    height_ = height;
  }

  // --- the engine, at the start of each frame ---
  void BeginFrame();

  // --- readers ---
  const std::vector<PointerEvent>& FrameEvents() const { return frameEvents_; }
  bool GetKey(Key k) const { return keyHeld_[Index(k)]; }
  bool GetKeyDown(Key k) const { return keyDown_[Index(k)]; }
  bool GetKeyUp(Key k) const { return keyUp_[Index(k)]; }
  float WheelLines() const { return wheelLines_; }      // turned since the last frame
  glm::vec2 WheelPosition() const { return wheelAt_; }  // screen pixels, where it was last turned
  int HeldPointerCount() const { return static_cast<int>(held_.size()); }
  bool IsHeld(PointerId id) const;
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  struct Held {
    PointerId id;
    PointerButton button;
    glm::vec2 position;
  };
  struct KeyEvent {
    Key key;
    bool down;
  };
  static int Index(Key k) { return static_cast<int>(k); }
  Held* FindHeld(PointerId id);

  std::vector<Held> held_;
  std::vector<PointerEvent> queued_;
  std::vector<PointerEvent> frameEvents_;
  std::vector<KeyEvent> keyQueue_;
  std::vector<KeyEvent> keyCarry_;
  std::array<bool, kKeyCount> keyHeld_{};
  std::array<bool, kKeyCount> keyDown_{};
  std::array<bool, kKeyCount> keyUp_{};
  std::array<bool, kKeyCount> keyLogical_{};  // held as seen by the queue (ignores repeats)
  float wheelQueued_ = 0.0f, wheelLines_ = 0.0f;
  glm::vec2 wheelAt_{0.0f};
  int width_ = 1080;
  int height_ = 1920;
};

}  // namespace engine
