// The level generator: lays fruit, obstacles and finally the finish line on two lanes, one object per
// lane per frame (main lane first), within a bound of objects out per lane. There is no stored layout:
// every object is drawn from the engine's shared random source as the run goes.
//
// Driven by the engine: Awake (creation) rebuilds the catalogue, resets the lane counters and makes
// both pools; Start (first frame) sets the cursors and the obstacle kinds of the level; Update lays.
// It never looks at the game state, so the lanes are laid up to the bound before the run starts.
#pragma once

#include "engine/scene/component.h"
#include "engine/scene/object_ref.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

class FoodItems;
class LevelAim;
class Pool;
class SliceableData;
namespace engine {
class GameObject;
}

class PoolManager : public engine::ComponentOf<PoolManager> {
 public:
  // Received by injection.
  LevelAim* levelAnim = nullptr;
  // Set by the scene builder.
  FoodItems* foodItems = nullptr;
  std::vector<engine::ObjectRef> obstacles;  // only the number of entries counts: the kinds from level 4
  engine::ObjectRef finishTemplate;          // tagged "Finish"
  engine::ObjectRef mainTransform;           // the main lane's anchor
  engine::Ref<Pool> mainPool;
  engine::ObjectRef secondTransform;  // the second lane's anchor
  engine::Ref<Pool> secondPool;
  int32_t nObjectsLive = 0;  // the live bound per lane

  const glm::vec3 obstacleScale{0.45f, 0.8f, 1.0f};  // local scale of every placed obstacle

  void Inject(engine::Container& container) override;
  void Awake() override;
  void Start() override;
  void Update() override;

  // Read-only views of the generator's state, for the report, the autoplayer and tests.
  const glm::vec3& CurMainPos() const { return curMainPos; }
  const glm::vec3& CurSecondPos() const { return curSecondPos; }
  float MaxZ() const { return maxZ; }
  bool StopSpawning() const { return stopSpawning; }
  int32_t Continous() const { return continous; }
  bool ContinousAvai() const { return continousAvai; }
  int32_t MaxObstacleIndex() const { return maxObstacleIndex; }
  engine::ObjectRef FinishObject() const { return finishObject; }  // absent until the finish is laid
  struct Laid {
    int32_t fruit = 0, desk = 0, metal = 0;  // objects placed (both lanes), saturating
  };
  const Laid& LaidCounts() const { return laid; }

 private:
  void GenerateMainLevel();
  void GenerateSecondLevel();
  bool RandomFruit();
  void RandomContinous();
  void GenerateMainObjects();
  void GenerateSecondObjects();
  void GenerateMainObstacle();
  void GenerateSecondObstacle();
  void GenerateFinish();
  // The fruit step of one lane (cursor, last fruit, pool and working fields are that lane's).
  void PlaceFruit(glm::vec3& cursor, SliceableData*& last, Pool& lanePool, int32_t& rand,
                  engine::GameObject*& gobj, glm::vec3& offsetPos);
  void PlaceObstacle(glm::vec3& cursor, SliceableData* last, Pool& lanePool, int32_t& rand,
                     engine::GameObject*& gobj, float sideways);
  void RaiseMaxZ(float z);

  glm::vec3 curMainPos{0.0f};
  glm::vec3 curSecondPos{0.0f};
  SliceableData* lastMainObject = nullptr;
  SliceableData* lastSecondObject = nullptr;
  bool stopSpawning = false;
  bool continousAvai = true;
  int32_t maxObstacleIndex = 0;
  int32_t countFruit1 = 0;
  int32_t countFruit2 = 0;
  int32_t continous = 0;  // shared by both lanes; falls below 0 between runs (saturating)
  float maxZ = 0.0f;

  // Working fields: valid only within the step that sets them.
  int32_t rand1 = 0;
  int32_t rand2 = 0;
  float ranObs = 0.0f;
  engine::GameObject* gobj1 = nullptr;
  engine::GameObject* gobj2 = nullptr;
  glm::vec3 offsetPos1{0.0f};
  glm::vec3 offsetPos2{0.0f};

  engine::ObjectRef finishObject;
  Laid laid;
};
