// Score, combo and rage: what a piece scores, combo growth and decay and their timing, rage events at every
// change, a board's reset, the combo sprites, the music's speed, and the best score at scene unload.
#include "game/scoring/score_manager.h"

#include "tests/game/run/run_world.h"
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

namespace {

using BrenvoLibs::Config;
using runtest::RunWorld;

void Hold(RunWorld& w, bool main, bool second) {
  main ? w.main.player->KnifeDown() : w.main.player->KnifeUp();
  second ? w.second.player->KnifeDown() : w.second.player->KnifeUp();
}

// Frames of 1/60 s with both knives held and a piece scored every frame, until `combo` is reached.
void GrowTo(RunWorld& w, int32_t combo) {
  Hold(w, true, true);
  for (int i = 0; i < 5000 && w.score->Combo() < combo; ++i) {
    w.score->EarnScore();
    w.Frame();
  }
  ASSERT_EQ(w.score->Combo(), combo);
}

float MusicPitchFor(int32_t combo) {
  return 1.0f + static_cast<float>(combo - 1) / 80.0f;
}

TEST(ScoreManager, EachPieceScoresTheComboAndTheDisplayFollows) {
  runtest::Options o;
  o.level = 7;
  RunWorld w(o);
  EXPECT_EQ(w.levelText->text(), "LEVEL 7");
  EXPECT_EQ(w.scoreText->text(), "0");
  Config::ComboIncreaseStep = 120;  // one level per frame
  GrowTo(w, 4);
  const int32_t before = w.score->Score();
  w.scoreAnim->ResetTrigger("Up");
  w.score->EarnScore();
  EXPECT_EQ(w.score->Score(), before + 4) << "a piece at combo 4 adds 4";
  EXPECT_EQ(w.scoreText->text(), std::to_string(before + 4));
  EXPECT_TRUE(w.scoreAnim->GetBool("Up"));
  w.score->EarnScore();
  EXPECT_EQ(w.score->Score(), before + 8) << "per piece, not per fruit";
}

TEST(ScoreManager, TheComboGrowsOnlyWithBothKnivesDownAndAScoreWithinTheWaitTime) {
  struct Case {
    const char* what;
    bool main, second;
    int scoreEveryFrames;  // 0: no score
    int32_t combo;         // after 4 s
  };
  const Case cases[] = {
      {"both held, scoring every frame", true, true, 1, 2},
      {"both held, scoring every 0.4 s", true, true, 24, 2},
      {"both held, no score", true, true, 0, 1},
      {"main knife only", true, false, 1, 1},
      {"second knife only", false, true, 1, 1},
      {"neither", false, false, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunWorld w;
    Hold(w, c.main, c.second);
    double levelUpAt = -1;
    const double t0 = w.Now();
    for (int i = 0; i < 240; ++i) {
      if (c.scoreEveryFrames > 0 && i % c.scoreEveryFrames == 0) w.score->EarnScore();
      w.Frame();
      if (levelUpAt < 0 && w.score->Combo() == 2) levelUpAt = w.Now() - t0;
    }
    EXPECT_EQ(w.score->Combo(), c.combo);
    if (c.combo == 1) {
      EXPECT_EQ(w.score->ComboCounter(), 0.0f);
    }
    if (c.scoreEveryFrames == 1 && c.combo == 2) {
      EXPECT_NEAR(levelUpAt, 1.0 / 0.3, 2.0 / 60) << "1 / 0.3 s";
    }
  }
}

TEST(ScoreManager, TheGaugeMovesAFifthOfTheWayEachFrame) {
  RunWorld w;
  Hold(w, true, true);
  w.score->EarnScore();
  w.Frame();
  const float counter = w.score->ComboCounter();
  ASSERT_GT(counter, 0.0f);
  EXPECT_FLOAT_EQ(w.comboFill->fillAmount(), 0.2f * counter);
  w.score->EarnScore();
  const float before = w.comboFill->fillAmount();
  w.Frame();
  EXPECT_FLOAT_EQ(w.comboFill->fillAmount(), before + 0.2f * (w.score->ComboCounter() - before));
}

TEST(ScoreManager, DecayTakesTwoSecondsPerLevelAndAnEmptyGaugeRightAfterALevelUpHolds) {
  {
    RunWorld w;
    GrowTo(w, 3);
    for (int i = 0; i < 60; ++i) {  // 1 s more: the counter at 0.3
      w.score->EarnScore();
      w.Frame();
    }
    ASSERT_NEAR(w.score->ComboCounter(), 0.3f, 0.01f);
    Hold(w, false, false);
    const double t0 = w.Now();
    std::vector<std::pair<int32_t, double>> drops;
    for (int i = 0; i < 360; ++i) {
      const int32_t before = w.score->Combo();
      w.Frame();
      if (w.score->Combo() != before) drops.push_back({w.score->Combo(), w.Now() - t0});
    }
    ASSERT_EQ(drops.size(), 2u);
    EXPECT_EQ(drops[0].first, 2);
    EXPECT_NEAR(drops[0].second, 0.6, 2.0 / 60) << "0.3 of a level at 0.5 per second";
    EXPECT_EQ(drops[1].first, 1);
    EXPECT_NEAR(drops[1].second - drops[0].second, 2.0, 2.0 / 60) << "the counter starts full after a drop";
    EXPECT_EQ(w.score->ComboCounter(), 0.0f) << "combo 1 empties its gauge and stays";
  }

  // A level-up leaves the counter at exactly 0: stopping at once, the level holds.
  RunWorld h;
  GrowTo(h, 2);
  ASSERT_EQ(h.score->ComboCounter(), 0.0f);
  Hold(h, false, false);
  h.Frames(300);
  EXPECT_EQ(h.score->Combo(), 2);
  EXPECT_FLOAT_EQ(SpeedHelper::Speed(), 1.2f + 2.0f);
}

TEST(ScoreManager, RageFiresAtEveryChangeFromThreeUpAndOnceWhenItEnds) {
  RunWorld w;
  Config::ComboIncreaseStep = 120;  // one level per frame, up and down
  Config::ComboDecreaseStep = 120;
  std::vector<std::pair<int32_t, bool>> events;
  w.score->OnRageMode.push_back([&](bool on) { events.push_back({w.score->Combo(), on}); });
  auto changes = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      const int32_t before = w.score->Combo();
      if (w.score->DoubleTap()) w.score->EarnScore();
      w.Frame();
      const int32_t now = w.score->Combo();
      if (now == before) continue;
      EXPECT_EQ(w.score->Rage(), now >= 3) << now;
      EXPECT_EQ(w.comboImage->sprite(), "combo_" + std::to_string(now));
      EXPECT_FLOAT_EQ(w.audio.music->pitch(), MusicPitchFor(now));
      EXPECT_NEAR(w.audio.MixerPitch(), 1.0f / MusicPitchFor(now), 1e-6f);
    }
  };
  Hold(w, true, true);
  changes(6);
  ASSERT_EQ(w.score->Combo(), 5);
  EXPECT_FLOAT_EQ(SpeedHelper::Speed(), Config::MaxSpeed);
  Hold(w, false, false);
  changes(6);
  ASSERT_EQ(w.score->Combo(), 1);
  const std::vector<std::pair<int32_t, bool>> expected = {{3, true}, {4, true}, {5, true},
                                                          {4, true}, {3, true}, {2, false}};
  EXPECT_EQ(events, expected);
  EXPECT_EQ(w.camera->SpeedLinesOn(), false) << "the camera saw rage start and end once";
}

TEST(ScoreManager, ABoardAtComboFourEndsRageAndTheSpeedFollowsComboOneFromTheNextFrame) {
  RunWorld w;
  Config::ComboIncreaseStep = 120;
  GrowTo(w, 4);
  Hold(w, false, false);
  ASSERT_TRUE(w.score->Rage());
  std::vector<bool> rage;
  w.score->OnRageMode.push_back([&](bool on) { rage.push_back(on); });
  w.score->ResetCombo();
  EXPECT_EQ(w.score->Combo(), 1);
  EXPECT_EQ(w.score->ComboCounter(), 0.0f);
  EXPECT_FALSE(w.score->Rage());
  EXPECT_EQ(rage, std::vector<bool>{false});
  EXPECT_GT(SpeedHelper::Speed(), 5.0f) << "until the next frame";
  w.Frame();
  EXPECT_FLOAT_EQ(SpeedHelper::Speed(), 2.2f);
}

TEST(ScoreManager, ResetComboAtOneStillFiresUpAndSetsTheMusicSpeed) {
  RunWorld w;
  ASSERT_EQ(w.score->Combo(), 1);
  w.comboAnim->ResetTrigger("Up");
  w.audio.music->pitch(1.3f);
  w.audio.mixer->SetFloat("Pitch", 0.7f);
  w.comboImage->sprite("");
  std::vector<bool> rage;
  w.score->OnRageMode.push_back([&](bool on) { rage.push_back(on); });

  w.score->ResetCombo();

  EXPECT_TRUE(w.comboAnim->GetBool("Up"));
  EXPECT_FLOAT_EQ(w.audio.music->pitch(), 1.0f);
  EXPECT_FLOAT_EQ(w.audio.MixerPitch(), 1.0f);
  EXPECT_EQ(w.comboImage->sprite(), "combo_1");
  EXPECT_TRUE(rage.empty()) << "rage was off";
}

TEST(ScoreManager, WithFewerSpritesThanLevelsTheImageKeepsTheLastThatFitted) {
  struct Case {
    std::vector<std::string> sprites;
    std::vector<std::string> shown;  // after each change: up 2..5, then down 4..1
  };
  const Case cases[] = {
      {{"a", "b", "c"}, {"b", "c", "c", "c", "c", "c", "b", "a"}},
      {{}, {"", "", "", "", "", "", "", ""}},
  };
  for (const Case& c : cases) {
    runtest::Options o;
    o.comboSprites = c.sprites;
    RunWorld w(o);
    Config::ComboIncreaseStep = 120;
    Config::ComboDecreaseStep = 120;
    w.comboImage->sprite("");
    std::vector<std::string> shown;
    auto run = [&](int frames) {
      for (int i = 0; i < frames; ++i) {
        const int32_t before = w.score->Combo();
        if (w.score->DoubleTap()) w.score->EarnScore();
        w.Frame();
        if (w.score->Combo() != before) shown.push_back(w.comboImage->sprite());
      }
    };
    Hold(w, true, true);
    run(6);
    Hold(w, false, false);
    run(6);
    EXPECT_EQ(shown, c.shown);
  }
}

TEST(ScoreManager, TheEndOfARunPutsTheMusicBackAndALossEndsRage) {
  RunWorld w;
  Config::ComboIncreaseStep = 120;
  GrowTo(w, 3);
  Hold(w, false, false);
  ASSERT_FLOAT_EQ(w.audio.music->pitch(), 1.025f);
  std::vector<bool> rage;
  w.score->OnRageMode.push_back([&](bool on) { rage.push_back(on); });

  w.score->OnGameOver();
  EXPECT_FLOAT_EQ(w.audio.music->pitch(), 1.0f);
  EXPECT_FLOAT_EQ(w.audio.MixerPitch(), 1.0f);
  ASSERT_TRUE(w.audio.music->clip());
  EXPECT_EQ(w.audio.music->clip()->name(), "music_game_over");
  EXPECT_TRUE(w.audio.music->isPlaying());
  EXPECT_EQ(w.score->Combo(), 3) << "score, combo and rage are left as they are";
  EXPECT_TRUE(w.score->Rage());
  EXPECT_TRUE(rage.empty());

  w.score->OnLost();
  EXPECT_FALSE(w.score->Rage());
  EXPECT_EQ(rage, std::vector<bool>{false});
  EXPECT_FALSE(w.camera->SpeedLinesOn());
}

TEST(ScoreManager, NothingMovesWhileTheRunStandsStill) {
  RunWorld w;
  Hold(w, true, true);
  for (int i = 0; i < 30; ++i) {
    w.score->EarnScore();
    w.Frame();
  }
  SpeedHelper::OnGameOver();
  const float counter = w.score->ComboCounter();
  const float fill = w.comboFill->fillAmount();
  for (int i = 0; i < 300; ++i) {
    w.score->EarnScore();
    w.Frame();
  }
  EXPECT_EQ(w.score->ComboCounter(), counter);
  EXPECT_EQ(w.comboFill->fillAmount(), fill);
  EXPECT_EQ(w.score->Combo(), 1);
  EXPECT_EQ(SpeedHelper::Speed(), 0.0f);
}

TEST(ScoreManager, TheSceneUnloadOffersTheScoreAsTheBestScore) {
  struct Case {
    int32_t stored, scored, best;
  };
  for (Case c : {Case{5, 7, 7}, Case{9, 7, 9}, Case{0, 0, 0}}) {
    SCOPED_TRACE(c.scored);
    RunWorld w;
    w.store.SetInt(Keys::BestScore, c.stored);
    GameData::LoadGame(w.store);
    for (int i = 0; i < c.scored; ++i) w.score->EarnScore();
    w.eng.UnloadScene();
    EXPECT_EQ(GameData::BestScore(), c.best);
    EXPECT_EQ(w.store.GetInt(Keys::BestScore), c.best);
  }
}

}  // namespace

// The chop's voice, as the sound backend hears it: a cut one-shot per piece pitched by the combo and taking
// its three takes in turn, a chime at each step up, the combo-lost sound at a board's reset and at a step of
// decay, and the rage layer fading in under the run's music while rage mode is on and out when it ends.
TEST(ScoreManager, EveryCutIsHeardAndTheComboStepsAndRageHaveTheirSounds) {
  RunWorld w;
  Config::ComboIncreaseStep = 120;  // one level per frame
  engine::NullAudioBackend& rec = *engine::AudioSystem::Of(w.eng).recorder();
  auto oneShots = [&] {
    std::vector<std::string> names;
    for (const engine::AudioEvent& e : rec.EventsOf(engine::AudioEvent::Kind::OneShot))
      names.push_back(e.clip);
    rec.Clear();
    return names;
  };
  w.audio.sound->OnPlay();
  oneShots();
  for (int i = 0; i < 4; ++i) w.score->EarnScore();
  EXPECT_EQ(oneShots(), (std::vector<std::string>{"cut_1_0", "cut_1_1", "cut_1_2", "cut_1_0"}));

  // Both knives down and cutting: a chime at each level gained, the cuts climbing with the combo.
  Hold(w, true, true);
  std::vector<std::string> heard;
  for (int i = 0; i < 3; ++i) {
    w.score->EarnScore();
    w.Frame();
    for (const std::string& n : oneShots()) heard.push_back(n);
  }
  ASSERT_EQ(w.score->Combo(), 4);
  EXPECT_EQ(heard, (std::vector<std::string>{"cut_1_1", "combo_up_2", "cut_2_2", "combo_up_3", "cut_3_0",
                                             "combo_up_4"}));
  ASSERT_TRUE(w.score->Rage());
  Hold(w, false, false);  // right after a level-up the combo holds
  // Rage: the layer plays with the tune, on its beat and at its speed, and fades in.
  EXPECT_TRUE(w.audio.rage->isPlaying());
  EXPECT_EQ(w.audio.rage->clip()->name(), "music_rage");
  EXPECT_FLOAT_EQ(w.audio.rage->pitch(), w.audio.music->pitch());
  w.Frames(30);
  EXPECT_FLOAT_EQ(w.audio.rage->volume(), 1.0f);

  // A board: the combo is lost, and so is the layer.
  w.score->ResetCombo();
  EXPECT_EQ(oneShots(), std::vector<std::string>{"combo_lost"});
  w.Frames(30);
  EXPECT_FLOAT_EQ(w.audio.rage->volume(), 0.0f);
  EXPECT_FLOAT_EQ(w.audio.rage->pitch(), 1.0f);

  // Decay one level down is heard the same way; staying at combo 1 is silent.
  GrowTo(w, 2);
  Config::ComboIncreaseStep = 6;  // a little on the gauge: a counter of exactly 0 holds its level
  w.score->EarnScore();
  w.Frame();
  Hold(w, false, false);
  oneShots();
  Config::ComboDecreaseStep = 120;
  w.Frames(5);
  ASSERT_EQ(w.score->Combo(), 1);
  EXPECT_EQ(oneShots(), std::vector<std::string>{"combo_lost"});
  w.score->ResetCombo();
  EXPECT_TRUE(oneShots().empty());

  // The end of the run stops the layer with the music switch.
  w.score->OnGameOver();
  EXPECT_FALSE(w.audio.rage->isPlaying());
}
