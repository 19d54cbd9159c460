// The level generator's steps: the lane steps, the obstacle and continuous-run draws, and the
// placement of fruit, obstacles and the finish line.
#include "game/level/pool_manager.h"

#include "engine/core/assert.h"
#include "engine/engine.h"
#include "game/core/config.h"
#include "game/core/game_data.h"
#include "game/core/saturating.h"
#include "game/level/food_items.h"
#include "game/level/generator_data.h"
#include "game/level/level_aim.h"
#include "game/level/pool.h"
#include "game/level/speed_helper.h"

#include <algorithm>
#include <limits>

using BrenvoLibs::Config;

namespace {
constexpr float kMainObstacleX = -0.0408f;   // sideways offset of an obstacle on the main lane
constexpr float kSecondObstacleX = 0.0442f;  // and on the second lane
constexpr float kFinishBeyond = 4.0f;        // the finish lies this far beyond the farthest object
constexpr float kFinishX = 0.0f;
constexpr float kFinishY = 0.75f;
constexpr float kObstacleHalfDepth = 0.15f;  // the deeper (metal) block, placed, from its centre
}  // namespace

void PoolManager::Inject(engine::Container& container) {
  levelAnim = container.Resolve<LevelAim>();
}

void PoolManager::Awake() {
  ENGINE_ASSERT(foodItems != nullptr,
                "PoolManager: foodItems is not set; the scene must give it the fruit catalogue");
  ENGINE_ASSERT(mainPool && secondPool, "PoolManager: mainPool and secondPool must be set by the scene");
  foodItems->Init(engine().prefs());
  GeneratorData::Init();
  mainPool->Init();
  secondPool->Init();
}

void PoolManager::Start() {
  ENGINE_ASSERT(mainTransform && secondTransform, "PoolManager: both lane anchors must be set by the scene");
  curMainPos = mainTransform->position();
  curSecondPos = secondTransform->position();
  const int32_t level = GameData::Level();
  maxObstacleIndex = level < 2 ? 0 : level < 4 ? 1 : static_cast<int32_t>(obstacles.size());
  if (obstaclesWaitForRun) obstaclesFromZ = std::numeric_limits<float>::infinity();
}

void PoolManager::OnStartRun(float knivesFrontZ) {
  // max: a remote MinSpeed above MaxSpeed is still a speed the run starts at.
  const float top = std::max(SpeedHelper::MinRunSpeed(), SpeedHelper::MaxRunSpeed());
  obstaclesFromZ = knivesFrontZ + kStartReactionSeconds * top + kObstacleHalfDepth;
}

bool PoolManager::ObstacleAllowed(const glm::vec3& cursor, const SliceableData* last) const {
  return last && cursor.z + last->distance * 0.5f + 1.0f > obstaclesFromZ;  // where PlaceObstacle lays it
}

void PoolManager::Update() {
  GenerateMainLevel();
  GenerateSecondLevel();
}

void PoolManager::GenerateMainLevel() {
  if (stopSpawning && curMainPos.z + foodItems->MaxDistance() >= maxZ) return;
  if (GeneratorData::CountObjMain() > nObjectsLive) return;
  GeneratorData::OnActiveMain(1);  // counted before it is known what this step places
  if (countFruit1 != 0 && maxObstacleIndex != 0 && continous <= 0 &&
      ObstacleAllowed(curMainPos, lastMainObject) && !RandomFruit()) {
    countFruit1 = 0;
    GenerateMainObstacle();
    if (GameData::Level() > Config::ObstaclePercentMinForMaxLevel && continousAvai && levelAnim &&
        levelAnim->GoalPercentContinous())
      RandomContinous();
    return;
  }
  countFruit1 = SatAdd(countFruit1, 1);
  continous = SatAdd(continous, -1);
  GenerateMainObjects();
}

void PoolManager::GenerateSecondLevel() {
  // Strict on this lane: a cursor exactly MaxDistance short of maxZ still lays one more object.
  if (stopSpawning && curSecondPos.z + foodItems->MaxDistance() > maxZ) return;
  if (GeneratorData::CountObjSecond() > nObjectsLive) return;
  GeneratorData::OnActiveSecond(1);
  if (countFruit2 != 0 && maxObstacleIndex != 0 && continous <= 0 &&
      ObstacleAllowed(curSecondPos, lastSecondObject) && !RandomFruit()) {
    countFruit2 = 0;
    GenerateSecondObstacle();
    if (GameData::Level() > Config::ObstaclePercentMinForMaxLevel && continousAvai && levelAnim &&
        levelAnim->GoalPercentContinous())
      RandomContinous();
    return;
  }
  countFruit2 = SatAdd(countFruit2, 1);
  continous = SatAdd(continous, -1);
  GenerateSecondObjects();
}

bool PoolManager::RandomFruit() {
  ranObs = engine().random().Value();
  return ranObs >= Config::ObstaclePercent ||
         (GameData::Level() <= Config::ObstaclePercentMinForMaxLevel && ranObs >= Config::ObstaclePercentMin);
}

void PoolManager::RandomContinous() {
  continousAvai = false;  // the level's one chance is spent whatever the draw gives
  const float r = engine().random().Value();
  if (r <= Config::ContinousFruitPercent) {
    const int32_t n =
        engine().random().Range(Config::ContinousFruitMin, SatAdd(Config::ContinousFruitMax, 1));
    continous = SatMul(2, n);  // both lanes' fruit steps count it down
  } else {
    continous = 0;
  }
}

void PoolManager::GenerateMainObjects() {
  if (GeneratorData::Complete() && !stopSpawning) {
    GenerateFinish();
    return;
  }
  PlaceFruit(curMainPos, lastMainObject, *mainPool, rand1, gobj1, offsetPos1);
}

void PoolManager::GenerateSecondObjects() {
  if (GeneratorData::Complete() && !stopSpawning) {
    GenerateFinish();
    return;
  }
  PlaceFruit(curSecondPos, lastSecondObject, *secondPool, rand2, gobj2, offsetPos2);
}

void PoolManager::PlaceFruit(glm::vec3& cursor, SliceableData*& last, Pool& lanePool, int32_t& rand,
                             engine::GameObject*& gobj, glm::vec3& offsetPos) {
  const int32_t total = foodItems->TotalUnlockItems();
  if (total <= 0) return;  // nothing unlocked: nothing to lay (the lane's count has risen all the same)
  rand = engine().random().Range(0, total);
  SliceableData& fruit = *foodItems->UnlockedFood()[static_cast<size_t>(rand)];
  last = &fruit;
  cursor.z += fruit.distance;
  RaiseMaxZ(cursor.z);
  gobj = &lanePool.Get(fruit.Id);
  gobj->position(cursor);
  gobj->localScale(glm::vec3(fruit.scale));
  if (fruit.positionXPlus != 0.0f || fruit.positionYPlus != 0.0f) {
    offsetPos = gobj->position();
    gobj->position(
        glm::vec3(offsetPos.x + fruit.positionXPlus, offsetPos.y + fruit.positionYPlus, offsetPos.z));
  }
  // Added to the copy's present turn, which is never reset: a reused copy turns once more.
  if (fruit.rotateY != 0.0f) gobj->RotateLocal(glm::vec3(0.0f, fruit.rotateY, 0.0f));
  gobj->SetActive(true);
  laid.fruit = SatAdd(laid.fruit, 1);
}

void PoolManager::GenerateMainObstacle() {
  PlaceObstacle(curMainPos, lastMainObject, *mainPool, rand1, gobj1, kMainObstacleX);
}

void PoolManager::GenerateSecondObstacle() {
  PlaceObstacle(curSecondPos, lastSecondObject, *secondPool, rand2, gobj2, kSecondObstacleX);
}

void PoolManager::PlaceObstacle(glm::vec3& cursor, SliceableData* last, Pool& lanePool, int32_t& rand,
                                engine::GameObject*& gobj, float sideways) {
  if (!last) return;
  rand = engine().random().Range(0, maxObstacleIndex);
  cursor.z += last->distance * 0.5f + 1.0f;
  RaiseMaxZ(cursor.z);
  gobj = &lanePool.GetObs(rand);
  gobj->localScale(obstacleScale);
  gobj->position(glm::vec3(cursor.x + sideways, cursor.y, cursor.z));
  gobj->SetActive(true);
  if (rand == 0)
    laid.desk = SatAdd(laid.desk, 1);
  else
    laid.metal = SatAdd(laid.metal, 1);
}

void PoolManager::GenerateFinish() {
  stopSpawning = true;
  // The main lane's cursor jumps even when the second lane's step lays the finish.
  curMainPos.z = maxZ + kFinishBeyond;
  ENGINE_ASSERT(finishTemplate, "PoolManager: finishTemplate is not set");
  engine::GameObject& finish =
      engine().Instantiate(*finishTemplate, glm::vec3(curMainPos.x, curMainPos.y, maxZ + kFinishBeyond),
                           glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  finish.position(glm::vec3(kFinishX, kFinishY, maxZ + kFinishBeyond));
  finishObject = finish.ref();
}

void PoolManager::RaiseMaxZ(float z) {
  if (z > maxZ) maxZ = z;
}
