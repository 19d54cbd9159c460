// A thin bar beside a scroll view that says there is more to see: the thumb's length is the share of the
// content in view and its place is where the view is. Hidden while everything fits.
#pragma once

#include "engine/scene/component.h"

namespace engine {
class RectTransform;
class ScrollRect;
}  // namespace engine

class ScrollBar : public engine::ComponentOf<ScrollBar> {
 public:
  static constexpr float kShortest = 0.12f;  // the thumb's least length, a share of the track

  // Scene settings.
  engine::ScrollRect* scroll = nullptr;
  engine::RectTransform* thumb = nullptr;  // a child of this object's rectangle, its track
  engine::GameObject* track = nullptr;     // what is shown only while the content overflows

  void LateUpdate() override;
};
