// The scene's cached state: world matrices and volume bounds follow every change above them, and the
// passes over components on active objects keep creation order through activation changes.
#include "engine/engine.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using engine::BoxCollider;
using engine::ComponentOf;
using engine::Engine;
using engine::GameObject;
using engine::Rigidbody;
using engine::Scene;

// The world matrix as it was computed before it was cached: the chain of local matrices to the root.
glm::mat4 Uncached(const GameObject& o) {
  const engine::Transform& t = o.transform();
  glm::mat4 local = glm::translate(glm::mat4(1.0f), t.localPosition) * glm::mat4_cast(t.localRotation) *
                    glm::scale(glm::mat4(1.0f), t.localScale);
  return o.parent() ? Uncached(*o.parent()) * local : local;
}

struct Tree : ::testing::Test {
  Engine eng;
  GameObject *root = nullptr, *mid = nullptr, *leaf = nullptr, *other = nullptr;
  void SetUp() override {
    eng.RegisterScene("A", [this](Scene& s) {
      root = &s.CreateObject("root");
      mid = &s.CreateObject("mid", root);
      leaf = &s.CreateObject("leaf", mid);
      other = &s.CreateObject("other");
      leaf->localPosition({0, 0, 1});
    });
    eng.LoadScene("A");
    eng.Tick(0);
  }
  void ExpectAllFresh() {
    for (GameObject* o : {root, mid, leaf, other})
      EXPECT_EQ(o->LocalToWorld(), Uncached(*o)) << o->name();  // bit for bit, as before the cache
  }
};

TEST_F(Tree, EveryKindOfChangeAboveReachesTheChildrensWorldMatrix) {
  ExpectAllFresh();  // read once: every matrix is now cached
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"root moved",
       [&] {
         root->localPosition({3, 0, 0});
       }},
      {"root turned",
       [&] {
         root->RotateLocal({0, 90, 0});
       }},
      {"mid scaled",
       [&] {
         mid->localScale({2, 2, 2});
       }},
      {"mid placed in world",
       [&] {
         mid->position({1, 2, 3});
       }},
      {"root turned in world", [&] { root->rotation(glm::quat(glm::radians(glm::vec3(10, 20, 30)))); }},
      {"leaf moved under other, keeping its place", [&] { leaf->SetParent(other); }},
      {"other moved with the leaf under it",
       [&] {
         other->localPosition({0, 5, 0});
       }},
      {"leaf back under mid, local kept", [&] { leaf->SetParent(mid, false); }},
  };
  for (const auto& [what, change] : changes) {
    const glm::vec3 before = leaf->position();
    change();
    SCOPED_TRACE(what);
    ExpectAllFresh();
    if (std::string(what) != "leaf moved under other, keeping its place") {
      EXPECT_NE(leaf->position(), before);
    }
  }
  // A change made while the child is already stale (two changes between reads) still reaches it.
  mid->localPosition({0, 1, 0});
  root->localPosition({0, 0, 9});
  ExpectAllFresh();
}

TEST_F(Tree, VolumeBoundsFollowTheirObjectTheirParentAndTheirOwnSize) {
  auto& box = leaf->AddComponent<BoxCollider>();
  box.size = {2, 2, 2};
  EXPECT_EQ(box.WorldBounds().min.z, 0.0f);
  root->localPosition({0, 0, 10});  // moved from above
  EXPECT_EQ(box.WorldBounds().min.z, 10.0f);
  box.size = {4, 4, 4};  // its own size
  EXPECT_EQ(box.WorldBounds().min.z, 9.0f);
  box.center = {0, 0, 1};
  EXPECT_EQ(box.WorldBounds().min.z, 10.0f);
  mid->localScale({1, 1, 2});                 // a scale above
  EXPECT_EQ(box.WorldBounds().min.z, 10.0f);  // leaf at 12, centre at 14, half depth 4
}

TEST_F(Tree, AVolumeFindsItsBodyAgainAfterABodyIsAddedOrItIsReparented) {
  auto& box = leaf->AddComponent<BoxCollider>();
  EXPECT_EQ(box.attachedRigidbody(), nullptr);
  auto& body = root->AddComponent<Rigidbody>();
  EXPECT_EQ(box.attachedRigidbody(), &body) << "a body added above";
  leaf->SetParent(other);
  EXPECT_EQ(box.attachedRigidbody(), nullptr) << "moved away from it";
  auto& own = other->AddComponent<Rigidbody>();
  EXPECT_EQ(box.attachedRigidbody(), &own);
}

struct Order {
  std::vector<std::string> lines;
};

// Logs its Update and, when told, switches other objects' activation from inside the pass.
class Step : public ComponentOf<Step> {
 public:
  Step(Order* o, std::string n) : order(o), name(std::move(n)) {}
  Order* order;
  std::string name;
  std::vector<std::pair<GameObject*, bool>> onUpdate;  // objects to (de)activate during this Update
  void Update() override {
    order->lines.push_back(name);
    for (auto [o, on] : onUpdate) o->SetActive(on);
    onUpdate.clear();
  }
};

TEST(ScenePasses, ActivationChangesKeepCreationOrderAlsoDuringAPass) {
  Engine eng;
  Order order;
  std::vector<GameObject*> objs;
  std::vector<Step*> steps;
  eng.RegisterScene("A", [&](Scene& s) {
    for (const char* n : {"a", "b", "c", "d", "e"}) {
      GameObject& o = s.CreateObject(n);
      steps.push_back(&o.AddComponent<Step>(&order, n));
      objs.push_back(&o);
    }
    objs[1]->SetActive(false);  // b and d start inactive (like pooled copies)
    objs[3]->SetActive(false);
  });
  eng.LoadScene("A");
  eng.Tick(0.01f);  // starts
  order.lines.clear();
  eng.Tick(0.01f);
  EXPECT_EQ(order.lines, (std::vector<std::string>{"a", "c", "e"}));

  // Activated in reverse order: still met in creation order.
  order.lines.clear();
  objs[3]->SetActive(true);
  objs[1]->SetActive(true);
  eng.Tick(0.01f);  // Start runs before Update, so they take part in this frame
  EXPECT_EQ(order.lines, (std::vector<std::string>{"a", "b", "c", "d", "e"}));

  // During the pass: c turns off b (already met) and e (not yet met), and turns a and d off then d on.
  order.lines.clear();
  steps[2]->onUpdate = {
      {objs[1], false}, {objs[4], false}, {objs[0], false}, {objs[3], false}, {objs[3], true}};
  eng.Tick(0.01f);
  EXPECT_EQ(order.lines, (std::vector<std::string>{"a", "b", "c", "d"}));
  order.lines.clear();
  eng.Tick(0.01f);
  EXPECT_EQ(order.lines, (std::vector<std::string>{"c", "d"}));

  // A later object switched on by an earlier one in the same pass is met in that pass.
  order.lines.clear();
  steps[2]->onUpdate = {{objs[4], true}, {objs[0], true}};
  eng.Tick(0.01f);
  EXPECT_EQ(order.lines, (std::vector<std::string>{"c", "d", "e"}));
  EXPECT_EQ(eng.activeScene()->ListedComponentCount(), 4u);  // a, c, d, e
}

// Each pass walks only the classes that override its call; one inherited, or declared where the engine
// cannot name it, is still called.
class UpdateOnly : public ComponentOf<UpdateOnly> {
 public:
  explicit UpdateOnly(Order* o) : order(o) {}
  Order* order;
  void Update() override { order->lines.push_back("update"); }
};
class LateBase : public engine::Component {
 public:
  Order* order = nullptr;
  void LateUpdate() override { order->lines.push_back("late"); }
};
class LateFromBase : public ComponentOf<LateFromBase, LateBase> {};
class PrivateFixed : public ComponentOf<PrivateFixed> {
 public:
  explicit PrivateFixed(Order* o) : order(o) {}
  Order* order;

 private:
  void FixedUpdate() override { order->lines.push_back("fixed"); }
};
class Plain : public ComponentOf<Plain> {};

TEST(ScenePasses, EachPassCallsTheClassesThatOverrideItsCall) {
  EXPECT_EQ(Plain().Hooks(), 0);
  EXPECT_EQ(UpdateOnly(nullptr).Hooks(), engine::kUpdateHook);
  EXPECT_EQ(LateFromBase().Hooks(), engine::kLateUpdateHook);
  EXPECT_EQ(PrivateFixed(nullptr).Hooks(), engine::kFixedUpdateHook);

  Engine eng;
  Order order;
  eng.RegisterScene("A", [&](Scene& s) {
    GameObject& o = s.CreateObject("o");
    o.AddComponent<Plain>();
    o.AddComponent<PrivateFixed>(&order);
    o.AddComponent<LateFromBase>().order = &order;
    o.AddComponent<UpdateOnly>(&order);
  });
  eng.LoadScene("A");
  eng.Tick(0.01f);
  order.lines.clear();
  eng.Tick(0.02f);  // one physics tick
  EXPECT_EQ(order.lines, (std::vector<std::string>{"fixed", "update", "late"}));
}

}  // namespace
