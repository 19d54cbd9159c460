// The Game scene.
#include "game/scenes/game_scene.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/animation/animator.h"
#include "engine/engine.h"
#include "engine/particles/particle_system.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/render_settings.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/safe_area.h"
#include "engine/ui/text.h"
#include "engine/audio/audio_mixer.h"
#include "engine/ui/button.h"
#include "game/core/const.h"
#include "game/core/controls.h"
#include "game/flow/game_manager.h"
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
#include "game/level/knife_model.h"
#include "game/level/level_layout.h"
#include "game/level/level_theme.h"
#include "game/level/platform_manager.h"
#include "game/level/pool.h"
#include "game/level/pool_manager.h"
#include "game/level/trigger.h"
#include "game/run/camera_manager.h"
#include "game/run/knife_animation.h"
#include "game/run/my_button.h"
#include "game/run/player.h"
#include "game/core/game_layout.h"
#include "game/level/aim_holder.h"
#include "game/level/level_aim.h"
#include "game/scoring/score_manager.h"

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

}  // namespace

Player& BuildKnife(Scene& s, GameObject& rig, const GameContent& content, bool main) {
  GameObject& k = s.CreateObject(std::string(main ? GameLayout::kMainKnifeName : GameLayout::kSecondKnifeName), &rig);
  const glm::vec3 anchor = main ? LevelLayout::kMainLaneAnchor : LevelLayout::kSecondLaneAnchor;
  k.localPosition({anchor.x, 0, 0});

  auto& blade = k.AddComponent<engine::BoxCollider>();
  blade.isTrigger = true;
  blade.size = GameLayout::kBladeSize;
  blade.center = GameLayout::kBladeCenter;
  blade.enabled(false);  // opened for 0.1 s at each stroke

  // The skin's model: the knife shop puts the selected skin's model under "Whole" and gives "Broken" (an
  // inactive template that each break copies) the same skin.
  GameObject& model = s.CreateObject(KnifeAnimation::kModelPath, &k);
  Knife& knife = model.AddComponent<Knife>();
  GameObject& whole = s.CreateObject("Whole", &model);
  GameObject& broken = s.CreateObject("Broken", &model);
  broken.AddComponent<KnifeModel>().broken = true;
  broken.SetActive(false);
  knife.whole = &whole;
  knife.broken = &broken;
  (void)content;

  GameObject& juice = s.CreateObject("Juice", &k);
  juice.localPosition({0, 0.35f, 0.3f});
  auto& ps = juice.AddComponent<engine::ParticleSystem>();
  ps.playOnAwake = false;
  ps.burstCount = 14;
  ps.startLifetime = 0.6f;
  ps.startSpeed = {1.5f, 3.5f};
  ps.coneAngle = 50.0f;
  ps.gravityModifier = 1.0f;
  ps.startSize = 0.08f;

  auto& anim = k.AddComponent<engine::Animator>(content.knifeController);
  Player& p = k.AddComponent<Player>();
  p.anim = &anim;
  p.knifeCollider = &blade;
  p.sliceParticles = &ps;
  p.isMainPlayer = main;
  p.tapByKey = !main;  // the space bar drives the second knife

  GameObject& reachObj = s.CreateObject("FinishReach", &k);
  auto& reach = reachObj.AddComponent<engine::BoxCollider>();
  reach.isTrigger = true;
  reach.size = GameLayout::kFinishReachSize;
  reach.center = GameLayout::kFinishReachCenter;
  reachObj.AddComponent<FinishReach>().player = &p;
  return p;
}

namespace {

// The menu's coin balance: at the top right, above the HUD's combo badge.
constexpr glm::vec2 kMenuCoinsOffset{-215.0f, -70.0f};

// The menu, the end screens, both shops, the settings, the rate popup and (for developers) their panels,
// all over the run; and the controller that ties one attempt together.
void BuildScreens(Scene& s, const GameContent& content, Player& mainKnife, Player& secondKnife, GameObject& touch) {
  using namespace UiBuilder;
  engine::Container& c = s.container();
  auto& controls = c.BindNew<ControlRegistry>(std::make_unique<ControlRegistry>());
  GameObject& gmObj = s.CreateObject("GameManager");
  GameManager& gm = gmObj.AddComponent<GameManager>();
  gm.mainPlayer = &mainKnife;
  gm.secondPlayer = &secondKnife;

  GameObject& screens = BuildScreensCanvas(s, "Screens", 10);

  // The menu: a tap anywhere starts the run; the shops and settings have their buttons on it.
  // In the safe area: the gear and the shop buttons stay clear of notches and of a banner that rises with
  // the bottom inset.
  GameObject& menu = Fill(s, "Menu", screens);
  menu.AddComponent<engine::SafeArea>();
  // Sized for the narrowest canvas (9:21 phones, ~940 units wide), with a margin at the sides.
  UiBuilder::Label(s, "Title", menu, {0.5f, 0.68f}, {900, 200}, 124, {0, 0}, "TWIN CHOP", kWhite);
  engine::Button& start = Button(s, "StartControl", menu, {0.5f, 0.42f}, {760, 170}, {0, 0}, "TAP TO PLAY", kAccent, 80);
  // On a dark pill: white alone drowns on the lighter tracks.
  auto& howToBack = UiBuilder::Object(s, "HowToBack", menu, {0.5f, 0.34f}, {920, 84}).AddComponent<engine::Image>();
  howToBack.sprite("pill");
  howToBack.color(kPanel);
  howToBack.raycastTarget(false);
  UiBuilder::Label(s, "HowTo", menu, {0.5f, 0.34f}, {900, 80}, 42, {0, 0}, "hold each half: one finger, one knife", kWhite);
  controls.Register("start", start);
  start.AddListener([&gm, &menu] {
    gm.OnStartGame();
    menu.SetActive(false);  // the touch halves under it take the next presses
  });

  ShopScreenContent sc;
  sc.knives = &content.catalogues->knives;
  sc.food = &content.catalogues->food;
  sc.mainKnifePos = mainKnife.gameObject().FindDescendant("Model/Whole");
  sc.secondKnifePos = secondKnife.gameObject().FindDescendant("Model/Whole");
  ShopScreens shops = BuildShopScreens(s, screens, menu, sc, controls);
  c.BindInstance<Wallet>(shops.wallet);
  c.BindInstance<KnifeShopManager>(shops.knifeShop);
  c.BindInstance<FoodShopManager>(shops.foodShop);
  shops.knifeShopOpen->AddListener([&gm] { gm.OnShowKnifeShop(true); });
  shops.knifeShopClose->AddListener([&gm] { gm.OnShowKnifeShop(false); });
  shops.fruitShopOpen->AddListener([&gm] { gm.OnShowFruitShop(true); });
  shops.fruitShopClose->AddListener([&gm] { gm.OnShowFruitShop(false); });

  GameplayScreenActions actions;
  Wallet* wallet = shops.wallet;
  actions.revive = [&gm] { gm.Revive(); };
  actions.loseNext = [&gm] { gm.NextLevel(); };
  actions.claimExtra = [&gm] { gm.ClaimExtra(); };
  actions.nextLevel = [&gm, wallet] {
    wallet->ClaimMoney();  // the win screen's "+N" is paid when the player takes it
    gm.NextLevel();
  };
  gm.uiGameplay = &BuildGameplayScreens(s, screens, &touch, controls, std::move(actions));
  GameObject* themeObj = s.Find("Theme");
  BuildWinCelebration(s, *gm.uiGameplay, *wallet, themeObj ? themeObj->GetComponent<LevelTheme>() : nullptr);
  BuildCoinCounter(s, menu, *wallet, kMenuCoinsOffset);
  BuildSettingsPanel(s, screens, controls, {content.mixer, "MusicVolume", content.mixer, "SoundsVolume"}, &menu);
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
  BuildScreens(s, content, *main->GetComponent<Player>(), *second->GetComponent<Player>(), *s.Find("TouchControls"));
  ConnectRunHints(s, *s.Find("Menu"));
}

void BuildRunScene(Scene& s, const GameContent& content) {
  engine::Container& c = s.container();

  // --- theme and fog ---
  GameObject& theme = s.CreateObject("Theme");
  auto& fog = theme.AddComponent<engine::RenderSettings>();
  fog.fogStartDistance = LevelLayout::kFogStart;
  fog.fogEndDistance = LevelLayout::kFogEnd;
  auto& line = theme.AddComponent<engine::LineRenderer>();
  line.useWorldSpace = false;  // a band across the horizon that travels with nothing: drawn as the sky
  line.points = {{-30, 0, 60}, {30, 0, 60}};
  line.startWidth = line.endWidth = 40.0f;
  auto& levelTheme = theme.AddComponent<LevelTheme>();
  levelTheme.lineRenderer = &line;
  levelTheme.gradients = content.catalogues->themes;

  // --- the heads-up display ---
  GameObject& hud = s.CreateObject("HUD");
  engine::RectTransform::Ensure(hud);
  hud.AddComponent<engine::Canvas>();
  hud.AddComponent<engine::CanvasScaler>().matchWidthOrHeight(0.5f);
  BuildRageGlow(s, hud);
  GameObject& hudSafe = UiBuilder::Fill(s, "Safe", hud);  // below a notch
  hudSafe.AddComponent<engine::SafeArea>();
  engine::Text& levelText = UiBuilder::Label(s, "LevelLabel", hudSafe, {0.5f, 1.0f}, {600, 90}, 56, {0, -120});
  engine::Text& scoreText = UiBuilder::Label(s, "ScoreLabel", hudSafe, {0.5f, 1.0f}, {600, 140}, 110, {0, -240});
  auto& scoreAnim = scoreText.gameObject().AddComponent<engine::Animator>(content.pulseController);
  GameObject& comboObj = UiBuilder::Object(s, "ComboImage", hudSafe, {0.85f, 1.0f}, {180, 180}, {0, -220});
  auto& comboImage = comboObj.AddComponent<engine::Image>();
  comboImage.raycastTarget(false);
  if (!content.comboSprites.empty()) comboImage.sprite(content.comboSprites.front());  // combo 1 before the run
  auto& comboAnim = comboObj.AddComponent<engine::Animator>(content.pulseController);
  // The combo's gauge hugs the badge's disc, a row above the goal's gauge: on tall screens the two reach
  // into each other's columns.
  GameObject& comboFillObj = UiBuilder::Object(s, "ComboGauge", comboObj, {0.5f, 0.0f}, {160, 18}, {0, 4});
  auto& comboFill = comboFillObj.AddComponent<engine::Image>();
  comboFill.type(engine::Image::Type::Filled);
  comboFill.fillAmount(0);
  comboFill.raycastTarget(false);
  GameObject& goalObj = UiBuilder::Object(s, "GoalGauge", hudSafe, {0.5f, 1.0f}, {640, 28}, {0, -345});
  auto& goalImage = goalObj.AddComponent<engine::Image>();
  goalImage.type(engine::Image::Type::Filled);
  goalImage.fillAmount(0);
  goalImage.raycastTarget(false);
  auto& aimHolder = goalObj.AddComponent<AimHolder>();
  aimHolder.fill = &goalImage;

  GameObject& scoreObj = s.CreateObject("ScoreManager");
  auto& score = scoreObj.AddComponent<ScoreManager>();
  score.levelText = &levelText;
  score.scoreText = &scoreText;
  score.comboImage = &comboImage;
  score.comboFill = &comboFill;
  score.comboSprites = content.comboSprites;
  score.scoreAnim = &scoreAnim;
  score.comboAnim = &comboAnim;
  c.BindInstance<ScoreManager>(&score);

  GameObject& aimObj = s.CreateObject("LevelAim");
  auto& aim = aimObj.AddComponent<LevelAim>();
  aim.aimHolder = &aimHolder;
  c.BindInstance<LevelAim>(&aim);

  // --- the level generator and its pools ---
  // The pools come first: when the generator wakes it fills them, and copies made under awake pools
  // register with physics at once instead of in the middle of the run.
  GameObject& mainAnchor = s.CreateObject("MainLaneAnchor");
  mainAnchor.position(LevelLayout::kMainLaneAnchor);
  GameObject& secondAnchor = s.CreateObject("SecondLaneAnchor");
  secondAnchor.position(LevelLayout::kSecondLaneAnchor);
  auto makePool = [&](const char* name) -> Pool& {
    GameObject& o = s.CreateObject(name);
    Pool& pool = o.AddComponent<Pool>();
    pool.foodItems = &content.catalogues->food;
    pool.size = LevelLayout::kPoolSize;
    pool.desk = content.templates.desk;
    pool.metal = content.templates.metal;
    pool.sizeObstacle = LevelLayout::kPoolSizeObstacle;
    return pool;
  };
  Pool& mainPool = makePool("MainPool");
  Pool& secondPool = makePool("SecondPool");
  GameObject& level = s.CreateObject("Level");
  auto& gen = level.AddComponent<PoolManager>();
  gen.foodItems = &content.catalogues->food;
  gen.obstacles = {content.templates.desk, content.templates.metal};
  gen.finishTemplate = content.templates.finish;
  gen.mainTransform = &mainAnchor;
  gen.mainPool = &mainPool;
  gen.secondTransform = &secondAnchor;
  gen.secondPool = &secondPool;
  gen.nObjectsLive = LevelLayout::kNObjectsLive;
  gen.obstaclesWaitForRun = true;  // the menu's lanes hold fruit; the run starts clear of obstacles
  c.BindInstance<PoolManager>(&gen);

  // --- the run rig: camera, knives, lane triggers ---
  GameObject& rig = s.CreateObject(std::string(GameLayout::kRigName));
  auto& rb = rig.AddComponent<engine::Rigidbody>();
  rb.isKinematic = true;
  GameObject& shakeNode = s.CreateObject("CameraShake", &rig);
  shakeNode.localPosition(GameLayout::kCameraOffset);
  GameObject& cameraObj = s.CreateObject("MainCamera", &shakeNode);
  cameraObj.localRotation(glm::quat(glm::radians(glm::vec3(GameLayout::kCameraPitchDegrees, 0, 0))));
  cameraObj.AddComponent<engine::Camera>().fieldOfView = GameLayout::kCameraFovDegrees;
  GameObject& speedLinesObj = s.CreateObject("SpeedLines", &cameraObj);
  speedLinesObj.localPosition({0, 0, 6});
  auto& speedLines = speedLinesObj.AddComponent<engine::ParticleSystem>();
  speedLines.playOnAwake = false;
  speedLines.looping = true;
  speedLines.rateOverTime = 40;
  speedLines.startLifetime = 0.5f;
  speedLines.startSpeed = 14.0f;
  speedLines.direction = {0, 0, -1};  // streaming past the camera
  speedLines.coneAngle = 0.0f;
  speedLines.radius = 3.0f;
  speedLines.startSize = 0.045f;  // bold enough to read as a rush over the bright tracks
  speedLinesObj.SetActive(false);

  Player& mainKnife = BuildKnife(s, rig, content, true);
  Player& secondKnife = BuildKnife(s, rig, content, false);
  mainKnife.otherPlayer = &secondKnife;
  secondKnife.otherPlayer = &mainKnife;
  score.mainPlayer = &mainKnife;
  score.secondPlayer = &secondKnife;

  for (bool main : {true, false}) {
    GameObject& t = s.CreateObject(main ? "MainTrigger" : "SecondTrigger", &rig);
    const glm::vec3 anchor = main ? LevelLayout::kMainLaneAnchor : LevelLayout::kSecondLaneAnchor;
    t.localPosition({anchor.x, LevelLayout::kLaneTriggerCentreY, -LevelLayout::kLaneTriggerBehind});
    auto& box = t.AddComponent<engine::BoxCollider>();
    box.isTrigger = true;
    box.size = LevelLayout::kLaneTriggerSize;
    t.AddComponent<Trigger>().mainPlayer = main;
  }

  auto& shake = shakeNode.AddComponent<CameraShake>();
  shake.camTransform = &shakeNode;
  auto& cam = rig.AddComponent<CameraManager>();
  cam.cameraShake = &shake;
  cam.rb = &rb;
  cam.speedParticles = &speedLines;
  cam.enableSpeedParticles = true;
  cam.mainPlayer = &mainKnife;
  cam.secondPlayer = &secondKnife;
  c.BindInstance<CameraManager>(&cam);
  mainKnife.cameraManager = &cam;
  secondKnife.cameraManager = &cam;
  BuildRunHints(s, hudSafe, {&mainKnife, &secondKnife, &mainPool, &secondPool, &rig});

  // --- the track: two rows of two segments leapfrogging ahead of the rig ---
  GameObject& track = s.CreateObject("Track");
  auto& platforms = track.AddComponent<PlatformManager>();
  platforms.gamePlayer = &rig;
  engine::ObjectRef* slots[2][2] = {{&platforms._platform11, &platforms._platform12},
                                    {&platforms._platform21, &platforms._platform22}};
  for (int row = 0; row < 2; ++row)
    for (int seg = 0; seg < 2; ++seg) {
      GameObject& p = s.CreateObject("Platform" + std::to_string(row + 1) + std::to_string(seg + 1), &track);
      float x = row == 0 ? LevelLayout::kMainLaneAnchor.x : LevelLayout::kSecondLaneAnchor.x;
      p.position({x, 0, GameLayout::kSegmentLength * static_cast<float>(seg)});
      *slots[row][seg] = &p;
    }

  // --- touch: each half of the screen holds one knife ---
  // One dispatcher serves both halves (and every other control of the scene): two would each process
  // every press, and an ordinary button under both would act twice per tap.
  GameObject& touch = s.CreateObject("TouchControls");
  engine::RectTransform::Ensure(touch);
  touch.AddComponent<engine::Canvas>().sortingOrder(-1);  // under the rest of the UI
  touch.AddComponent<engine::CanvasScaler>().matchWidthOrHeight(0.5f);
  GameObject& es = s.CreateObject("EventSystem");
  auto& dispatcher = es.AddComponent<MyEventSystem>();
  for (bool main : {true, false}) {
    GameObject& half = s.CreateObject(main ? "RightHalf" : "LeftHalf", &touch);
    auto& rt = engine::RectTransform::Ensure(half);
    rt.anchorMin({main ? 0.5f : 0.0f, 0.0f});
    rt.anchorMax({main ? 1.0f : 0.5f, 1.0f});
    rt.sizeDelta({0, 0});
    half.AddComponent<engine::Image>().color({1, 1, 1, 0});  // invisible, but takes the touches
    auto& provider = half.AddComponent<MyEventSystemProvider>();
    provider.eventSystem = &dispatcher;
    provider.player = main ? &mainKnife : &secondKnife;
    half.AddComponent<MyButton>();
  }
}
