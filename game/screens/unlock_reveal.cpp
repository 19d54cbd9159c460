// The unlock's reveal card.
#include "game/screens/unlock_reveal.h"

#include "engine/engine.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "game/level/skin.h"
#include "game/shop/shop_item.h"
#include "game/shop/shop_manager.h"

#include <algorithm>
#include <cmath>

// Raises a card for a newly unlocked item and, once it is closed, makes that item's grid cell
// swell twice. Show fills the card, scrolls the grid behind it and keeps a reference to the cell;
// Close hides the panel and starts the highlight; LateUpdate drives both animations. The highlight
// timer is also a state: negative means none is running. An item without a skin shows nothing.
void UnlockReveal::Show(ShopManager& shop, ShopItem& item, const char* title) {
  const Skin* skin = item.Skin();
  if (!skin) return;
  if (icon && !skin->Icon().empty()) icon->sprite(skin->Icon());
  if (nameLabel) nameLabel->text(skin->displayName.empty() ? skin->name() : skin->displayName);
  if (titleLabel) titleLabel->text(title);
  ScrollTo(shop, item);
  cell = &item.gameObject();
  showing = true;
  shownFor = 0.0f;
  highlightFor = -1.0f;
  if (panel) panel->SetActive(true);
}

void UnlockReveal::Close() {
  if (!showing) return;
  showing = false;
  if (panel) panel->SetActive(false);
  highlightFor = 0.0f;
}

void UnlockReveal::ScrollTo(ShopManager& shop, ShopItem& item) const {
  engine::GameObject* holder = shop.itemHolder;
  engine::GameObject* view = holder ? holder->parent() : nullptr;
  auto* scroll = view ? view->GetComponent<engine::ScrollRect>() : nullptr;
  auto* content = holder ? holder->GetComponent<engine::RectTransform>() : nullptr;
  auto* cellRect = item.gameObject().GetComponent<engine::RectTransform>();
  if (!scroll || !content || !cellRect || !scroll->viewport()) return;
  // The cell's middle to the view's middle, as far as the ends allow.
  const float delta = scroll->viewport()->canvasRect().center().y - cellRect->canvasRect().center().y;
  const float s = content->parentFrameScale().y;
  // The distance is in canvas units and anchoredPosition in the parent's frame, hence the
  // division: 120 units at a scale of 0.5 move the content by 240. A zero scale skips the move.
  if (s != 0.0f) content->anchoredPosition(content->anchoredPosition() + glm::vec2(0.0f, delta / s));
  scroll->Clamp();
}

void UnlockReveal::LateUpdate() {
  const float dt = engine().time().unscaledDeltaTime;
  if (showing && card) {
    shownFor += dt;
    const float t = std::min(1.0f, shownFor / kPopSeconds);
    // Overshoots a little and settles: a back-out ease.
    const float back = 1.0f + 2.7f * std::pow(t - 1.0f, 3.0f) + 1.7f * std::pow(t - 1.0f, 2.0f);
    // At t = 0 the ease gives 1 - 2.7 + 1.7 = 0, so the card starts at half size and ends at
    // exactly 1.
    const float scale = 0.5f + 0.5f * back;
    card->localScale(glm::vec3(scale, scale, 1.0f));
  }
  if (highlightFor < 0.0f) return;
  highlightFor += dt;
  engine::GameObject* c = cell.get();
  const float t = std::min(1.0f, highlightFor / kHighlightSeconds);
  // Two half-waves of the sine: the cell peaks at 1.12 when t is 0.25 and 0.75.
  const float swell = 1.0f + (kCellSwell - 1.0f) * std::fabs(std::sin(t * 2.0f * 3.14159265f));
  if (c) c->localScale(glm::vec3(swell, swell, 1.0f));
  if (t >= 1.0f) {
    if (c) c->localScale(glm::vec3(1.0f));
    highlightFor = -1.0f;
  }
}
