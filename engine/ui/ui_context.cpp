// The per-engine UI state.
#include "engine/ui/ui_context.h"

#include "engine/engine.h"
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace engine {

// Gives each engine one UI state, created in its container by the first call to Of, while Find
// only looks. Canvases are held in order of enabling and sorted into a second list on request.
UiContext& UiContext::Of(Engine& engine) {
  if (auto* found = engine.container().TryResolve<UiContext>()) return *found;
  return engine.container().BindNew(std::make_unique<UiContext>());
}

UiContext* UiContext::Find(Engine& engine) {
  return engine.container().TryResolve<UiContext>();
}

void UiContext::safeAreaInsets(SafeAreaInsets in) {
  // NaN and infinity fail isfinite, so they become 0 just as negative values do.
  auto clean = [](float v) { return std::isfinite(v) && v > 0 ? v : 0.0f; };
  insets_ = {clean(in.left), clean(in.top), clean(in.right), clean(in.bottom)};
}

const std::vector<Canvas*>& UiContext::CanvasesInDrawOrder() {
  // Starting again from the enabling order keeps ties in that order even after sorting orders
  // change.
  sorted_ = canvases_;  // reuses its storage
  // Insertion sort: stable, allocation-free, and there are only a few canvases.
  for (size_t i = 1; i < sorted_.size(); ++i)
    for (size_t j = i; j > 0 && sorted_[j - 1]->sortingOrder() > sorted_[j]->sortingOrder(); --j)
      std::swap(sorted_[j - 1], sorted_[j]);
  return sorted_;
}

void UiContext::Register(Canvas* canvas) {
  if (std::find(canvases_.begin(), canvases_.end(), canvas) == canvases_.end()) canvases_.push_back(canvas);
}

void UiContext::Unregister(Canvas* canvas) {
  std::erase(canvases_, canvas);
  // Keeps a disabled canvas's pointer out of the list handed out earlier.
  std::erase(sorted_, canvas);
}

}  // namespace engine
