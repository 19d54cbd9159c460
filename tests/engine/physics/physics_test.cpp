// Trigger contacts with enter semantics, free bodies and the ground.
#include "engine/engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::BoxCollider;
using engine::ComponentOf;
using engine::Engine;
using engine::GameObject;
using engine::Rigidbody;
using engine::Scene;

// Drives a small scene through the engine tick by tick and checks which trigger contacts are
// reported and how a free body comes to rest. The fixture builds a rig carrying a blade, and a
// fruit with two pieces placed out of its reach. The recorders append to one shared list, so the
// order of callbacks across objects can be compared. Tests move the rig, tick, then read the list,
// clearing it between phases because lines pile up.
struct Hits {
  std::vector<std::string> lines;
};

class Recorder : public ComponentOf<Recorder> {
 public:
  // Not owned, and used without a null check, so it must be set before the first tick that can
  // bring a contact.
  Hits* hits = nullptr;
  bool deactivateOther = false;
  void OnTriggerEnter(engine::Collider& other) override {
    // The receiver comes first: when the blade meets piece0, the knife writes "knife<piece0" and
    // the piece writes "piece0<knife".
    hits->lines.push_back(gameObject().name() + "<" + other.gameObject().name());
    // For a piece the parent is the fruit, so both pieces go inactive while contacts are still
    // being reported. The other object must have a parent.
    if (deactivateOther) other.gameObject().parent()->SetActive(false);
  }
};

struct PhysicsFixture : ::testing::Test {
  Engine eng;
  Hits hits;
  GameObject* knife = nullptr;
  BoxCollider* blade = nullptr;
  GameObject* fruit = nullptr;
  std::vector<GameObject*> pieces;

  void SetUp() override {
    eng.RegisterScene("A", [this](Scene& s) {
      GameObject& rig = s.CreateObject("rig");
      rig.AddComponent<Rigidbody>();  // kinematic rig carrying the blade
      knife = &s.CreateObject("knife", &rig);
      blade = &knife->AddComponent<BoxCollider>();
      blade->isTrigger = true;
      // Four wide, the box reaches 2 to each side of its centre, enough to cover the pieces at x
      // -1 and 1 once the rig is at z 5.
      blade->size = {4, 1, 1};
      knife->AddComponent<Recorder>().hits = &hits;
      fruit = &s.CreateObject("fruit");
      fruit->position({0, 0, 5});
      for (int i = 0; i < 2; ++i) {
        GameObject& p = s.CreateObject("piece" + std::to_string(i), fruit);
        p.localPosition({i == 0 ? -1.0f : 1.0f, 0, 0});  // apart: the pieces don't touch each other
        p.AddComponent<Rigidbody>();
        p.AddComponent<BoxCollider>().isTrigger = true;
        p.AddComponent<Recorder>().hits = &hits;
        pieces.push_back(&p);
      }
    });
    eng.LoadScene("A");
    // The tests use knife, fruit and pieces right after this, so the scene builder must have run
    // by now.
    eng.Tick(0);
  }
  void Tick() { eng.Tick(0.02f); }
  void MoveRig(float z) { knife->parent()->GetComponent<Rigidbody>()->MovePosition({0, 0, z}); }
};

TEST_F(PhysicsFixture, TwoContactsInOneTickEachHeardOnceOnBothSides) {
  Tick();
  EXPECT_TRUE(hits.lines.empty());
  MoveRig(5);
  Tick();
  EXPECT_EQ(hits.lines,
            (std::vector<std::string>{"knife<piece0", "piece0<knife", "knife<piece1", "piece1<knife"}));
  hits.lines.clear();
  Tick();
  Tick();
  EXPECT_TRUE(hits.lines.empty()) << "a lasting overlap is one contact";
}

TEST_F(PhysicsFixture, DisablingTheVolumeLeavesContactsSoReenablingGivesANewEnter) {
  MoveRig(5);
  Tick();
  hits.lines.clear();
  blade->enabled(false);
  Tick();
  blade->enabled(true);
  Tick();
  // Two pieces, each heard on both sides, make 2 * 2 = 4 lines.
  EXPECT_EQ(hits.lines.size(), 4u);
  hits.lines.clear();
  // Off and on again between two ticks still counts as leaving.
  blade->enabled(false);
  blade->enabled(true);
  Tick();
  EXPECT_EQ(hits.lines.size(), 4u);
}

TEST_F(PhysicsFixture, PieceDeactivatedMidContactIsNotToldAnyMore) {
  knife->GetComponent<Recorder>()->deactivateOther = true;  // like a lane trigger taking a fruit back
  MoveRig(5);
  Tick();
  // The first contact takes the whole fruit out: neither its other side nor the second piece is told.
  EXPECT_EQ(hits.lines, (std::vector<std::string>{"knife<piece0"}));
  EXPECT_FALSE(fruit->activeSelf());
  fruit->SetActive(true);
  hits.lines.clear();
  // Left on, the flag would take the fruit out again at the first new contact.
  knife->GetComponent<Recorder>()->deactivateOther = false;
  Tick();
  EXPECT_EQ(hits.lines.size(), 4u) << "back in play, it is a new contact";
}

TEST_F(PhysicsFixture, VolumesWithoutABodyOrOfOneBodyNeverTouch) {
  GameObject& loose = eng.activeScene()->CreateObject("loose");
  loose.AddComponent<BoxCollider>().isTrigger = true;
  loose.AddComponent<Recorder>().hits = &hits;
  GameObject& rigSibling = eng.activeScene()->CreateObject("sibling", knife->parent());
  rigSibling.AddComponent<BoxCollider>().isTrigger = true;
  rigSibling.AddComponent<Recorder>().hits = &hits;
  Tick();
  // The blade and its sibling share the rig's body; "loose" has none but the blade's body counts.
  EXPECT_EQ(hits.lines,
            (std::vector<std::string>{"knife<loose", "loose<knife", "loose<sibling", "sibling<loose"}));
}

TEST_F(PhysicsFixture, FreeBodyFallsAndRestsOnTheGround) {
  Rigidbody* body = pieces[0]->GetComponent<Rigidbody>();
  pieces[0]->position({0, 3, 5});
  body->isKinematic = false;
  body->useGravity = true;
  body->velocity = {0, 4, 0};
  body->angularVelocity = {50, 0, 0};
  float peak = 0;
  // 300 ticks of 0.02 make 6 simulated seconds, time to rise, fall and settle.
  for (int i = 0; i < 300; ++i) {
    Tick();
    peak = std::max(peak, pieces[0]->position().y);
  }
  EXPECT_GT(peak, 3.5f);
  EXPECT_NEAR(pieces[0]->GetComponent<BoxCollider>()->WorldBounds().min.y, 0.0f, 1e-3f);
  EXPECT_NEAR(body->velocity.y, 0.0f, 1e-3f);
  EXPECT_LE(glm::length(body->angularVelocity), Rigidbody::kMaxAngularSpeed);
}

}  // namespace
