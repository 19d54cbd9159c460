// The level generator: lays fruit, obstacles and finally the finish line on two lanes, one object per
// lane per frame (main lane first), within a bound of objects out per lane. There is no stored layout:
// every object is drawn from the engine's shared random source as the run goes.
//
// Driven by the engine: Awake (creation) rebuilds the catalogue, resets the lane counters and makes
// both pools; Start (first frame) sets the cursors and the obstacle kinds of the level; Update lays.
// It never looks at the game state, so the lanes are laid up to the bound before the run starts. With
// `obstaclesWaitForRun` (the game scene) those lanes hold fruit only, and no obstacle is laid within the
// knives' first moments of the run (OnStartRun): however long the menu was open, the player can react.
#pragma once

#include "engine/scene/component.h"
#include "engine/scene/object_ref.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <limits>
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
  int32_t nObjectsLive = 0;          // the live bound per lane
  bool obstaclesWaitForRun = false;  // no obstacles before OnStartRun, none within its reach after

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

  // The run starts with the knives' blades reaching `knivesFrontZ`: no obstacle is laid that they could
  // meet within kStartReactionSeconds at the top speed.
  static constexpr float kStartReactionSeconds = 1.5f;
  void OnStartRun(float knivesFrontZ);
  float ObstaclesFromZ() const { return obstaclesFromZ; }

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
  // Whether an obstacle after `last` would lie beyond the start's reach (false with no fruit laid yet).
  bool ObstacleAllowed(const glm::vec3& cursor, const SliceableData* last) const;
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
  float obstaclesFromZ = -std::numeric_limits<float>::infinity();  // obstacles lie beyond this z
};
