// One lane's pool: every copy of the fruit and obstacle templates used on that lane, children of the
// pool's object. Copies are inactive when free and active while laid; nothing is destroyed while the
// scene lives, and a copy is made only when no free copy of the wanted kind is left.
#pragma once

#include "engine/scene/component.h"
#include "engine/scene/object_ref.h"

#include <cstdint>
#include <vector>

class FoodItems;
namespace engine {
class GameObject;
}

class Pool : public engine::ComponentOf<Pool> {
 public:
  // Set by the scene builder.
  FoodItems* foodItems = nullptr;  // the catalogue; outlives the scene
  int32_t size = 0;                // copies made by Init for each unlocked fruit
  engine::ObjectRef desk;          // template tagged "Desk"
  engine::ObjectRef metal;         // template tagged "Metal"
  int32_t sizeObstacle = 0;        // wooden + metal pairs made by Init

  // Makes the start copies: `size` of each unlocked fruit in catalogue order, then `sizeObstacle`
  // pairs wooden, metal. Called once, by the level generator when it is created.
  void Init();
  // The first free, whole copy of fruit `skinId` (scan from index 0), made if none; left inactive.
  engine::GameObject& Get(int32_t skinId);
  // The first free copy of obstacle kind `isMetal` (0 wooden, any other metal), made if none.
  engine::GameObject& GetObs(int32_t isMetal);
  // Puts every laid fruit back together and frees every copy.
  void ReInit();

  // The copies, in order of creation (read-only views for tests and tools).
  const std::vector<engine::GameObject*>& Copies() const { return pool; }
  const std::vector<engine::GameObject*>& ObstacleCopies() const { return poolObs; }
  const std::vector<int32_t>& CopySkinIds() const { return poolSkinId; }
  const std::vector<int32_t>& ObstacleKinds() const { return poolIsMetal; }

  void OnCloned(const engine::CloneMap& map) override;

 private:
  engine::GameObject& AddNewItem(int32_t skinId);
  engine::GameObject& AddNewObsItem(int32_t isMetal);

  // The copies are children of this object and live exactly as long as it does.
  std::vector<engine::GameObject*> pool;
  std::vector<engine::GameObject*> poolObs;
  std::vector<int32_t> poolSkinId;
  std::vector<int32_t> poolIsMetal;
};
