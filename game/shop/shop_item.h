// One cell of a shop's grid: shows a skin's icon, a lock while the skin is locked, and offers the press
// that selects it while it is unlocked. Cells are copies of the shop's cell template.
#pragma once

#include "engine/events/listeners.h"
#include "engine/scene/component.h"

namespace engine {
class Button;
class GameObject;
class Image;
}  // namespace engine
class ShopManager;
class Skin;

class ShopItem : public engine::ComponentOf<ShopItem> {
 public:
  // Template settings.
  engine::GameObject* display = nullptr;  // shown while the skin is unlocked; holds selectButton
  engine::GameObject* locker = nullptr;   // shown while the skin is locked
  engine::Image* iconImage = nullptr;
  engine::Button* selectButton = nullptr;      // the cell's press: Select
  engine::GameObject* selectorBack = nullptr;  // first child of the cell: where the selection background goes

  ::Skin* Skin() const { return skin; }

  // Stores both, binds the cell's press to Select, then UpdateItem.
  void Instantiate(::Skin& itemSkin, ShopManager& manager);
  // Lock and display follow the skin's unlock mark; a skin with an icon shows it (else the template's).
  void UpdateItem();
  // Asks the owning shop to select this cell's skin. It does not look at the lock: the press that calls
  // it sits inside `display`, which only shows while the skin is unlocked.
  void Select();

  void OnCloned(const engine::CloneMap& map) override;

 private:
  ::Skin* skin = nullptr;
  ShopManager* myManager = nullptr;
  engine::ListenerId pressListener = 0;
};
