// Test support for the level: a small catalogue built in code, and an engine with a Game-like scene
// (level goal and gauge, generator, two pools, lane anchors, optionally a run rig with both lane
// triggers moving forward), plus a recorder of what the generator lays.
#pragma once

#include "engine/engine.h"
#include "engine/prefs/preference_store.h"
#include "game/core/config.h"
#include "game/core/const.h"
#include "game/core/game_data.h"
#include "game/level/aim_holder.h"
#include "game/level/food_items.h"
#include "game/level/generator_data.h"
#include "game/level/level_aim.h"
#include "game/level/level_layout.h"
#include "game/level/level_templates.h"
#include "game/level/pool.h"
#include "game/level/pool_manager.h"
#include "game/level/sliceable.h"
#include "game/level/trigger.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace leveltest {

// A store that never touches the disk (no Load, no Save).
inline std::unique_ptr<engine::PreferenceStore> MemoryStore() {
  return std::make_unique<engine::PreferenceStore>("/nonexistent/twinchop-test");
}

inline std::unique_ptr<SliceableData> Fruit(std::string asset, float distance, bool preunlocked = true,
                                            int pieces = 2, float rotateY = 0.0f) {
  auto f = std::make_unique<SliceableData>(std::move(asset));
  f->distance = distance;
  f->isPreunlocked = preunlocked;
  f->pieces = pieces;
  f->rotateY = rotateY;
  f->size = glm::vec3(0.5f);
  return f;
}

// Moves the rig forward by `speed` units/s in the physics tick, as the run camera does.
class Runner : public engine::ComponentOf<Runner> {
 public:
  float speed = 0.0f;
  void FixedUpdate() override {
    auto* body = gameObject().GetComponent<engine::Rigidbody>();
    body->MovePosition(gameObject().position() +
                       glm::vec3(0.0f, 0.0f, speed * engine::Time::kFixedDeltaTime));
  }
};

struct WorldOptions {
  int32_t level = 1;
  int32_t nObjectsLive = LevelLayout::kNObjectsLive;
  int32_t poolSize = 2;
  int32_t poolSizeObstacle = 2;
  glm::vec3 mainAnchor = LevelLayout::kMainLaneAnchor;
  glm::vec3 secondAnchor = LevelLayout::kSecondLaneAnchor;
  bool rig = false;  // a run rig with both lane triggers
  float rigSpeed = 8.0f;
  uint64_t seed = 1;
};

// One laid object, as the recorder saw it.
struct Placement {
  int lane;  // 0 main, 1 second
  std::string tag;
  float z;
  glm::vec3 position;
  int32_t skinId;  // fruit only, else -1
  int64_t frame;
};

class LevelWorld {
 public:
  // Fills `food` with the given fruit (catalogue order) before Load.
  std::unique_ptr<engine::PreferenceStore> store = MemoryStore();
  FoodItems food;
  std::unique_ptr<engine::Engine> eng;
  LevelTemplates templates;

  PoolManager* gen = nullptr;
  Pool* mainPool = nullptr;
  Pool* secondPool = nullptr;
  LevelAim* aim = nullptr;
  AimHolder* holder = nullptr;
  engine::GameObject* rig = nullptr;
  Runner* runner = nullptr;

  std::vector<Placement> placements;

  void Load(const WorldOptions& o) {
    store->SetInt(Keys::Level, o.level);
    GameData::LoadGame(*store);
    eng = std::make_unique<engine::Engine>(engine::EngineOptions{o.seed});
    eng->SetPrefs(store.get());
    for (SliceableData* f : food.Items()) BuildFruitTemplate(eng->assets(), *f);
    templates.desk = BuildDeskTemplate(eng->assets()).ref();
    templates.metal = BuildMetalTemplate(eng->assets()).ref();
    templates.finish = BuildFinishTemplate(eng->assets()).ref();
    eng->RegisterScene("Game", [this, o](engine::Scene& s) {
      engine::GameObject& goal = s.CreateObject("LevelAim");
      holder = &goal.AddComponent<AimHolder>();
      aim = &goal.AddComponent<LevelAim>();
      aim->aimHolder = holder;
      s.container().BindInstance<LevelAim>(aim);

      engine::GameObject& mainAnchor = s.CreateObject("MainAnchor");
      mainAnchor.position(o.mainAnchor);
      engine::GameObject& secondAnchor = s.CreateObject("SecondAnchor");
      secondAnchor.position(o.secondAnchor);
      mainPool = &MakePool(s, "MainPool", o);
      secondPool = &MakePool(s, "SecondPool", o);

      engine::GameObject& g = s.CreateObject("PoolManager");
      gen = &g.AddComponent<PoolManager>();
      gen->foodItems = &food;
      gen->obstacles = {templates.desk, templates.metal};
      gen->finishTemplate = templates.finish;
      gen->mainTransform = mainAnchor.ref();
      gen->mainPool = mainPool;
      gen->secondTransform = secondAnchor.ref();
      gen->secondPool = secondPool;
      gen->nObjectsLive = o.nObjectsLive;

      if (o.rig) {
        rig = &s.CreateObject("Rig");
        rig->AddComponent<engine::Rigidbody>();
        runner = &rig->AddComponent<Runner>();
        runner->speed = o.rigSpeed;
        MakeTrigger(s, *rig, true, LevelLayout::kMainLaneAnchor.x);
        MakeTrigger(s, *rig, false, LevelLayout::kSecondLaneAnchor.x);
      }
    });
    eng->LoadScene("Game");
  }

  // One frame of 1/60 s; then records what became active since the last frame.
  void Frame() {
    eng->Tick(1.0f / 60.0f);
    Record();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }

  // Placements of one lane, in lane order (by z).
  std::vector<Placement> Lane(int lane) const {
    std::vector<Placement> out;
    for (const Placement& p : placements)
      if (p.lane == lane) out.push_back(p);
    return out;
  }

  // Objects of a lane's pool that are out (active).
  static int Out(const Pool& p) {
    int n = 0;
    for (auto* c : p.Copies()) n += c->activeSelf() ? 1 : 0;
    for (auto* c : p.ObstacleCopies()) n += c->activeSelf() ? 1 : 0;
    return n;
  }

  // Gives a laid fruit or obstacle back as its lane trigger would.
  static void GiveBack(engine::GameObject& copy, bool mainLane) {
    copy.SetActive(false);
    if (auto* s = copy.GetComponent<Sliceable>()) s->ReInitChildren();
    if (mainLane)
      GeneratorData::OnActiveMain(-1);
    else
      GeneratorData::OnActiveSecond(-1);
  }

 private:
  Pool& MakePool(engine::Scene& s, const char* name, const WorldOptions& o) {
    engine::GameObject& obj = s.CreateObject(name);
    Pool& p = obj.AddComponent<Pool>();
    p.foodItems = &food;
    p.size = o.poolSize;
    p.desk = templates.desk;
    p.metal = templates.metal;
    p.sizeObstacle = o.poolSizeObstacle;
    return p;
  }

  static void MakeTrigger(engine::Scene& s, engine::GameObject& rigObj, bool main, float x) {
    engine::GameObject& t = s.CreateObject(main ? "MainTrigger" : "SecondTrigger", &rigObj);
    t.localPosition(glm::vec3(x, LevelLayout::kLaneTriggerCentreY, -LevelLayout::kLaneTriggerBehind));
    auto& box = t.AddComponent<engine::BoxCollider>();
    box.isTrigger = true;
    box.size = LevelLayout::kLaneTriggerSize;
    t.AddComponent<Trigger>().mainPlayer = main;
  }

  void Record() {
    RecordPool(*mainPool, 0);
    RecordPool(*secondPool, 1);
  }
  void RecordPool(const Pool& p, int lane) {
    for (size_t i = 0; i < p.Copies().size(); ++i) Note(*p.Copies()[i], lane, p.CopySkinIds()[i]);
    for (auto* c : p.ObstacleCopies()) Note(*c, lane, -1);
  }
  void Note(engine::GameObject& c, int lane, int32_t skinId) {
    if (!c.activeSelf()) return;
    // Every placement moves a copy forward: a changed local z is a new placement.
    const float localZ = c.localPosition().z;
    auto it = lastZ_.find(&c);
    if (it != lastZ_.end() && it->second == localZ) return;
    lastZ_[&c] = localZ;
    const glm::vec3 p = c.position();
    placements.push_back({lane, c.tag(), p.z, p, skinId, eng->time().frameCount});
  }
  std::map<const engine::GameObject*, float> lastZ_;
};

}  // namespace leveltest
