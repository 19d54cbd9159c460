// Unlock flags of skins, and the knife shape names of the catalogue files.
#include "game/level/skin.h"

#include "engine/prefs/preference_store.h"

#include <array>
#include <utility>

namespace {
// Keeps unlock flags in the preference store under a key made from the asset name, and translates
// knife shapes to and from their catalogue names through one table.
constexpr std::string_view kUnlockSuffix = "IsUnlocked";

constexpr std::array<std::pair<std::string_view, KnifeShape>, 6> kKnifeShapes{{
    {"chef", KnifeShape::Chef},
    {"cleaver", KnifeShape::Cleaver},
    {"santoku", KnifeShape::Santoku},
    {"dagger", KnifeShape::Dagger},
    {"bread", KnifeShape::Bread},
    {"machete", KnifeShape::Machete},
}};
}  // namespace

// The key is built from name_, which is declared first and so already set; assetName has been
// moved from by then. "apple" gives "appleIsUnlocked".
Skin::Skin(std::string assetName)
    : name_(std::move(assetName)), unlockKey_(name_ + std::string(kUnlockSuffix)) {}

bool Skin::IsUnlocked(const engine::PreferenceStore& store) const {
  // A stored 0 does not lock a preunlocked skin.
  return store.GetInt(unlockKey_, 0) == 1 ? true : isPreunlocked;
}

void Skin::IsUnlocked(engine::PreferenceStore& store, bool /*value*/) {
  store.SetInt(unlockKey_, 1);
}

// The match is exact, so "Chef" fails; on failure *out keeps its old value.
bool KnifeShapeFromName(std::string_view name, KnifeShape* out) {
  for (const auto& [n, s] : kKnifeShapes)
    if (n == name) {
      *out = s;
      return true;
    }
  return false;
}

std::string_view KnifeShapeName(KnifeShape shape) {
  for (const auto& [n, s] : kKnifeShapes)
    if (s == shape) return n;
  // Reached only by a shape absent from the table.
  return "chef";
}
