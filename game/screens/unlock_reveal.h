// Shows what an unlock bought: a card pops up with the new item's icon and name over whatever is on
// screen (the shop, or the menu for its RANDOM), and once it is closed the shop's grid, scrolled to the
// new cell while the card was up, makes that cell swell twice. It changes no unlock or selection.
#pragma once

#include "engine/scene/component.h"
#include "engine/scene/object_ref.h"

namespace engine {
class Image;
class Text;
}  // namespace engine
class ShopItem;
class ShopManager;

class UnlockReveal : public engine::ComponentOf<UnlockReveal> {
 public:
  static constexpr float kPopSeconds = 0.3f;        // the card's entrance
  static constexpr float kHighlightSeconds = 0.9f;  // the cell's two swells
  static constexpr float kCellSwell = 1.12f;

  // Scene settings.
  engine::GameObject* panel = nullptr;  // the backdrop and card; inactive while nothing is shown
  engine::GameObject* card = nullptr;   // pops in
  engine::Image* icon = nullptr;
  engine::Text* nameLabel = nullptr;
  engine::Text* titleLabel = nullptr;  // "NEW KNIFE!" or "NEW FRUIT!"

  void Show(ShopManager& shop, ShopItem& item, const char* title);
  void Close();
  bool Showing() const { return showing; }

  void LateUpdate() override;

 private:
  void ScrollTo(ShopManager& shop, ShopItem& item) const;

  engine::ObjectRef cell;  // the new cell, highlighted after the card closes
  bool showing = false;
  float shownFor = 0.0f, highlightFor = -1.0f;
};
