// The knife shop.
#include "game/shop/knife_shop_manager.h"

#include "engine/core/log.h"
#include "engine/engine.h"
#include "game/core/const.h"
#include "game/level/knife_items.h"
#include "game/level/knife_model.h"
#include "game/run/player.h"

// Hands the knife catalogue to the base shop and keeps a model of the selected skin at both
// knives' places. Init already selects the remembered skin while it builds the grid, so the models
// appear without a press.
void KnifeShopManager::Start() {
  if (knifeItems) skins = knifeItems->Items();
  Init(Const::ShopKnife);
}

void KnifeShopManager::SelectSkin(Skin& skin, engine::GameObject& itemTransform) {
  ShopManager::SelectSkin(skin, itemTransform);
  if (!skin.Template())
    engine::Log::Get().Warning("KnifeShopManager: the knife skin " + skin.name() +
                               " has no model; the knives show none");
  mainKnife = PlaceModel(skin, mainKnifePos, mainKnife);
  secondKnife = PlaceModel(skin, secondKnifePos, secondKnife);
}

// Returns the reference that replaces `current` in the caller, empty when there is no place or no
// template. The old model goes first in either case, so a skin without a model never leaves the
// former one showing.
engine::ObjectRef KnifeShopManager::PlaceModel(const Skin& skin, engine::GameObject* place,
                                               engine::ObjectRef current) {
  if (engine::GameObject* old = current.get()) engine().Destroy(*old);
  if (!place) return {};
  // A break shows a copy of the knife's broken variant: it must show the same skin.
  if (const Knife* knife = place->GetComponentInParent<Knife>(); knife && knife->broken)
    if (auto* brokenModel = knife->broken->GetComponent<KnifeModel>())
      brokenModel->skin = dynamic_cast<const KnifeSkin*>(&skin);
  engine::GameObject* tmpl = skin.Template();
  if (!tmpl) return {};
  return engine().Instantiate(*tmpl, place).ref();
}
