// The game snapshot through a real session: outside a run, on the menu and with both knives down, and the
// state log's line reading the same values.
#include "game/flow/game_snapshot.h"

#include "app/state_log.h"
#include "game/core/const.h"
#include "game/run/player.h"
#include "game/scoring/score_manager.h"
#include "game/shop/wallet.h"

#include "tests/scenario/headless_session.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

// Takes two readings of the game at one moment, a snapshot and the parsed state-log line, and
// checks that they agree as a session goes from before its first frame to a run with one knife
// raised. Look makes both readings with no step between them, ExpectLineAgrees compares them and
// StepUntil moves the session on. The stages must keep their order, since one session and its
// script's times carry through the whole test.
struct Seen {
  GameSnapshot game;
  nlohmann::json line;
};

Seen Look(HeadlessSession& run) {
  return {TakeGameSnapshot(run.eng()), nlohmann::json::parse(app::StateLine(run.eng(), {}))};
}

void ExpectLineAgrees(const Seen& s) {
  EXPECT_EQ(s.line["scene"], std::string(s.game.scene));
  EXPECT_EQ(s.line["combo"], s.game.combo);
  EXPECT_EQ(s.line["score"], s.game.score);
  EXPECT_EQ(s.line["level"], s.game.level);
  EXPECT_EQ(s.line["money"], s.game.money);
  // Two characters, right knife first: both down gives "RL", only the right gives "R-", neither
  // gives "--".
  const std::string knives{s.game.rightKnifeDown ? 'R' : '-', s.game.leftKnifeDown ? 'L' : '-'};
  EXPECT_EQ(s.line["knives_down"], knives);
}

// Steps before asking, so a condition that already holds still costs one frame. The limit counts
// the session's own time from the call.
bool StepUntil(HeadlessSession& run, const std::function<bool()>& done, double seconds) {
  const double until = run.now() + seconds;
  while (run.now() < until) {
    run.session->Step();
    if (done()) return true;
  }
  return false;
}

TEST(GameSnapshot, ReadsNoRunOnTheBootScreenThenTheMenuThenBothKnivesDown) {
  HeadlessSession run(2, R"("Money":70,"BestScore":9,"Music":1)");
  run.Script("2.2 tap start\n2.3 press right\n2.3 press left\n");
  ASSERT_TRUE(run.Init());
  Seen between = Look(run);  // the boot scene loads at the first frame
  EXPECT_EQ(between.game.scene, "");
  EXPECT_EQ(between.game.money, 70);
  ExpectLineAgrees(between);

  run.session->Step();
  Seen boot = Look(run);
  EXPECT_EQ(boot.game.scene, "Boot");
  EXPECT_FALSE(boot.game.inRun);
  EXPECT_EQ(boot.game.combo, 0) << "no run, no combo";
  EXPECT_EQ(boot.game.score, 0);
  EXPECT_FALSE(boot.game.rightKnifeDown || boot.game.leftKnifeDown);
  EXPECT_EQ(boot.game.money, 70) << "no wallet: the stored coins";
  EXPECT_EQ(boot.game.stored.level, 2);
  EXPECT_EQ(boot.game.stored.bestScore, 9);
  EXPECT_EQ(boot.game.stored.music, 1);
  ExpectLineAgrees(boot);

  ASSERT_TRUE(StepUntil(
      run, [&] { return run.scene().name() == Const::SceneGame; }, 10));
  Seen menu = Look(run);
  EXPECT_TRUE(menu.game.inRun);
  EXPECT_EQ(menu.game.combo, 1);
  EXPECT_EQ(menu.game.level, 2);
  ExpectLineAgrees(menu);

  // Resolved only after the wait above, because scene() is whichever scene is active at the call.
  ScoreManager& score = *run.scene().container().Resolve<ScoreManager>();
  // The menu's combo is 1, so waiting for 2 and a score above 0 keeps the comparisons below from
  // passing on starting values.
  ASSERT_TRUE(StepUntil(
      run, [&] { return score.Score() > 0 && score.Combo() >= 2; }, 20));
  Seen held = Look(run);
  EXPECT_TRUE(held.game.rightKnifeDown && held.game.leftKnifeDown);
  EXPECT_EQ(held.game.combo, score.Combo());
  EXPECT_EQ(held.game.score, score.Score());
  EXPECT_GT(held.game.speed, 0.0f);
  EXPECT_FLOAT_EQ(held.game.knifeZ, score.mainPlayer->gameObject().position().z);
  EXPECT_GT(held.game.knifeZ, menu.game.knifeZ) << "the knives run forward";
  EXPECT_EQ(held.game.money, run.scene().container().Resolve<Wallet>()->Money());
  ExpectLineAgrees(held);

  // The script has no release, so the test lifts the finger itself, then steps once so that a
  // frame runs before the next reading.
  run.eng().input().PointerUp({78, 2}, {0, 0});  // the script's left finger
  run.session->Step();
  Seen one = Look(run);
  EXPECT_TRUE(one.game.rightKnifeDown);
  EXPECT_FALSE(one.game.leftKnifeDown);
  ExpectLineAgrees(one);
}

}  // namespace
