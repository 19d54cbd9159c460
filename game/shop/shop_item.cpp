// A shop cell.
#include "game/shop/shop_item.h"

#include "engine/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "game/level/skin.h"
#include "game/shop/shop_manager.h"

// Ties a grid cell to its skin and shop, and passes its press on to the shop's SelectSkin. The
// look is derived from the skin's stored unlock mark, so UpdateItem must be called again after an
// unlock.
void ShopItem::Instantiate(::Skin& itemSkin, ShopManager& manager) {
  skin = &itemSkin;
  myManager = &manager;
  if (selectButton) {
    // An id of 0 means no listener yet; removing the old one keeps a second call from selecting
    // twice per press.
    if (pressListener != 0) selectButton->RemoveListener(pressListener);
    pressListener = selectButton->AddListener([this] { Select(); });
  }
  UpdateItem();
}

void ShopItem::UpdateItem() {
  if (!skin) return;
  const bool unlocked = skin->IsUnlocked(engine().prefs());
  if (locker) locker->SetActive(!unlocked);
  if (display) display->SetActive(unlocked);
  if (iconImage && !skin->Icon().empty()) iconImage->sprite(skin->Icon());
}

void ShopItem::Select() {
  if (myManager && skin) myManager->SelectSkin(*skin, gameObject());
}

// Points the copy's settings at its own children rather than the template's.
void ShopItem::OnCloned(const engine::CloneMap& map) {
  display = map.Map(display);
  locker = map.Map(locker);
  selectorBack = map.Map(selectorBack);
  iconImage = map.MapComponent(iconImage);
  selectButton = map.MapComponent(selectButton);
  pressListener = 0;  // listeners are not copied
}
