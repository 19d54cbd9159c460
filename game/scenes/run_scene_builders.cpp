// The run's builders: the theme, the HUD, the score and goal managers, the level generator, the rig with
// its knives, lane triggers and camera, the track and the touch halves.
#include "game/scenes/run_scene_builders.h"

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
#include "game/core/game_layout.h"
#include "game/level/aim_holder.h"
#include "game/level/knife_model.h"
#include "game/level/level_aim.h"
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
#include "game/scoring/score_manager.h"
#include "game/screens/run_hints_builder.h"
#include "game/screens/ui_builder.h"

#include <glm/gtc/quaternion.hpp>

using engine::GameObject;
using engine::Scene;

// Assembles the playable part of a scene by creating game objects, adding components and wiring
// them to each other with raw pointers. Data flows through returned structs: the HUD's parts go to
// the score manager and the goal, and the rig's parts go to the camera builder. The knives sit
// between those stages, since they need the rig as parent while the camera manager needs both
// knives. Managers that other code looks up are bound in the scene's container, the rest are
// reached only through the pointers set here. The content's catalogues pointer is dereferenced
// unchecked, so it must be set first.
void BuildTheme(Scene& s, const GameContent& content) {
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
}

// Collects a pointer to each part that a later builder needs, so the managers never search the
// scene by name. Labels and gauges anchored at y = 1 hang from the top edge of the safe area, and
// their negative offsets move them down: level at -120, score at -240, goal gauge at -345.
RunHud BuildHud(Scene& s, const GameContent& content) {
  RunHud out;
  GameObject& hud = s.CreateObject("HUD");
  engine::RectTransform::Ensure(hud);
  hud.AddComponent<engine::Canvas>();
  hud.AddComponent<engine::CanvasScaler>().matchWidthOrHeight(0.5f);
  // Parented to the HUD itself and not to "Safe", so the safe area's inset does not apply to the
  // glow.
  BuildRageGlow(s, hud);
  GameObject& hudSafe = UiBuilder::Fill(s, "Safe", hud);  // below a notch
  hudSafe.AddComponent<engine::SafeArea>();
  out.safe = &hudSafe;
  out.levelText = &UiBuilder::Label(s, "LevelLabel", hudSafe, {0.5f, 1.0f}, {600, 90}, 56, {0, -120});
  out.scoreText = &UiBuilder::Label(s, "ScoreLabel", hudSafe, {0.5f, 1.0f}, {600, 140}, 110, {0, -240});
  // The animator must sit on the label's own object, because the pulse clip scales the empty path,
  // which is the object carrying the animator. ScoreManager fires its "Up" trigger at each score.
  out.scoreAnim = &out.scoreText->gameObject().AddComponent<engine::Animator>(content.pulseController);
  GameObject& comboObj = UiBuilder::Object(s, "ComboImage", hudSafe, {0.85f, 1.0f}, {180, 180}, {0, -220});
  auto& comboImage = comboObj.AddComponent<engine::Image>();
  // The HUD's canvas sorts above the touch halves, so an image that took raycasts here would
  // swallow presses meant for a knife.
  comboImage.raycastTarget(false);
  if (!content.comboSprites.empty())
    comboImage.sprite(content.comboSprites.front());  // combo 1 before the run
  out.comboImage = &comboImage;
  // The gauge below is a child of this object, so it jumps together with the badge: at the pulse's
  // peak of 1.25 the 180 unit badge measures 225 and the 160 unit gauge 200.
  out.comboAnim = &comboObj.AddComponent<engine::Animator>(content.pulseController);
  // The combo's gauge hugs the badge's disc, a row above the goal's gauge: on tall screens the two reach
  // into each other's columns.
  GameObject& comboFillObj = UiBuilder::Object(s, "ComboGauge", comboObj, {0.5f, 0.0f}, {160, 18}, {0, 4});
  auto& comboFill = comboFillObj.AddComponent<engine::Image>();
  comboFill.type(engine::Image::Type::Filled);
  // Starts empty; ScoreManager then eases it by a fifth of the remaining way each frame. With the
  // combo counter held at 0.5, the fill goes 0, 0.1, 0.18 and so on.
  comboFill.fillAmount(0);
  comboFill.raycastTarget(false);
  out.comboFill = &comboFill;
  GameObject& goalObj = UiBuilder::Object(s, "GoalGauge", hudSafe, {0.5f, 1.0f}, {640, 28}, {0, -345});
  auto& goalImage = goalObj.AddComponent<engine::Image>();
  goalImage.type(engine::Image::Type::Filled);
  goalImage.fillAmount(0);
  goalImage.raycastTarget(false);
  auto& aimHolder = goalObj.AddComponent<AimHolder>();
  aimHolder.fill = &goalImage;
  out.aimHolder = &aimHolder;
  return out;
}

// Each HUD pointer may be null, since ScoreManager tests it before use. The two knives may not:
// DoubleTap reads both directly, and Update calls it as soon as the speed is above zero, so they
// must be set before a run starts.
ScoreManager& BuildScoreManager(Scene& s, const GameContent& content, const RunHud& hud) {
  GameObject& scoreObj = s.CreateObject("ScoreManager");
  auto& score = scoreObj.AddComponent<ScoreManager>();
  score.levelText = hud.levelText;
  score.scoreText = hud.scoreText;
  score.comboImage = hud.comboImage;
  score.comboFill = hud.comboFill;
  score.comboSprites = content.comboSprites;
  score.scoreAnim = hud.scoreAnim;
  score.comboAnim = hud.comboAnim;
  s.container().BindInstance<ScoreManager>(&score);
  return score;
}

LevelAim& BuildLevelAim(Scene& s, AimHolder& gauge) {
  GameObject& aimObj = s.CreateObject("LevelAim");
  auto& aim = aimObj.AddComponent<LevelAim>();
  aim.aimHolder = &gauge;
  s.container().BindInstance<LevelAim>(&aim);
  return aim;
}

// The anchors have no parent, so their positions are in world space, and the knives and lane
// triggers take their x from the same constants. Moving a lane there moves its objects, its knife
// and its trigger together.
LanePools BuildLevelGenerator(Scene& s, const GameContent& content) {
  GameObject& mainAnchor = s.CreateObject("MainLaneAnchor");
  mainAnchor.position(LevelLayout::kMainLaneAnchor);
  GameObject& secondAnchor = s.CreateObject("SecondLaneAnchor");
  secondAnchor.position(LevelLayout::kSecondLaneAnchor);
  // Both lanes get identical settings through this one helper, so a new pool setting added here
  // cannot reach one lane and miss the other.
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
  s.container().BindInstance<PoolManager>(&gen);
  return {&mainPool, &secondPool};
}

// Nests the rig, the shake node, the camera and the speed lines in that order. The shake node
// holds the camera's offset and the camera holds only its pitch, so a shake can move the node
// without touching the view angle. Everything under the rig travels with its one body.
RunRig BuildRig(Scene& s) {
  RunRig out;
  GameObject& rig = s.CreateObject(std::string(GameLayout::kRigName));
  out.rig = &rig;
  out.body = &rig.AddComponent<engine::Rigidbody>();
  out.body->isKinematic = true;
  GameObject& shakeNode = s.CreateObject("CameraShake", &rig);
  shakeNode.localPosition(GameLayout::kCameraOffset);
  out.shakeNode = &shakeNode;
  GameObject& cameraObj = s.CreateObject("MainCamera", &shakeNode);
  cameraObj.localRotation(glm::quat(glm::radians(glm::vec3(GameLayout::kCameraPitchDegrees, 0, 0))));
  cameraObj.AddComponent<engine::Camera>().fieldOfView = GameLayout::kCameraFovDegrees;
  GameObject& speedLinesObj = s.CreateObject("SpeedLines", &cameraObj);
  speedLinesObj.localPosition({0, 0, 6});
  auto& speedLines = speedLinesObj.AddComponent<engine::ParticleSystem>();
  speedLines.playOnAwake = false;
  speedLines.looping = true;
  // At 40 particles a second living 0.5 s each, about 20 are alive at once. Each covers 14 * 0.5 =
  // 7 units from a start 6 units ahead, so it passes the camera after about 0.43 s and dies
  // roughly one unit behind it.
  speedLines.rateOverTime = 40;
  speedLines.startLifetime = 0.5f;
  speedLines.startSpeed = 14.0f;
  speedLines.direction = {0, 0, -1};  // streaming past the camera
  speedLines.coneAngle = 0.0f;
  speedLines.radius = 3.0f;
  speedLines.startSize = 0.045f;  // bold enough to read as a rush over the bright tracks
  speedLinesObj.SetActive(false);
  out.speedLines = &speedLines;
  return out;
}

// The flag picks the object's name, its lane and whether a key drives it; everything else is the
// same for both knives. otherPlayer and cameraManager are left for the caller to set.
Player& BuildKnife(Scene& s, GameObject& rig, const GameContent& content, bool main) {
  GameObject& k =
      s.CreateObject(std::string(main ? GameLayout::kMainKnifeName : GameLayout::kSecondKnifeName), &rig);
  const glm::vec3 anchor = main ? LevelLayout::kMainLaneAnchor : LevelLayout::kSecondLaneAnchor;
  // Only the anchor's x is used: the knife stays level with the rig in height and depth. This
  // local x equals the lane's world x as long as the rig itself stays at x = 0.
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
  // A separate collider on a child object, because the blade's is disabled between strokes. This
  // one stays enabled, so the finish can be met while the knife is not cutting.
  auto& reach = reachObj.AddComponent<engine::BoxCollider>();
  reach.isTrigger = true;
  reach.size = GameLayout::kFinishReachSize;
  reach.center = GameLayout::kFinishReachCenter;
  reachObj.AddComponent<FinishReach>().player = &p;
  return p;
}

void BuildLaneTriggers(Scene& s, GameObject& rig) {
  for (bool main : {true, false}) {
    GameObject& t = s.CreateObject(main ? "MainTrigger" : "SecondTrigger", &rig);
    const glm::vec3 anchor = main ? LevelLayout::kMainLaneAnchor : LevelLayout::kSecondLaneAnchor;
    // The constant is a distance, negated here to put the box behind the knife, whose own local z
    // is 0.
    t.localPosition({anchor.x, LevelLayout::kLaneTriggerCentreY, -LevelLayout::kLaneTriggerBehind});
    auto& box = t.AddComponent<engine::BoxCollider>();
    box.isTrigger = true;
    box.size = LevelLayout::kLaneTriggerSize;
    t.AddComponent<Trigger>().mainPlayer = main;
  }
}

// Needs a rig filled by BuildRig, since it dereferences the shake node and the rig object. The
// shake moves the node it sits on, while the manager gets the rig's body, so shaking and
// travelling act on different objects.
CameraManager& BuildRunCamera(Scene& s, const RunRig& rig, Player& mainKnife, Player& secondKnife) {
  auto& shake = rig.shakeNode->AddComponent<CameraShake>();
  shake.camTransform = rig.shakeNode;
  auto& cam = rig.rig->AddComponent<CameraManager>();
  cam.cameraShake = &shake;
  cam.rb = rig.body;
  cam.speedParticles = rig.speedLines;
  cam.enableSpeedParticles = true;
  cam.mainPlayer = &mainKnife;
  cam.secondPlayer = &secondKnife;
  s.container().BindInstance<CameraManager>(&cam);
  mainKnife.cameraManager = &cam;
  secondKnife.cameraManager = &cam;
  return cam;
}

void BuildTrack(Scene& s, GameObject& rig) {
  GameObject& track = s.CreateObject("Track");
  auto& platforms = track.AddComponent<PlatformManager>();
  platforms.gamePlayer = &rig;
  // Maps row and segment to the manager's four references. Row 1, segment 0 fills _platform21 with
  // the object "Platform21" on the second lane at z = 0; row 0, segment 1 fills _platform12 on the
  // main lane, one segment length ahead.
  engine::ObjectRef* slots[2][2] = {{&platforms._platform11, &platforms._platform12},
                                    {&platforms._platform21, &platforms._platform22}};
  for (int row = 0; row < 2; ++row)
    for (int seg = 0; seg < 2; ++seg) {
      GameObject& p = s.CreateObject("Platform" + std::to_string(row + 1) + std::to_string(seg + 1), &track);
      float x = row == 0 ? LevelLayout::kMainLaneAnchor.x : LevelLayout::kSecondLaneAnchor.x;
      p.position({x, 0, GameLayout::kSegmentLength * static_cast<float>(seg)});
      *slots[row][seg] = &p;
    }
}

void BuildTouchControls(Scene& s, Player& mainKnife, Player& secondKnife) {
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
    // The anchors already span half the canvas, so a zero size delta makes each half fit its span
    // exactly. On a canvas 940 units wide the left half covers 0 to 470 and the right 470 to 940,
    // with no gap or overlap at the middle.
    rt.sizeDelta({0, 0});
    half.AddComponent<engine::Image>().color({1, 1, 1, 0});  // invisible, but takes the touches
    auto& provider = half.AddComponent<MyEventSystemProvider>();
    // Each half names its own knife but shares the dispatcher, which is how a press on one side
    // reaches the right player.
    provider.eventSystem = &dispatcher;
    provider.player = main ? &mainKnife : &secondKnife;
    half.AddComponent<MyButton>();
  }
}
