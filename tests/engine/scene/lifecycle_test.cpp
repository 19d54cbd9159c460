// Lifecycle order of components, also for objects created inactive, copies and destruction.
#include "engine/engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::Component;
using engine::ComponentOf;
using engine::Engine;
using engine::GameObject;
using engine::Scene;

// Probes keep a raw pointer to this, so each test declares it before its Engine: it is then
// destroyed after the engine, and a callback during teardown still has somewhere to write.
struct Journal {
  std::vector<std::string> lines;
  void Add(const std::string& who, const char* what) { lines.push_back(who + "." + what); }
};

class Probe : public ComponentOf<Probe> {
 public:
  // Per-frame callbacks are logged only on request, which keeps the exact lists in most tests
  // independent of how many frames run.
  Probe(Journal* j, std::string n, bool perFrame = false)
      : journal(j), name(std::move(n)), logFrames(perFrame) {}
  Journal* journal;
  std::string name;
  bool logFrames;
  void Awake() override { journal->Add(name, "Awake"); }
  void OnEnable() override { journal->Add(name, "OnEnable"); }
  void Start() override { journal->Add(name, "Start"); }
  void FixedUpdate() override {
    if (logFrames) journal->Add(name, "FixedUpdate");
  }
  void Update() override {
    if (logFrames) journal->Add(name, "Update");
  }
  void LateUpdate() override {
    if (logFrames) journal->Add(name, "LateUpdate");
  }
  void OnDisable() override { journal->Add(name, "OnDisable"); }
  void OnDestroy() override { journal->Add(name, "OnDestroy"); }
};

TEST(Lifecycle, SceneLoadFirstFrameAndUnload) {
  Journal j;
  Engine eng;
  eng.RegisterScene("A", [&](Scene& s) {
    GameObject& a = s.CreateObject("a");
    a.AddComponent<Probe>(&j, "a", true);
    GameObject& hidden = s.CreateObject("hidden");
    hidden.AddComponent<Probe>(&j, "hidden");
    // Switched off only after the component was added, yet no Awake is expected: objects wake
    // after the scene's builder has finished, not inside AddComponent.
    hidden.SetActive(false);
  });
  eng.RegisterScene("B", [](Scene&) {});
  eng.LoadScene("A");
  eng.Tick(0.02f);  // exactly one physics tick
  EXPECT_EQ(j.lines, (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.Start", "a.FixedUpdate",
                                               "a.Update", "a.LateUpdate"}));
  j.lines.clear();
  // This only requests the switch. Scene A still gets its Update and LateUpdate in the next Tick
  // before it is torn down.
  eng.LoadScene("B");
  eng.Tick(0.0f);  // no physics tick; the switch happens at the end of the frame
  EXPECT_EQ(j.lines, (std::vector<std::string>{"a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"}))
      << "the inactive object never woke, so it hears no OnDestroy";
}

TEST(Lifecycle, InactiveObjectWakesAtFirstActivationAndStartsOnce) {
  Journal j;
  Engine eng;
  // Filled in by the scene's builder, so it is used only after the first Tick and while scene A
  // stays loaded.
  GameObject* obj = nullptr;
  eng.RegisterScene("A", [&](Scene& s) {
    obj = &s.CreateObject("late");
    obj->AddComponent<Probe>(&j, "late");
    obj->SetActive(false);
  });
  eng.LoadScene("A");
  eng.Tick(0.0f);
  EXPECT_TRUE(j.lines.empty());
  obj->SetActive(true);
  obj->SetActive(false);
  obj->SetActive(true);
  eng.Tick(0.0f);
  // Awake comes once, OnEnable at both activations, and Start waits for the Tick, so switching off
  // in between neither loses nor doubles it.
  EXPECT_EQ(j.lines, (std::vector<std::string>{"late.Awake", "late.OnEnable", "late.OnDisable",
                                               "late.OnEnable", "late.Start"}));
}

TEST(Lifecycle, ParentDeactivationReachesChildrenAndDisabledComponentStillAwakes) {
  Journal j;
  Engine eng;
  GameObject* parent = nullptr;
  eng.RegisterScene("A", [&](Scene& s) {
    parent = &s.CreateObject("p");
    GameObject& child = s.CreateObject("c", parent);
    child.AddComponent<Probe>(&j, "c");
    // Disabled before the scene wakes: its object is active, so it still gets Awake, but neither
    // OnEnable nor Start.
    child.AddComponent<Probe>(&j, "off").enabled(false);
  });
  eng.LoadScene("A");
  eng.Tick(0.0f);
  EXPECT_EQ(j.lines, (std::vector<std::string>{"c.Awake", "c.OnEnable", "off.Awake", "c.Start"}));
  j.lines.clear();
  parent->SetActive(false);
  // Checked without a Tick, since OnDisable runs inside SetActive. The disabled component stays
  // silent because it was never enabled.
  EXPECT_EQ(j.lines, (std::vector<std::string>{"c.OnDisable"}));
  EXPECT_FALSE(parent->children()[0]->activeInHierarchy());
  EXPECT_TRUE(parent->children()[0]->activeSelf());

  // Back on, and the disabled one enabled while its object was off: it starts once, at the next frame.
  j.lines.clear();
  // Index 1 is "off", the second component added. Enabling it under an inactive parent logs
  // nothing yet; otherwise off.OnEnable would come before c.OnEnable in the list below.
  parent->children()[0]->components()[1]->enabled(true);
  parent->SetActive(true);
  eng.Tick(0.0f);
  eng.Tick(0.0f);
  EXPECT_EQ(j.lines, (std::vector<std::string>{"c.OnEnable", "off.OnEnable", "off.Start"}));
}

TEST(Lifecycle, DestroyTakesEffectAtEndOfFrameAndHandlesGoNull) {
  Journal j;
  Engine eng;
  GameObject* victim = nullptr;
  eng.RegisterScene("A", [&](Scene& s) {
    victim = &s.CreateObject("v");
    victim->AddComponent<Probe>(&j, "v", true);
    s.CreateObject("child", victim).AddComponent<Probe>(&j, "child");
  });
  eng.LoadScene("A");
  eng.Tick(0.0f);
  // The handles are taken before Destroy because the raw victim pointer must not be used once the
  // next Tick has freed the object; only the handles can tell that it is gone.
  engine::ObjectRef ref = victim;
  engine::ObjectRef childRef = victim->children()[0];
  j.lines.clear();
  eng.Destroy(*victim);
  EXPECT_TRUE(ref) << "still there until the end of the frame";
  // OnDisable runs at once, parent first, while OnDestroy waits for the end of the frame. There
  // the parent's line comes last, so the child's cannot follow it.
  EXPECT_EQ(j.lines, (std::vector<std::string>{"v.OnDisable", "child.OnDisable"}));
  eng.Tick(0.0f);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(childRef);
  EXPECT_EQ(j.lines.back(), "v.OnDestroy");
  EXPECT_EQ(eng.activeScene()->ObjectCount(), 0u);
}

// A copy whose component refers to an object inside the template gets the copy's object.
class Pointer : public ComponentOf<Pointer> {
 public:
  GameObject* target = nullptr;
  // Swaps a template object for its counterpart in the copy. The test checks both sides: the copy
  // points at its own child, and the template still points at piece.
  void OnCloned(const engine::CloneMap& map) override { target = map.Map(target); }
};

TEST(Lifecycle, InstantiateDeepCopiesAndRemapsInternalReferences) {
  Journal j;
  Engine eng;
  GameObject* tmpl = &eng.assets().CreateObject("fruit");
  tmpl->tag("SliceParent");
  GameObject& piece = eng.assets().CreateObject("piece", tmpl);
  piece.localPosition({1, 2, 3});
  tmpl->AddComponent<Pointer>().target = &piece;
  tmpl->AddComponent<Probe>(&j, "copy");
  eng.RegisterScene("A", [](Scene&) {});
  eng.LoadScene("A");
  // Instantiate puts the copy in the active scene, so a scene has to be loaded first.
  eng.Tick(0.0f);
  EXPECT_TRUE(j.lines.empty()) << "templates never wake";

  GameObject& copy = eng.Instantiate(*tmpl);
  EXPECT_EQ(&copy.scene(), eng.activeScene());
  EXPECT_EQ(copy.tag(), "SliceParent");
  ASSERT_EQ(copy.children().size(), 1u);
  EXPECT_EQ(copy.children()[0]->localPosition(), glm::vec3(1, 2, 3));
  EXPECT_EQ(copy.GetComponent<Pointer>()->target, copy.children()[0]);
  EXPECT_EQ(tmpl->GetComponent<Pointer>()->target, &piece);
  // Awake and OnEnable have run by the time Instantiate returns; Start is absent because no Tick
  // follows.
  EXPECT_EQ(j.lines, (std::vector<std::string>{"copy.Awake", "copy.OnEnable"}));
}

TEST(Lifecycle, ProjectSceneOutlivesLevelScenes) {
  Journal j;
  Engine eng;
  eng.projectScene().CreateObject("service").AddComponent<Probe>(&j, "svc");
  eng.RegisterScene("A", [](Scene&) {});
  eng.LoadScene("A");
  eng.Tick(0.0f);
  // Loading the same name again still replaces the scene and counts as a second load. The service
  // logs no OnDisable and no second Awake, as it belongs to the project scene.
  eng.LoadScene("A");
  eng.Tick(0.0f);
  EXPECT_EQ(j.lines, (std::vector<std::string>{"svc.Awake", "svc.OnEnable", "svc.Start"}));
  EXPECT_EQ(eng.sceneLoads(), 2);
}

}  // namespace
