// The knife catalogue.
#include "game/level/knife_items.h"

#include "engine/core/assert.h"

// Stores each knife in an owning list and in a parallel list of plain Skin pointers; Find returns
// null when no name matches.
KnifeSkin& KnifeItems::Add(std::unique_ptr<KnifeSkin> knife) {
  ENGINE_ASSERT(knife != nullptr, "KnifeItems::Add: pass a knife skin, not null");
  items.push_back(knife.get());
  owned_.push_back(std::move(knife));
  return *owned_.back();
}

KnifeSkin* KnifeItems::Find(std::string_view assetName) const {
  for (const auto& k : owned_)
    if (k->name() == assetName) return k.get();
  return nullptr;
}
