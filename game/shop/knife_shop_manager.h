// The knife shop: the knife catalogue under "ShopKnife". Selecting a skin also puts a fresh copy of its
// model at both knives' places, so the run shows the selected knife from the shop's first frame on.
#pragma once

#include "engine/scene/object_ref.h"
#include "game/shop/shop_manager.h"

class KnifeItems;

class KnifeShopManager : public engine::ComponentOf<KnifeShopManager, ShopManager> {
 public:
  // Scene settings. A knife's place is the holder its Knife component shows while whole ("Model/Whole"
  // under the knife object), so a break hides the model with it.
  engine::GameObject* mainKnifePos = nullptr;    // the main (right-lane) knife
  engine::GameObject* secondKnifePos = nullptr;  // the second (left-lane) knife
  const KnifeItems* knifeItems = nullptr;

  // The base unlock; its answer is not needed here.
  void GetRandomSkin() { ShopManager::GetRandomSkin(); }
  // The base selection; then both models are destroyed and made again from the skin's template (also
  // when the skin was selected already), and each knife's broken variant takes the same skin.
  void SelectSkin(Skin& skin, engine::GameObject& itemTransform) override;

  engine::GameObject* MainKnife() const { return mainKnife.get(); }
  engine::GameObject* SecondKnife() const { return secondKnife.get(); }

  void Start() override;

 private:
  engine::ObjectRef PlaceModel(const Skin& skin, engine::GameObject* place, engine::ObjectRef current);

  engine::ObjectRef mainKnife;
  engine::ObjectRef secondKnife;
};
