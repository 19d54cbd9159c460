// Test support for the run: a small Game-like scene (score, goal, rig with camera and shake, the game's own
// two knives, two touch halves) and the program's sound player; laid objects stand at x = 50, so only a
// test's calls touch knives.
#pragma once

#include "engine/animation/animator.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/null_audio_backend.h"
#include "engine/engine.h"
#include "engine/particles/particle_system.h"
#include "engine/platform/platform_services.h"
#include "engine/prefs/preference_store.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/audio/sound_manager.h"
#include "game/audio/sound_player_template.h"
#include "game/core/config.h"
#include "game/core/const.h"
#include "game/core/game_data.h"
#include "game/core/signals.h"
#include "game/level/aim_holder.h"
#include "game/level/generator_data.h"
#include "game/level/level_aim.h"
#include "game/level/level_templates.h"
#include "game/level/sliceable.h"
#include "game/level/sliceable_data.h"
#include "game/level/speed_helper.h"
#include "game/run/camera_manager.h"
#include "game/run/knife_animation.h"
#include "game/run/my_button.h"
#include "game/run/player.h"
#include "game/run/vibration.h"
#include "game/scenes/game_scene.h"
#include "game/scenes/run_scene_builders.h"
#include "game/scoring/score_manager.h"

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace runtest {

inline constexpr float kFrame = 1.0f / 60.0f;
inline constexpr glm::vec2 kRightHalf{810, 960};
inline constexpr glm::vec2 kLeftHalf{270, 960};
inline constexpr float kAside = 50.0f;  // x of laid objects: far from both lanes

// The recording platform, also counting how often the device was asked whether it has a vibrator.
class CountingPlatform : public engine::RecordingPlatform {
 public:
  using RecordingPlatform::RecordingPlatform;
  bool HasVibrator() const override {
    ++lookups;
    return RecordingPlatform::HasVibrator();
  }
  mutable int lookups = 0;
};

inline std::shared_ptr<const engine::AudioClip> Clip(const char* name, float seconds = 2.0f) {
  engine::AudioClipDef d;
  d.name = name;
  d.lengthSeconds = seconds;
  return engine::AudioClip::Create(std::move(d));
}

// One trigger "Up" that no transition uses: once fired it stays set until the test resets it.
inline std::shared_ptr<const engine::AnimatorController> UpController() {
  auto ctrl = std::make_shared<engine::AnimatorController>("Up");
  ctrl->AddTrigger("Up");
  ctrl->AddState("Rest", nullptr).Default();
  return ctrl;
}

// The sound player as the composition root makes it: one copy of the program's template in the project
// scene, bound in the project container.
struct SoundRig {
  std::shared_ptr<engine::AudioMixer> mixer;
  SoundManager* sound = nullptr;
  engine::AudioSource* effects = nullptr;
  engine::AudioSource* music = nullptr;
  engine::AudioSource* rage = nullptr;

  void Build(engine::Engine& eng) {
    mixer = engine::AudioSystem::Of(eng).CreateMixer("Mixer");
    engine::GameObject& copy = eng.Instantiate(BuildSoundManagerTemplate(eng.assets(), *mixer),
                                               &eng.projectScene().CreateObject("Sound"));
    sound = copy.GetComponentInChildren<SoundManager>();
    effects = sound->audioSource;
    music = sound->musicSource;
    rage = sound->rageSource;
    eng.container().BindInstance<SoundManager>(sound);
  }

  float MixerPitch() const {
    float v = -1;
    mixer->GetFloat("Pitch", v);
    return v;
  }
};

struct KnifeParts {
  Player* player = nullptr;
  engine::Animator* anim = nullptr;
  engine::BoxCollider* blade = nullptr;
  engine::ParticleSystem* juice = nullptr;
  Knife* knife = nullptr;
  MyButton* button = nullptr;
  MyEventSystem* dispatcher = nullptr;
};

struct Options {
  int32_t level = 1;
  std::vector<std::string> comboSprites = {"combo_1", "combo_2", "combo_3", "combo_4", "combo_5"};
  bool enableSpeedParticles = true;
  bool speedLinesShown = false;  // the speed lines' object active (and playing) as the scene starts
  bool startRun = true;          // as the menu's start control: the score manager's OnStartGame
};

class RunWorld {
 public:
  explicit RunWorld(Options o = {}) : options_(std::move(o)) {
    BrenvoLibs::Config::ResetDefaults();
    SpeedHelper::OnGameOver();
    GeneratorData::Init();
    store.SetInt(Keys::Level, options_.level);
    GameData::LoadGame(store);
    eng.SetPrefs(&store);
    DeclareGameSignals(eng.signals());
    eng.container().BindInstance<engine::PlatformServices>(&platform);
    eng.container().BindInstance<Vibration>(&vibration);
    audio.Build(eng);
    eng.signals().Subscribe<Signals::GameOver>(
        [this](const Signals::GameOver& g) {
          gameOvers.push_back(g.win);
          gameOverTimes.push_back(eng.time().time);
        },
        nullptr);
    eng.RegisterScene("Game", [this](engine::Scene& s) { Build(s); });
    eng.LoadScene("Game");
    eng.Tick(0.0f);  // the scene goes live and every first frame has run
    if (options_.startRun) score->OnStartGame();
  }
  ~RunWorld() {
    eng.UnloadScene();
    BrenvoLibs::Config::ResetDefaults();
    SpeedHelper::OnGameOver();
  }
  RunWorld(const RunWorld&) = delete;
  RunWorld& operator=(const RunWorld&) = delete;

  void Frame(float dt = kFrame) { eng.Tick(dt); }
  void Frames(int n, float dt = kFrame) {
    for (int i = 0; i < n; ++i) Frame(dt);
  }
  double Now() { return eng.time().time; }

  // A live copy of a fruit of `data` (one template per data), far from the lanes.
  engine::GameObject& Fruit(SliceableData& data) {
    if (!data.skinTemplate) BuildFruitTemplate(eng.assets(), data);
    engine::GameObject& copy = eng.Instantiate(*data.skinTemplate.get());
    copy.position({kAside, 0, 0});
    return copy;
  }
  static engine::Collider& Piece(engine::GameObject& fruit, size_t k) {
    return *fruit.children()[k]->GetComponent<engine::Collider>();
  }
  SliceableData& NewFruitData(std::string name, glm::vec4 a, glm::vec4 b) {
    SliceableData& d = fruitData.emplace_back(std::move(name));
    d.colorA = a;
    d.colorB = b;
    d.pieces = 3;
    return d;
  }
  // A trigger box with `tag` ("Desk", "Metal", "Finish", ...) in the scene, far from the lanes.
  engine::Collider& Tagged(std::string_view tag) {
    engine::GameObject& o = eng.activeScene()->CreateObject(std::string(tag));
    o.tag(tag);
    o.position({kAside, 0, 0});
    auto& box = o.AddComponent<engine::BoxCollider>();
    box.isTrigger = true;
    return box;
  }

  // Names of the clips played as one-shots on the effects source, in order.
  std::vector<std::string> OneShots() {
    std::vector<std::string> out;
    for (const engine::AudioEvent& e : Recorder().EventsOf(engine::AudioEvent::Kind::OneShot))
      if (e.source == audio.effects->id()) out.push_back(e.clip);
    return out;
  }
  engine::NullAudioBackend& Recorder() { return *engine::AudioSystem::Of(eng).recorder(); }

  // Fires the score manager's rage-mode event as it does itself.
  void FireRage(bool active) {
    for (auto& h : score->OnRageMode) h(active);
  }

  engine::PreferenceStore store{"/nonexistent/twinchop-test"};
  CountingPlatform platform{"/nonexistent/twinchop-test"};
  Vibration vibration{platform};
  std::deque<SliceableData> fruitData;
  std::vector<bool> gameOvers;  // `win` of every GameOver heard
  std::vector<double> gameOverTimes;
  SoundRig audio;

  ScoreManager* score = nullptr;
  engine::Text* levelText = nullptr;
  engine::Text* scoreText = nullptr;
  engine::Image* comboImage = nullptr;
  engine::Image* comboFill = nullptr;
  engine::Animator* scoreAnim = nullptr;
  engine::Animator* comboAnim = nullptr;
  LevelAim* aim = nullptr;
  AimHolder* holder = nullptr;
  engine::GameObject* rig = nullptr;
  CameraManager* camera = nullptr;
  CameraShake* shake = nullptr;
  engine::GameObject* shakeNode = nullptr;
  engine::ParticleSystem* speedLines = nullptr;
  KnifeParts main, second;

  engine::Engine eng;  // last: goes first, while everything its objects use still exists

 private:
  // The game's own knife (blade, model, juice, animator, player, finish reach) under the rig, and a
  // touch half with a dispatcher of its own, so that tests can hold the two knives apart.
  KnifeParts BuildKnife(engine::Scene& s, bool isMain, engine::GameObject& touch) {
    KnifeParts k;
    k.player = &::BuildKnife(s, *rig, content_, isMain);
    engine::GameObject& o = k.player->gameObject();
    k.anim = k.player->anim;
    k.blade = o.GetComponent<engine::BoxCollider>();
    k.juice = k.player->sliceParticles;
    k.knife = o.FindDescendant(KnifeAnimation::kModelPath)->GetComponent<Knife>();

    engine::GameObject& es = s.CreateObject(isMain ? "EventSystemRight" : "EventSystemLeft");
    k.dispatcher = &es.AddComponent<MyEventSystem>();
    engine::GameObject& half = s.CreateObject(isMain ? "RightHalf" : "LeftHalf", &touch);
    auto& rt = engine::RectTransform::Ensure(half);
    rt.anchorMin({isMain ? 0.5f : 0.0f, 0.0f});
    rt.anchorMax({isMain ? 1.0f : 0.5f, 1.0f});
    rt.sizeDelta({0, 0});
    half.AddComponent<engine::Image>();
    auto& provider = half.AddComponent<MyEventSystemProvider>();
    provider.eventSystem = k.dispatcher;
    provider.player = k.player;
    k.button = &half.AddComponent<MyButton>();
    return k;
  }

  void Build(engine::Scene& s) {
    engine::Container& c = s.container();
    engine::GameObject& hud = s.CreateObject("HUD");
    levelText = &s.CreateObject("LevelLabel", &hud).AddComponent<engine::Text>();
    engine::GameObject& scoreObj = s.CreateObject("ScoreLabel", &hud);
    scoreText = &scoreObj.AddComponent<engine::Text>();
    scoreAnim = &scoreObj.AddComponent<engine::Animator>(UpController());
    engine::GameObject& comboObj = s.CreateObject("ComboImage", &hud);
    comboImage = &comboObj.AddComponent<engine::Image>();
    comboAnim = &comboObj.AddComponent<engine::Animator>(UpController());
    comboFill = &s.CreateObject("ComboGauge", &comboObj).AddComponent<engine::Image>();
    comboFill->type(engine::Image::Type::Filled);
    comboFill->fillAmount(0);

    score = &s.CreateObject("ScoreManager").AddComponent<ScoreManager>();
    score->levelText = levelText;
    score->scoreText = scoreText;
    score->comboImage = comboImage;
    score->comboFill = comboFill;
    score->comboSprites = options_.comboSprites;
    score->scoreAnim = scoreAnim;
    score->comboAnim = comboAnim;
    c.BindInstance<ScoreManager>(score);

    engine::GameObject& goal = s.CreateObject("LevelAim");
    holder = &goal.AddComponent<AimHolder>();
    aim = &goal.AddComponent<LevelAim>();
    aim->aimHolder = holder;
    c.BindInstance<LevelAim>(aim);

    rig = &s.CreateObject("Rig");
    rig->AddComponent<engine::Rigidbody>().isKinematic = true;
    shakeNode = &s.CreateObject("CameraShake", rig);
    shakeNode->localPosition({0, 3.4f, -3.6f});
    engine::GameObject& cam = s.CreateObject("MainCamera", shakeNode);
    cam.AddComponent<engine::Camera>();
    engine::GameObject& lines = s.CreateObject("SpeedLines", &cam);
    speedLines = &lines.AddComponent<engine::ParticleSystem>();
    speedLines->playOnAwake = options_.speedLinesShown;
    speedLines->looping = true;
    lines.SetActive(options_.speedLinesShown);

    engine::GameObject& touch = s.CreateObject("TouchControls");
    engine::RectTransform::Ensure(touch);
    touch.AddComponent<engine::Canvas>();
    touch.AddComponent<engine::CanvasScaler>();
    main = BuildKnife(s, true, touch);
    second = BuildKnife(s, false, touch);
    main.player->otherPlayer = second.player;
    second.player->otherPlayer = main.player;
    score->mainPlayer = main.player;
    score->secondPlayer = second.player;

    shake = &shakeNode->AddComponent<CameraShake>();
    shake->camTransform = shakeNode;
    camera = &rig->AddComponent<CameraManager>();
    camera->cameraShake = shake;
    camera->rb = rig->GetComponent<engine::Rigidbody>();
    camera->speedParticles = speedLines;
    camera->enableSpeedParticles = options_.enableSpeedParticles;
    camera->mainPlayer = main.player;
    camera->secondPlayer = second.player;
    c.BindInstance<CameraManager>(camera);
    main.player->cameraManager = camera;
    second.player->cameraManager = camera;
  }

  Options options_;
  LevelCatalogues catalogues_;  // none: the knives need only the content's controllers
  GameContent content_ = MakeGameContent(catalogues_, LevelTemplates{});
};

}  // namespace runtest
