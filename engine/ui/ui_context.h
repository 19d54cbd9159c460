// The UI state of one engine: its enabled canvases (for raycasts and the renderer) and the screen's safe
// area, which the platform sets and SafeArea panels follow. Kept in the engine's project container, made
// on first need, so nothing is shared between engines.
#pragma once

#include <cstdint>
#include <vector>

namespace engine {

class Canvas;
class Engine;

// Pixels the screen's notches and rounded corners take from each edge.
struct SafeAreaInsets {
  float left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const SafeAreaInsets&) const = default;
};

class UiContext {
 public:
  static UiContext& Of(Engine& engine);
  static UiContext* Find(Engine& engine);  // null when not made yet

  // Set by the platform at start and whenever the screen changes (rotation, resize). Negative or
  // non-finite values count as 0.
  void safeAreaInsets(SafeAreaInsets insets);
  const SafeAreaInsets& safeAreaInsets() const { return insets_; }

  // Enabled canvases, bottom first (sort order, then the order they were enabled). Do not keep the reference
  // across frames.
  const std::vector<Canvas*>& CanvasesInDrawOrder();

  void Register(Canvas* canvas);    // Canvas::OnEnable
  void Unregister(Canvas* canvas);  // Canvas::OnDisable

 private:
  std::vector<Canvas*> canvases_;  // in order of enabling; not owned
  std::vector<Canvas*> sorted_;
  SafeAreaInsets insets_;
};

}  // namespace engine
