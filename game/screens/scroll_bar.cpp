// The scroll view's bar.
#include "game/screens/scroll_bar.h"

#include "engine/engine.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"

#include <algorithm>

// Each late update turns the content and viewport heights and the scroll position into the thumb's
// vertical anchors, and hides the track when the content fits.
void ScrollBar::LateUpdate() {
  if (!scroll || !thumb || !scroll->content() || !scroll->viewport()) return;
  const float content = scroll->content()->canvasRect().height();
  const float view = scroll->viewport()->canvasRect().height();
  const bool overflows = content > view + 0.5f;
  if (track && track->activeSelf() != overflows) track->SetActive(overflows);
  if (!overflows) return;
  const float length = std::clamp(view / content, kShortest, 1.0f);
  // With content 2000 and view 500 the length is 0.25, so position 1 gives bottom 0.75 and the
  // thumb ends at 1.
  const float bottom = scroll->verticalNormalizedPosition() * (1.0f - length);
  thumb->anchorMin({0.0f, bottom});
  thumb->anchorMax({1.0f, bottom + length});
}
