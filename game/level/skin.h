// Unlockable items: the abstract skin (asset name, icon, template, unlock flag in the player's store)
// and the knife and fruit skin types. Items are data assets: made once by the catalogue loader, shared
// by every scene, never copied.
#pragma once

#include "engine/scene/object_ref.h"

#include <glm/vec4.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {
class GameObject;
class PreferenceStore;
}  // namespace engine

class Skin {
 public:
  virtual ~Skin() = default;
  Skin(const Skin&) = delete;
  Skin& operator=(const Skin&) = delete;

  // The data asset's name; with "IsUnlocked" after it, the item's key in the preference store.
  const std::string& name() const { return name_; }
  const std::string& UnlockKey() const { return unlockKey_; }

  // Unlocked when the store holds exactly 1 under the unlock key; otherwise isPreunlocked decides.
  bool IsUnlocked(const engine::PreferenceStore& store) const;
  // Stores 1 whatever is written: an unlock is permanent. The store is not saved here.
  void IsUnlocked(engine::PreferenceStore& store, bool value);

  // The template the pools or the knife shop copy; null until the templates are built (or after the
  // engine that holds them has destroyed them).
  engine::GameObject* Template() const { return skinTemplate.get(); }
  const std::string& Icon() const { return icon; }

  std::string icon;         // sprite name of the shop cell
  std::string displayName;  // what the shop shows
  bool isPreunlocked = false;
  engine::ObjectRef skinTemplate;  // a template in the engine's asset scene
  int32_t Id = 0;                  // fruit: index in the fruit catalogue, set by FoodItems::Init

 protected:
  explicit Skin(std::string assetName);

 private:
  std::string name_;
  std::string unlockKey_;  // built once: reads happen at every level load
};

enum class KnifeShape { Chef, Cleaver, Santoku, Dagger, Bread, Machete };

class KnifeSkin : public Skin {
 public:
  explicit KnifeSkin(std::string assetName) : Skin(std::move(assetName)) {}

  // What the renderer draws for the knife model.
  glm::vec4 bladeColor{0.85f, 0.87f, 0.9f, 1.0f};
  glm::vec4 handleColor{0.3f, 0.2f, 0.1f, 1.0f};
  KnifeShape shape = KnifeShape::Chef;
};

class FoodSkin : public Skin {
 public:
  explicit FoodSkin(std::string assetName) : Skin(std::move(assetName)) {}
};

// Names used in the catalogue files; false for an unknown name.
bool KnifeShapeFromName(std::string_view name, KnifeShape* out);
std::string_view KnifeShapeName(KnifeShape shape);
