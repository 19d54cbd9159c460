// The knife controller: blade windows, cuts and juice colour, contacts by tag, hits, breaks and the finish
// in order, revives and their speed, the space bar, and the model's break through animation events.
#include "game/run/player.h"

#include "tests/game/run/run_world.h"
#include <glm/geometric.hpp>
#include <gtest/gtest.h>

namespace {

using BrenvoLibs::Config;
using runtest::RunWorld;

constexpr glm::vec4 kRed{1, 0, 0, 1}, kOrange{1, 0.5f, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1};

// Each ActivateKnife opens the blade and schedules its own close 0.1 s later; a later call does
// not cancel or postpone an earlier close.
TEST(Knife, TheFirstDelayedCloseCutsASecondWindowShort) {
  RunWorld w;
  engine::BoxCollider& blade = *w.main.blade;
  ASSERT_FALSE(blade.enabled());
  w.main.player->ActivateKnife();
  EXPECT_TRUE(blade.enabled());
  w.Frame(0.05f);
  w.main.player->ActivateKnife();  // 0.05 s later: its own window would end at 0.15 s
  EXPECT_TRUE(blade.enabled());
  w.Frame(0.04f);
  EXPECT_TRUE(blade.enabled()) << "0.09 s after the first call";
  // Time since the first call is now 0.05 + 0.04 + 0.01 = 0.1 s, while the second window is only
  // half over.
  w.Frame(0.01f);
  EXPECT_FALSE(blade.enabled()) << "0.1 s after the first call the first close shuts the second window";
  // Reaches 0.15 s, when the second call's close is due. It finds the blade already shut, and
  // afterwards no close is left pending.
  w.Frame(0.05f);
  EXPECT_FALSE(blade.enabled());
  EXPECT_FALSE(w.main.player->IsInvoking("DeactivateKnife"));
}

TEST(Knife, CutFlingsThePieceScoresAndRecoloursTheJuiceOnlyForNewFruit) {
  RunWorld w;
  SliceableData& apple = w.NewFruitData("Apple", kRed, kOrange);
  SliceableData& lime = w.NewFruitData("Lime", kGreen, kBlue);
  engine::GameObject& apple1 = w.Fruit(apple);
  engine::GameObject& apple2 = w.Fruit(apple);
  engine::GameObject& lime1 = w.Fruit(lime);
  engine::ParticleSystem& juice = *w.main.juice;
  // A colour that belongs to neither fruit, so a juice that was not recoloured can be told from
  // one that was.
  const glm::vec4 kUntouched{0.25f, 0.25f, 0.25f, 1};

  struct Case {
    const char* what;
    engine::GameObject* fruit;
    size_t piece;
    const SliceableData* recolour;  // null: the colour is left as it was
  };
  // What counts is the fruit data of the previous cut, not the object: another copy of the apple
  // keeps the colour, while the apple after the lime sets it again. Each case uses a piece not cut
  // before, since a cut piece is retagged and would be ignored.
  const Case cases[] = {
      {"first cut of the scene", &apple1, 0, &apple},          {"same fruit again", &apple1, 1, nullptr},
      {"another copy of the same fruit", &apple2, 0, nullptr}, {"a new fruit", &lime1, 0, &lime},
      {"back to the first fruit", &apple1, 2, &apple},
  };
  int32_t points = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Puts the juice back to a plain colour and stops it before each cut. Without this the colours
    // left by the previous case could pass for a fresh recolour, and the juice would already be
    // playing.
    juice.startColorMode = engine::ParticleSystem::ColorMode::Color;
    juice.startColorMin = juice.startColorMax = kUntouched;
    juice.Stop(engine::ParticleStopBehavior::StopEmittingAndClear);
    engine::Collider& piece = RunWorld::Piece(*c.fruit, c.piece);
    auto* body = piece.gameObject().GetComponent<engine::Rigidbody>();

    // The contact is reported by hand and no frame runs, so the velocities below are exactly what
    // the cut set, before gravity or a physics step can change them.
    w.main.player->OnTriggerEnter(piece);

    EXPECT_EQ(piece.gameObject().tag(), Const::TagSliced);
    EXPECT_FALSE(body->isKinematic);
    EXPECT_TRUE(body->useGravity);
    EXPECT_EQ(body->velocity.x, 0.0f);
    EXPECT_EQ(body->velocity.z, 0.0f);
    // The fling is random within limits, straight up at 2 to 5 and with a spin of up to 50 either
    // way on each axis, so the test checks ranges rather than values.
    EXPECT_GE(body->velocity.y, 2.0f);
    EXPECT_LE(body->velocity.y, 5.0f);
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_GE(body->angularVelocity[axis], -50.0f);
      EXPECT_LE(body->angularVelocity[axis], 50.0f);
    }
    EXPECT_TRUE(juice.isPlaying());
    if (c.recolour) {
      EXPECT_EQ(juice.startColorMode, engine::ParticleSystem::ColorMode::TwoColors);
      EXPECT_EQ(juice.startColorMin, c.recolour->colorA);
      EXPECT_EQ(juice.startColorMax, c.recolour->colorB);
    } else {
      EXPECT_EQ(juice.startColorMode, engine::ParticleSystem::ColorMode::Color);
      EXPECT_EQ(juice.startColorMin, kUntouched);
    }
    // No frame passes between the cuts, so the combo has no time to grow and each piece is worth
    // 1.
    ++points;
    EXPECT_EQ(w.score->Score(), points) << "one combo (1) per piece";
    EXPECT_EQ(w.holder->Points(), points) << "one goal point per piece";
  }
  // The other pieces of a cut fruit are still whole.
  EXPECT_EQ(apple2.children()[1]->tag(), Const::TagSlice);
}

TEST(Knife, OnlyWholePiecesBoardsMetalAndTheFinishAreJudged) {
  RunWorld w;
  SliceableData& apple = w.NewFruitData("Apple", kRed, kOrange);
  engine::GameObject& fruit = w.Fruit(apple);
  engine::Collider& piece = RunWorld::Piece(fruit, 0);
  w.main.player->OnTriggerEnter(piece);
  ASSERT_EQ(w.score->Score(), 1);
  // Taken after the one valid cut, so that any later vibration must come from a contact that
  // should have been ignored.
  const auto vibrations = w.platform.vibrations.size();
  // A second fling would draw new random values, so an unchanged velocity shows that the cut piece
  // was left alone.
  const glm::vec3 flung = piece.gameObject().GetComponent<engine::Rigidbody>()->velocity;

  // The cut piece, again, by either knife; objects of other tags (tags are compared exactly).
  std::vector<engine::Collider*> ignored = {&piece};
  for (const char* tag : {"Untagged", "SliceParent", "Sliced", "Player", "slice"})
    ignored.push_back(&w.Tagged(tag));
  for (engine::Collider* c : ignored) {
    SCOPED_TRACE(c->gameObject().tag());
    w.main.player->OnTriggerEnter(*c);
    w.second.player->OnTriggerEnter(*c);
  }
  EXPECT_EQ(w.score->Score(), 1);
  EXPECT_EQ(w.holder->Points(), 1);
  EXPECT_EQ(w.platform.vibrations.size(), vibrations);
  EXPECT_EQ(piece.gameObject().GetComponent<engine::Rigidbody>()->velocity, flung) << "not flung again";
  EXPECT_TRUE(w.gameOvers.empty());
  // The run was started by the world's constructor; a positive speed shows that no ignored contact
  // was taken for a break or the finish.
  EXPECT_GT(SpeedHelper::Speed(), 0.0f);
  EXPECT_EQ(w.shake->shakeDuration, 0.0f);
  EXPECT_EQ(w.OneShots(), std::vector<std::string>{"cut_1_0"}) << "the one cut; nothing for what was ignored";
}

// Unlike the tests that report contacts by hand, this one lets the moving rig and the animated
// blade meet the fruit, so the whole path from hold to stroke to cut to score is exercised.
TEST(Knife, AHeldKnifeCutsWhatPassesUnderItsBladeAndARaisedOneDoesNot) {
  for (bool held : {true, false}) {
    SCOPED_TRACE(held ? "held" : "raised");
    RunWorld w;
    SliceableData& apple = w.NewFruitData("Apple", kRed, kOrange);
    engine::GameObject& fruit = w.Fruit(apple);
    fruit.position({0.6f, 0.0f, 1.5f});  // on the main lane, just ahead of the knife
    if (held) w.main.player->KnifeDown();
    int opened = 0;
    for (int i = 0; i < 120; ++i) {  // 2 s: the rig passes the fruit
      w.Frame();
      opened += w.main.blade->enabled() ? 1 : 0;
    }
    int cut = 0;
    // Counts the cut pieces by their tags, independently of the score, so the two can be compared
    // below.
    for (engine::GameObject* p : fruit.children()) cut += p->CompareTag(Const::TagSliced) ? 1 : 0;
    if (held) {
      EXPECT_GT(opened, 0) << "the chop's strokes open the blade";
      EXPECT_GT(cut, 0);
      EXPECT_EQ(w.score->Score(), cut);
    } else {
      EXPECT_EQ(opened, 0);
      EXPECT_EQ(cut, 0);
      EXPECT_EQ(w.score->Score(), 0);
    }
    // Needed most for the raised knife: without it, a rig that never reached the fruit would also
    // leave it uncut and pass.
    EXPECT_GT(w.rig->position().z, 3.0f) << "the rig went past the fruit";
  }
}

TEST(Knife, AHitShakesResetsTheComboAndPlaysTheHitSound) {
  RunWorld w;
  // This setting is static and outlives the world; the world's constructor and destructor both
  // restore the defaults, so the value does not leak into other tests.
  Config::ComboIncreaseStep = 120;  // one combo level per frame
  w.main.player->KnifeDown();
  w.second.player->KnifeDown();
  // Three frames of earning raise the combo from 1 to 4, so the reset has something to undo.
  for (int i = 0; i < 3; ++i) {
    w.score->EarnScore();
    w.Frame();
  }
  ASSERT_EQ(w.score->Combo(), 4);
  std::vector<bool> rage;
  // Subscribed only after the climb, so the list holds nothing but the call made by the hit, which
  // must be a single false.
  w.score->OnRageMode.push_back([&](bool on) { rage.push_back(on); });
  const float speed = SpeedHelper::Speed();
  w.Recorder().Clear();  // the cuts and chimes on the way up

  w.second.player->OnTriggerEnter(w.Tagged(Const::TagDesk));

  // A trigger reads as set until a transition uses it. No frame has run since the contact, so it
  // still shows which knife was told of the hit.
  EXPECT_TRUE(w.second.anim->GetBool(Const::AnimStateHit));
  EXPECT_FALSE(w.main.anim->GetBool(Const::AnimStateHit));
  EXPECT_FLOAT_EQ(w.shake->shakeDuration, 0.5f);
  EXPECT_EQ(w.score->Combo(), 1);
  EXPECT_EQ(w.score->ComboCounter(), 0.0f);
  EXPECT_EQ(rage, std::vector<bool>{false});
  // The order is part of the check: losing the combo is heard before the hit itself.
  EXPECT_EQ(w.OneShots(), (std::vector<std::string>{"combo_lost", "hit"}));
  EXPECT_EQ(SpeedHelper::Speed(), speed) << "a board does not stop the run";
  EXPECT_TRUE(w.gameOvers.empty());
}

TEST(Knife, ABreakStopsTheRunAndFiresGameOverLostLastOnce) {
  struct Case {
    bool mainBreaks;
    const char* sound;
  };
  for (Case c : {Case{true, "lose_right"}, Case{false, "lose_left"}}) {
    SCOPED_TRACE(c.sound);
    RunWorld w;
    runtest::KnifeParts& self = c.mainBreaks ? w.main : w.second;
    runtest::KnifeParts& other = c.mainBreaks ? w.second : w.main;
    // Gives the run a speed that differs from its starting one, so the saved speed can be
    // recognised after the break.
    SpeedHelper::OnContinue(5.5f);
    // What the game-over handlers see: every other effect has already happened.
    struct Seen {
      float speed;
      bool selfAlive, otherAlive, breakSet;
      float shake;
      std::vector<std::string> sounds;
    };
    std::vector<Seen> seen;
    // Copies the state at the moment the signal fires. Checks made after the contact returns could
    // not tell whether an effect came before or after the signal.
    w.eng.signals().Subscribe<Signals::GameOver>(
        [&](const Signals::GameOver&) {
          seen.push_back({SpeedHelper::Speed(), self.anim->GetBool(Const::AnimBoolAlive),
                          other.anim->GetBool(Const::AnimBoolAlive),
                          self.anim->GetBool(Const::AnimStateBreak), w.shake->shakeDuration, w.OneShots()});
        },
        nullptr);

    self.player->OnTriggerEnter(w.Tagged(Const::TagMetal));

    ASSERT_EQ(w.gameOvers, std::vector<bool>{false});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].speed, 0.0f);
    EXPECT_FALSE(seen[0].selfAlive);
    EXPECT_FALSE(seen[0].otherAlive);
    EXPECT_TRUE(seen[0].breakSet);
    EXPECT_FLOAT_EQ(seen[0].shake, 0.5f);
    EXPECT_EQ(seen[0].sounds, std::vector<std::string>{c.sound});
    EXPECT_FLOAT_EQ(self.player->LastSpeed(), 5.5f);
    EXPECT_EQ(other.player->LastSpeed(), 0.0f) << "only the knife that broke saves the speed";
    EXPECT_FALSE(other.anim->GetBool(Const::AnimStateBreak));

    // A second piece of metal is a second break with its own game-over.
    self.player->OnTriggerEnter(w.Tagged(Const::TagMetal));
    // The second contact saves the speed again, and that is now 0 because the first break stopped
    // the run; the 5.5 is overwritten.
    EXPECT_EQ(w.gameOvers, (std::vector<bool>{false, false}));
    EXPECT_EQ(self.player->LastSpeed(), 0.0f) << "the run had already stopped";
  }
}

TEST(Knife, TheFinishEndsTheRunWonThreeTenthsOfASecondLater) {
  RunWorld w;
  engine::Collider& finish = w.Tagged(Const::TagFinish);
  // Lets a frame pass first, so that the start time is taken from a run already in motion.
  w.Frame();
  const double t0 = w.Now();

  w.main.player->OnTriggerEnter(finish);

  EXPECT_TRUE(w.main.anim->GetBool(Const::AnimStateFinish));
  EXPECT_TRUE(w.second.anim->GetBool(Const::AnimStateFinish));
  EXPECT_EQ(SpeedHelper::Speed(), 0.0f);
  EXPECT_FALSE(finish.gameObject().activeSelf()) << "the finish reports no further contact";
  EXPECT_TRUE(w.gameOvers.empty()) << "not at once";
  EXPECT_EQ(w.main.player->LastSpeed(), 0.0f) << "a finish saves no speed";

  // The delay is 0.3 s: 17 frames of 1/60 s make 0.283 s, still too early, and the 18th reaches
  // 0.3 s.
  w.Frames(17);
  EXPECT_TRUE(w.gameOvers.empty()) << "0.283 s";
  w.Frame();
  ASSERT_EQ(w.gameOvers, std::vector<bool>{true});
  // The time is a sum of frame steps, so a tiny rounding error is allowed.
  EXPECT_NEAR(w.gameOverTimes[0] - t0, 0.3, 1e-5);
  // Half a second more, to show that the delayed call does not repeat.
  w.Frames(30);
  EXPECT_EQ(w.gameOvers.size(), 1u);
}

// The method is called by name, as an animation event does it. It must be found on both knives,
// but on the second it leaves the camera still, so two knives finishing together shake it once.
TEST(Knife, FinishShakeComesOnlyFromTheMainKnife) {
  RunWorld w;
  EXPECT_TRUE(w.second.player->CallMethod("FinishShake"));
  EXPECT_EQ(w.shake->shakeDuration, 0.0f);
  EXPECT_TRUE(w.main.player->CallMethod("FinishShake"));
  EXPECT_FLOAT_EQ(w.shake->shakeDuration, 0.2f);
}

TEST(Knife, ReviveRaisesTheKnifeUntilItIsHeldAgain) {
  RunWorld w;
  Player& p = *w.main.player;
  // The knife is held when it breaks, so the revive has a hold to clear.
  p.KnifeDown();
  p.OnTriggerEnter(w.Tagged(Const::TagMetal));
  w.main.anim->enabled(false);  // as the end of a run may leave it
  // Clears the Idle trigger beforehand, so that finding it set below can only be the work of
  // Revive.
  w.main.anim->ResetTrigger(Const::AnimStateIdle);

  p.Revive();

  EXPECT_TRUE(w.main.anim->enabled());
  EXPECT_FALSE(p.IsSlicing());
  EXPECT_FALSE(w.main.anim->GetBool(Const::AnimStateSlice)) << "no finger, no chop";
  EXPECT_TRUE(w.main.anim->GetBool(Const::AnimStateIdle));
  EXPECT_TRUE(w.main.anim->GetBool(Const::AnimBoolAlive));
  EXPECT_FALSE(w.second.anim->GetBool(Const::AnimBoolAlive)) << "each knife revives itself";
  // Only this knife has been revived so far, so the run goes on at the speed it saved itself.
  EXPECT_FLOAT_EQ(SpeedHelper::Speed(), p.LastSpeed());

  // The finger that was down at the break may lift after the revive. That late lift changes
  // nothing, and the next press chops again.
  p.KnifeUp();
  EXPECT_FALSE(p.IsSlicing());
  EXPECT_FALSE(w.main.anim->GetBool(Const::AnimStateSlice));
  p.KnifeDown();
  EXPECT_TRUE(p.IsSlicing());
  EXPECT_TRUE(w.main.anim->GetBool(Const::AnimStateSlice));
}

TEST(Knife, TheReviveResumesAtTheSpeedTheSecondKnifeBrokeAt) {
  struct Break {
    bool main;
    float speed;
  };
  struct Case {
    const char* what;
    std::vector<Break> breaks;  // each followed by the controller's revive: main knife first
    float resumed;
  };
  // The second knife revives last, so its saved speed decides. If it never broke it has saved 0
  // and the run resumes at the minimum of 2, even though the main knife broke at 5. In the third
  // case the 6.5 from the earlier break outlives the main knife's 3.
  const Case cases[] = {
      {"main broke, second never", {{true, 5.0f}}, 2.0f},
      {"second broke", {{false, 6.5f}}, 6.5f},
      {"second earlier, main now: the second's speed is never cleared", {{false, 6.5f}, {true, 3.0f}}, 6.5f},
      {"both broke in turn", {{true, 4.0f}, {false, 7.0f}}, 7.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunWorld w;
    float z = 0;
    for (const Break& b : c.breaks) {
      SpeedHelper::OnContinue(b.speed);
      engine::Collider& metal = w.Tagged(Const::TagMetal);
      // The first block stands at z = 5 and the next at 10. A block left where the last one was
      // would count as passed after the revive and would break nothing.
      metal.gameObject().position(metal.gameObject().position() + glm::vec3(0, 0, z += 5));  // ahead
      (b.main ? w.main : w.second).player->OnTriggerEnter(metal);
      // Confirms that the contact really was a break; otherwise the final speed would prove
      // nothing about the revive.
      ASSERT_EQ(SpeedHelper::Speed(), 0.0f);
      // Main knife first, then the second: swapping the two calls would let the main knife's saved
      // speed win.
      w.main.player->Revive();
      w.second.player->Revive();
    }
    EXPECT_FLOAT_EQ(SpeedHelper::Speed(), c.resumed);
  }
}

TEST(Knife, TheSpaceBarDrivesOnlyTheSecondKnifeAndOnlyWhileTheRunMoves) {
  struct Case {
    const char* what;
    bool main;
    bool tapByKey;
    bool running;
    bool drives;
  };
  // The first case is the only one that drives the knife; each of the others takes away one
  // condition: a moving run, the tapByKey flag, or being the second knife.
  const Case cases[] = {
      {"second knife, running", false, true, true, true},
      {"second knife, run stopped", false, true, false, false},
      {"second knife without tapByKey", false, false, true, false},
      {"main knife with tapByKey", true, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunWorld w;
    runtest::KnifeParts& k = c.main ? w.main : w.second;
    k.player->tapByKey = c.tapByKey;
    // Stops the run by setting its speed to 0, without breaking a knife or firing a game over.
    if (!c.running) SpeedHelper::OnGameOver();
    w.eng.input().KeyDown(engine::Key::Space);
    w.Frame();
    EXPECT_EQ(k.player->IsSlicing(), c.drives);
    EXPECT_EQ(k.anim->GetBool(Const::AnimStateSlice), c.drives);
    // No new key event is sent, so the knife must stay down because the key is still held and not
    // only on the frame it was pressed.
    w.Frame();
    EXPECT_EQ(k.player->IsSlicing(), c.drives) << "held while the key is";
    if (c.drives) {
      w.eng.input().KeyUp(engine::Key::Space);
      w.Frame();
      EXPECT_FALSE(k.player->IsSlicing());
      EXPECT_FALSE(k.anim->GetBool(Const::AnimStateSlice));
    }
    // The other knife: the main one is never driven; the second one (tapByKey) answers the same key.
    EXPECT_EQ((c.main ? w.second : w.main).player->IsSlicing(), c.main && c.running);
  }
}

TEST(Knife, FirstFrameSetsTheChopSpeed) {
  RunWorld w;
  // No frame is run here: the zero-length tick in the world's constructor has already been the
  // first frame, well before the camera's next regular update.
  EXPECT_FLOAT_EQ(w.main.anim->GetFloat(Const::AnimSlicingSpeed), 0.8f);
  EXPECT_FLOAT_EQ(w.second.anim->GetFloat(Const::AnimSlicingSpeed), 0.8f);
}

TEST(KnifeModel, BreakAndReviveThroughTheAnimationEvents) {
  RunWorld w;
  Knife& knife = *w.main.knife;
  engine::GameObject& model = knife.gameObject();
  // The whole knife and the hidden broken template. A break adds a copy as a third child, so this
  // count shows below whether copies are cleaned up.
  ASSERT_EQ(model.children().size(), 2u);

  w.main.player->OnTriggerEnter(w.Tagged(Const::TagMetal));
  w.Frame();  // the animator enters "Broken"; its event breaks the model

  EXPECT_EQ(w.main.anim->CurrentStateName(), "Broken");
  engine::GameObject* copy = knife.temporalBroken.get();
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->activeSelf());
  EXPECT_EQ(copy->parent(), &model);
  // The copy has to appear where the template lies, or the pieces would jump away from the handle
  // at the break.
  EXPECT_LT(glm::distance(copy->position(), knife.broken->position()), 1e-5f);
  EXPECT_FALSE(knife.broken->activeSelf()) << "the template stays hidden";
  EXPECT_FALSE(knife.whole->activeSelf());
  EXPECT_TRUE(w.second.knife->whole->activeSelf()) << "the other knife only stops";
  EXPECT_EQ(w.second.knife->temporalBroken.get(), nullptr);

  // Both knives were stopped by the one break, and each revives only itself, so both calls are
  // needed.
  w.main.player->Revive();
  w.second.player->Revive();
  w.Frame();  // "Revive": its event puts the whole knife back

  EXPECT_EQ(w.main.anim->CurrentStateName(), "Revive");
  EXPECT_FALSE(knife.temporalBroken) << "the broken copy is gone";
  EXPECT_TRUE(knife.whole->activeSelf());
  EXPECT_EQ(model.children().size(), 2u);
  // Half a second, enough for the revive clip to end and the knife to settle at rest.
  w.Frames(30);
  EXPECT_EQ(w.main.anim->CurrentStateName(), "Idle");

  // Two breaks in a row: the first copy is destroyed, only the newest stays.
  knife.Break();
  // Keeps a reference to the first copy before the second break replaces it. Such a reference
  // tests false once its object is destroyed, so it can still be asked afterwards.
  engine::ObjectRef first = knife.temporalBroken;
  knife.Break();
  // Lets a frame pass so that the destruction of the first copy is completed before the children
  // are counted.
  w.Frame();
  EXPECT_FALSE(first);
  ASSERT_TRUE(knife.temporalBroken);
  // The whole knife, the template and one copy; a first copy left behind would make four.
  EXPECT_EQ(model.children().size(), 3u);
  knife.Revive();
  w.Frame();
  EXPECT_EQ(model.children().size(), 2u);
  EXPECT_TRUE(knife.whole->activeSelf());
}

}  // namespace

namespace {
// No frame runs in this test, so the rig stays where it is and all distances along z are measured
// from the same place.
TEST(Knife, AfterARevivePassedMetalBreaksNothingAndMetalAheadDoes) {
  RunWorld w;
  Player& p = *w.main.player;
  engine::Collider& broke = w.Tagged(Const::TagMetal);
  p.OnTriggerEnter(broke);
  ASSERT_EQ(w.gameOvers.size(), 1u);
  p.Revive();
  w.second.player->Revive();
  p.KnifeDown();  // a finger still down: the blade opens on the same block again
  p.OnTriggerEnter(broke);
  EXPECT_EQ(w.gameOvers.size(), 1u) << "the block that broke it is behind the revived knife";
  // Resumed at MinSpeed (2): metal reached within 1.5 s, 3 units and the blade's reach, is passed too.
  engine::Collider& near = w.Tagged(Const::TagMetal);
  // At 2 units per second, 1.5 s covers 3 units. This block is at 3.5, beyond those 3 but still
  // within them plus the blade's reach, so it is ignored.
  near.gameObject().position(near.gameObject().position() + glm::vec3(0, 0, 3.5f));
  p.OnTriggerEnter(near);
  EXPECT_EQ(w.gameOvers.size(), 1u) << "no time to react";
  engine::Collider& ahead = w.Tagged(Const::TagMetal);
  // At 6 units the block lies outside the passed stretch, so touching it is a new break with its
  // own game over.
  ahead.gameObject().position(ahead.gameObject().position() + glm::vec3(0, 0, 6));
  p.OnTriggerEnter(ahead);
  EXPECT_EQ(w.gameOvers.size(), 2u);
}
}  // namespace
