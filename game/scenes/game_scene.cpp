// The Game scene: the run (run_scene_builders.h) and, over it, the screens and the controller of one attempt.
#include "game/scenes/game_scene.h"

#include "engine/animation/animator_controller.h"
#include "engine/audio/audio_mixer.h"
#include "engine/engine.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/safe_area.h"
#include "game/core/controls.h"
#include "game/core/game_layout.h"
#include "game/flow/game_manager.h"
#include "game/level/level_theme.h"
#include "game/run/knife_animation.h"
#include "game/run/player.h"
#include "game/scenes/run_scene_builders.h"
#include "game/scoring/score_manager.h"
#include "game/screens/celebration_builder.h"
#include "game/screens/dev_tools_builder.h"
#include "game/screens/gameplay_screen_builder.h"
#include "game/screens/pause_screen_builder.h"
#include "game/screens/rate_popup_builder.h"
#include "game/screens/run_hints_builder.h"
#include "game/screens/settings_builder.h"
#include "game/screens/shop_screen_builder.h"
#include "game/screens/ui_builder.h"
#include "game/shop/food_shop_manager.h"
#include "game/shop/knife_shop_manager.h"
#include "game/shop/wallet.h"

namespace {

using engine::GameObject;
using engine::Scene;

std::shared_ptr<const engine::AnimatorController> PulseController() {
  auto clip = std::make_shared<engine::AnimationClip>("Pulse", 0.25f, false);
  clip->LocalScale("", {{0, glm::vec3(1)}, {0.08f, glm::vec3(1.25f)}, {0.25f, glm::vec3(1)}});
  auto rest = std::make_shared<engine::AnimationClip>("Rest", 1.0f, true);
  rest->LocalScale("", {{0, glm::vec3(1)}});
  auto ctrl = std::make_shared<engine::AnimatorController>("Pulse");
  ctrl->AddTrigger("Up");
  ctrl->AddState("Rest", rest).Default();
  ctrl->AddState("Up", clip);
  ctrl->AddAnyTransition("Up").OnTrigger("Up");
  ctrl->AddTransition("Up", "Rest").ExitTime(1.0f);
  return ctrl;
}

// The menu over the run: a tap anywhere starts the run; the shops and settings have their buttons on it.
// In the safe area: the gear and the shop buttons stay clear of notches and of a banner that rises with the
// bottom inset.
GameObject& BuildMenu(Scene& s, GameObject& screens, ControlRegistry& controls, GameManager& gm) {
  using namespace UiBuilder;
  GameObject& menu = Fill(s, "Menu", screens);
  menu.AddComponent<engine::SafeArea>();
  // Sized for the narrowest canvas (9:21 phones, ~940 units wide), with a margin at the sides.
  UiBuilder::Label(s, "Title", menu, {0.5f, 0.68f}, {900, 200}, 124, {0, 0}, "TWIN CHOP", kWhite);
  engine::Button& start =
      Button(s, "StartControl", menu, {0.5f, 0.42f}, {760, 170}, {0, 0}, "TAP TO PLAY", kAccent, 80);
  // On a dark pill: white alone drowns on the lighter tracks.
  auto& howToBack =
      UiBuilder::Object(s, "HowToBack", menu, {0.5f, 0.34f}, {920, 84}).AddComponent<engine::Image>();
  howToBack.sprite("pill");
  howToBack.color(kPanel);
  howToBack.raycastTarget(false);
  UiBuilder::Label(s, "HowTo", menu, {0.5f, 0.34f}, {900, 80}, 42, {0, 0},
                   "hold each half: one finger, one knife", kWhite);
  controls.Register("start", start);
  start.AddListener([&gm, &menu] {
    gm.OnStartGame();
    menu.SetActive(false);  // the touch halves under it take the next presses
  });
  return menu;
}

// Both shops, opened from the menu, with the wallet they share; all three bound in the scene's container.
Wallet& BuildShops(Scene& s, const GameContent& content, GameObject& screens, GameObject& menu,
                   ControlRegistry& controls, GameManager& gm) {
  engine::Container& c = s.container();
  ShopScreenContent sc;
  sc.knives = &content.catalogues->knives;
  sc.food = &content.catalogues->food;
  sc.mainKnifePos = gm.mainPlayer->gameObject().FindDescendant("Model/Whole");
  sc.secondKnifePos = gm.secondPlayer->gameObject().FindDescendant("Model/Whole");
  ShopScreens shops = BuildShopScreens(s, screens, menu, sc, controls);
  c.BindInstance<Wallet>(shops.wallet);
  c.BindInstance<KnifeShopManager>(shops.knifeShop);
  c.BindInstance<FoodShopManager>(shops.foodShop);
  shops.knifeShopOpen->AddListener([&gm] { gm.OnShowKnifeShop(true); });
  shops.knifeShopClose->AddListener([&gm] { gm.OnShowKnifeShop(false); });
  shops.fruitShopOpen->AddListener([&gm] { gm.OnShowFruitShop(true); });
  shops.fruitShopClose->AddListener([&gm] { gm.OnShowFruitShop(false); });
  return *shops.wallet;
}

// The end screens (lose, win) and the win's celebration; their controls call the game manager.
void BuildEndScreens(Scene& s, GameObject& screens, GameObject& touch, ControlRegistry& controls,
                     GameManager& gm, Wallet& wallet) {
  GameplayScreenActions actions;
  actions.revive = [&gm] { gm.Revive(); };
  actions.loseNext = [&gm] { gm.NextLevel(); };
  actions.claimExtra = [&gm] { gm.ClaimExtra(); };
  actions.nextLevel = [&gm, &wallet] {
    wallet.ClaimMoney();  // the win screen's "+N" is paid when the player takes it
    gm.NextLevel();
  };
  gm.uiGameplay = &BuildGameplayScreens(s, screens, &touch, controls, std::move(actions));
  GameObject* themeObj = s.Find("Theme");
  BuildWinCelebration(s, *gm.uiGameplay, wallet, themeObj ? themeObj->GetComponent<LevelTheme>() : nullptr);
}

// The menu's coin balance: at the top right, above the HUD's combo badge.
constexpr glm::vec2 kMenuCoinsOffset{-215.0f, -70.0f};

// The menu, the end screens, both shops, the settings, the rate popup and (for developers) their panels,
// all over the run; and the controller that ties one attempt together.
void BuildScreens(Scene& s, const GameContent& content, Player& mainKnife, Player& secondKnife,
                  GameObject& touch) {
  auto& controls = s.container().BindNew<ControlRegistry>(std::make_unique<ControlRegistry>());
  GameObject& gmObj = s.CreateObject("GameManager");
  GameManager& gm = gmObj.AddComponent<GameManager>();
  gm.mainPlayer = &mainKnife;
  gm.secondPlayer = &secondKnife;

  GameObject& screens = BuildScreensCanvas(s, "Screens", 10);
  GameObject& menu = BuildMenu(s, screens, controls, gm);
  Wallet& wallet = BuildShops(s, content, screens, menu, controls, gm);
  BuildEndScreens(s, screens, touch, controls, gm, wallet);
  BuildCoinCounter(s, menu, wallet, kMenuCoinsOffset);
  BuildSettingsPanel(s, screens, controls, {content.mixer, "MusicVolume", content.mixer, "SoundsVolume"},
                     &menu);
  BuildRatePopup(s, screens, controls);
  BuildPauseScreen(s, screens, controls, menu, touch);
  if (content.developerTools) {
    GameObject* cam = s.Find("MainCamera");
    BuildDeveloperPanel(s, screens, controls, cam ? cam->GetComponent<engine::Camera>() : nullptr);
    BuildFpsOverlay(s);
    BuildTouchTestPanel(s, screens);
  }
}

}  // namespace

GameContent MakeGameContent(LevelCatalogues& catalogues, const LevelTemplates& templates) {
  GameContent c;
  c.catalogues = &catalogues;
  c.templates = templates;
  c.knifeController = KnifeAnimation::Controller();
  c.pulseController = PulseController();
  c.comboSprites = {"combo_1", "combo_2", "combo_3", "combo_4", "combo_5"};
  return c;
}

void BuildGameScene(Scene& s, const GameContent& content) {
  BuildRunScene(s, content);
  GameObject* main = s.Find(std::string(GameLayout::kMainKnifeName));
  GameObject* second = s.Find(std::string(GameLayout::kSecondKnifeName));
  BuildScreens(s, content, *main->GetComponent<Player>(), *second->GetComponent<Player>(),
               *s.Find("TouchControls"));
  ConnectRunHints(s, *s.Find("Menu"));
}

void BuildRunScene(Scene& s, const GameContent& content) {
  BuildTheme(s, content);
  const RunHud hud = BuildHud(s, content);
  ScoreManager& score = BuildScoreManager(s, content, hud);
  BuildLevelAim(s, *hud.aimHolder);
  const LanePools pools = BuildLevelGenerator(s, content);

  const RunRig rig = BuildRig(s);
  Player& mainKnife = BuildKnife(s, *rig.rig, content, true);
  Player& secondKnife = BuildKnife(s, *rig.rig, content, false);
  mainKnife.otherPlayer = &secondKnife;
  secondKnife.otherPlayer = &mainKnife;
  score.mainPlayer = &mainKnife;
  score.secondPlayer = &secondKnife;
  BuildLaneTriggers(s, *rig.rig);
  BuildRunCamera(s, rig, mainKnife, secondKnife);
  BuildRunHints(s, *hud.safe, {&mainKnife, &secondKnife, pools.main, pools.second, rig.rig});

  BuildTrack(s, *rig.rig);
  BuildTouchControls(s, mainKnife, secondKnife);
}
