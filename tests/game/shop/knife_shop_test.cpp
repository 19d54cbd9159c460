// The knife shop's selection: the stored skin's model on both knives from the first frame, a new
// selection replacing both models (and the broken variant), the selection mark, and a locked cell that
// takes no press.
#include "game/core/const.h"
#include "game/shop/knife_shop_manager.h"

#include "tests/game/shop/shop_world.h"
#include <gtest/gtest.h>

namespace {

using BrenvoLibs::Config;

class KnifeShopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Config::ResetDefaults();
    w.AddKnife("Default", true);
    w.AddKnife("Cleaver", true);
    w.AddKnife("Dagger", false);
    w.AddFruit("Default", true);
  }
  void TearDown() override { Config::ResetDefaults(); }

  // The skin of the one model under a knife's place; null when there is none or more than one.
  static const KnifeSkin* ModelAt(const engine::GameObject& place) {
    const engine::GameObject* only = nullptr;
    for (const engine::GameObject* c : place.children())
      if (!c->destroyPending()) {
        if (only) return nullptr;
        only = c;
      }
    const KnifeModel* m = only ? only->GetComponent<KnifeModel>() : nullptr;
    return m ? m->skin : nullptr;
  }
  static const KnifeSkin* BrokenSkin(const Knife& k) { return k.broken->GetComponent<KnifeModel>()->skin; }

  shoptest::ShopWorld w;
};

TEST_F(KnifeShopTest, AFreshInstallShowsTheDefaultKnifeOnBothKnives) {
  w.Load();
  const KnifeSkin* def = w.knives.Find("Default");
  EXPECT_EQ(ModelAt(*w.mainPos), def);
  EXPECT_EQ(ModelAt(*w.secondPos), def);
  EXPECT_NE(w.ui.knifeShop->MainKnife(), w.ui.knifeShop->SecondKnife());
  EXPECT_EQ(BrokenSkin(*w.mainKnife), def);
  EXPECT_EQ(BrokenSkin(*w.secondKnife), def);
  EXPECT_EQ(w.ui.knifeShop->selector->parent(), &w.Cell(*w.ui.knifeShop, "Default")->gameObject());
}

TEST_F(KnifeShopTest, SelectingASkinReplacesBothModelsMarksItsCellAndIsKeptForTheNextLevel) {
  w.Load();
  w.Open("shop_knife_open");
  ShopItem* cleaver = w.Cell(*w.ui.knifeShop, "Cleaver");
  engine::ObjectRef oldMain = w.ui.knifeShop->MainKnife();
  cleaver->selectButton->Press();
  w.Frame();

  const KnifeSkin* skin = w.knives.Find("Cleaver");
  EXPECT_FALSE(oldMain);
  EXPECT_EQ(ModelAt(*w.mainPos), skin);
  EXPECT_EQ(ModelAt(*w.secondPos), skin);
  EXPECT_EQ(w.store->GetString(Const::ShopKnife), "Cleaver");
  EXPECT_EQ(w.ui.knifeShop->selector->parent(), &cleaver->gameObject());
  // The background goes behind the cell's contents: into the cell's first child.
  EXPECT_EQ(w.ui.knifeShop->selectorBG->parent(), cleaver->gameObject().children().front());

  // A break shows the selected skin broken, and hides the whole model with its place.
  w.mainKnife->Break();
  EXPECT_FALSE(w.mainPos->activeSelf());
  const KnifeModel* shown = w.mainKnife->temporalBroken->GetComponent<KnifeModel>();
  EXPECT_EQ(shown->skin, skin);
  EXPECT_TRUE(shown->broken);
  w.mainKnife->Revive();

  // The same skin again still makes both models afresh.
  engine::ObjectRef before = w.ui.knifeShop->SecondKnife();
  cleaver->selectButton->Press();
  w.Frame();
  EXPECT_FALSE(before);
  EXPECT_EQ(ModelAt(*w.secondPos), skin);

  w.Load();  // the next level
  EXPECT_EQ(ModelAt(*w.mainPos), skin);
  EXPECT_EQ(ModelAt(*w.secondPos), skin);
}

TEST_F(KnifeShopTest, ALockedCellTakesNoPress) {
  w.Load();
  w.Open("shop_knife_open");
  ShopItem* dagger = w.Cell(*w.ui.knifeShop, "Dagger");
  EXPECT_TRUE(dagger->locker->activeInHierarchy());
  EXPECT_FALSE(dagger->selectButton->isActiveAndEnabled());
  dagger->selectButton->Press();
  EXPECT_EQ(w.store->GetString(Const::ShopKnife, "Default"), "Default");
  EXPECT_EQ(ModelAt(*w.mainPos), w.knives.Find("Default"));
}

TEST_F(KnifeShopTest, AStoredNameOfNoSkinSelectsNothingAndPlacesNoModel) {
  w.store->SetString(Const::ShopKnife, "Gone");
  w.Load();
  EXPECT_TRUE(w.mainPos->children().empty());
  EXPECT_TRUE(w.secondPos->children().empty());
  EXPECT_EQ(w.ui.knifeShop->MainKnife(), nullptr);
}

}  // namespace
