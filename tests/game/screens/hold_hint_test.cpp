// The ghost thumbs of the first level: shown once the menu has gone on level 1 of an install that has
// not yet held both knives, dimmed over a knife already held, and gone for good (a stored marker) the
// first time both are down; never on a later level or after the marker.
#include "game/screens/hold_hint.h"

#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"

#include "tests/game/run/run_world.h"
#include <gtest/gtest.h>

namespace {

struct Hint {
  explicit Hint(runtest::RunWorld& w) {
    engine::Scene& s = *w.eng.activeScene();
    menu = &s.CreateObject("Menu");
    hint = &s.CreateObject("HoldHint").AddComponent<HoldHint>();
    for (size_t i = 0; i < 2; ++i) {
      engine::GameObject& g = s.CreateObject(i == 0 ? "GhostRight" : "GhostLeft");
      engine::RectTransform::Ensure(g);
      groups[i] = &g.AddComponent<engine::CanvasGroup>();
      g.SetActive(false);
      hint->ghosts[i] = &g;
    }
    hint->knives = {w.main.player, w.second.player};
    hint->menu = menu;
    w.Frame();  // its first frame
  }
  bool Shown() const { return hint->ghosts[0]->activeSelf() && hint->ghosts[1]->activeSelf(); }
  engine::GameObject* menu = nullptr;
  HoldHint* hint = nullptr;
  std::array<engine::CanvasGroup*, 2> groups{};
};

TEST(HoldHint, ShowsOnTheFirstLevelUntilBothKnivesAreHeldOnce) {
  runtest::RunWorld w;
  Hint h(w);
  w.Frames(3);
  EXPECT_FALSE(h.Shown()) << "not over the menu";
  h.menu->SetActive(false);
  w.Frames(30);
  ASSERT_TRUE(h.Shown());
  EXPECT_FLOAT_EQ(h.groups[0]->alpha(), 1.0f);

  w.main.player->KnifeDown();  // one knife: its ghost dims, the lesson goes on
  w.Frames(2);
  EXPECT_LT(h.groups[0]->alpha(), 0.5f);
  EXPECT_FLOAT_EQ(h.groups[1]->alpha(), 1.0f);
  EXPECT_FALSE(w.store.HasKey(std::string(HoldHint::kDoneKey)));

  w.second.player->KnifeDown();
  w.Frame();
  EXPECT_TRUE(w.store.HasKey(std::string(HoldHint::kDoneKey)));
  w.main.player->KnifeUp();
  w.second.player->KnifeUp();
  w.Frames(30);
  EXPECT_FALSE(h.hint->ghosts[0]->activeSelf());
  EXPECT_FALSE(h.hint->ghosts[1]->activeSelf());
}

TEST(HoldHint, NeverShowsOnALaterLevelOrOnceLearnt) {
  struct Case {
    int level;
    bool learnt;
  };
  for (Case c : {Case{2, false}, Case{1, true}}) {
    SCOPED_TRACE(c.level);
    runtest::Options o;
    o.level = c.level;
    runtest::RunWorld w(o);
    if (c.learnt) w.store.SetInt(std::string(HoldHint::kDoneKey), 1);
    Hint h(w);
    h.menu->SetActive(false);
    w.Frames(30);
    EXPECT_FALSE(h.hint->ghosts[0]->activeSelf());
    EXPECT_FALSE(h.hint->ghosts[1]->activeSelf());
  }
}

}  // namespace
