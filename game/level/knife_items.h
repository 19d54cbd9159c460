// The knife catalogue: the knife skins in the catalogue's order. It outlives scenes.
#pragma once

#include "game/level/skin.h"

#include <memory>
#include <string_view>
#include <vector>

class KnifeItems {
 public:
  KnifeItems() = default;
  KnifeItems(const KnifeItems&) = delete;
  KnifeItems& operator=(const KnifeItems&) = delete;

  KnifeSkin& Add(std::unique_ptr<KnifeSkin> knife);

  const std::vector<Skin*>& Items() const { return items; }  // what the knife shop lists
  KnifeSkin* Find(std::string_view assetName) const;

 private:
  std::vector<std::unique_ptr<KnifeSkin>> owned_;
  std::vector<Skin*> items;
};
