// Autoplayer.
#include "game/flow/autoplayer.h"

#include "engine/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "game/core/const.h"
#include "game/core/controls.h"
#include "game/core/game_layout.h"
#include "game/level/speed_helper.h"

#include <cmath>

bool Autoplayer::Covered(engine::Selectable& control) {
  engine::GameObject& o = control.gameObject();
  auto* rect = o.GetComponent<engine::RectTransform>();
  engine::Canvas* canvas = rect ? rect->rootCanvas() : nullptr;
  if (!canvas) return false;
  const engine::Rect r = rect->canvasRect();
  engine::GameObject* hit = engine::RaycastUi(engine(), canvas->CanvasToScreen(r.min + 0.5f * r.size));
  return hit && hit != &o && !hit->IsDescendantOf(o);
}

bool Autoplayer::ObstacleAhead(engine::Scene& scene, float laneX, float knifeZ, float speed) const {
  const float reach = kLiftMargin + speed * kReactionSeconds;
  for (const auto& o : scene.objects()) {
    if (!o->activeInHierarchy() || o->parent() == nullptr) continue;  // pooled copies live under a pool
    if (!o->CompareTag(Const::TagDesk) && !o->CompareTag(Const::TagMetal)) continue;
    glm::vec3 p = o->position();
    if (std::fabs(p.x - laneX) > GameLayout::kLaneHalfWidth) continue;
    float ahead = p.z - knifeZ;
    if (ahead > -kPassedBehind && ahead < reach) return true;
  }
  return false;
}

void Autoplayer::Set(int lane, bool hold) {
  if (held_[lane] == hold) return;
  held_[lane] = hold;
  engine::Input& in = engine().input();
  // Lane 0 is the main knife on the right half, lane 1 the second knife on the left half.
  const float x = lane == 0 ? 0.75f : 0.25f;
  glm::vec2 at(x * static_cast<float>(in.width()), kThumbHeight * static_cast<float>(in.height()));
  engine::PointerId id{kBotDevice, lane + 1};
  if (hold)
    in.PointerDown(id, engine::PointerButton::Left, at);
  else
    in.PointerUp(id, at);
}

bool Autoplayer::TryTap(ControlRegistry& controls, const char* name) {
  if (controls.Tap(name) != ControlRegistry::TapResult::Done) return false;
  nextTap_ = engine().time().time + kTapPause;
  return true;
}

void Autoplayer::PlayAtRandom(uint64_t seed) {
  monkey_ = true;
  random_.seed(seed);
}

namespace {
// The monkey's moments, in seconds.
constexpr double kMonkeyMenuMin = 0.1, kMonkeyMenuMax = 30.0;  // on the menu before TAP TO PLAY
constexpr double kMonkeyHoldMin = 0.1, kMonkeyHoldMax = 3.0;   // a knife held
constexpr double kMonkeyLiftMin = 0.05, kMonkeyLiftMax = 2.0;  // a knife raised
constexpr double kMonkeyTapMin = 0.05, kMonkeyTapMax = 6.0;    // between taps on an end screen
constexpr const char* kMonkeyControls[] = {"revive", "lose_next", "claim_extra", "next_level", "rate_later"};
}  // namespace

void Autoplayer::MonkeyScreens(ControlRegistry& controls) {
  const double now = engine().time().time;
  if (now < nextTap_) return;
  nextTap_ = now + Uniform(kMonkeyTapMin, kMonkeyTapMax);
  if (TryTap(controls, "start")) return;
  const size_t n = std::size(kMonkeyControls);
  controls.Tap(kMonkeyControls[std::uniform_int_distribution<size_t>(0, n - 1)(random_)]);
}

void Autoplayer::MonkeyKnives(bool menuShown) {
  const double now = engine().time().time;
  for (int lane = 0; lane < 2; ++lane) {
    if (menuShown) {  // a press there would land on the menu's controls
      Set(lane, false);
      continue;
    }
    if (now < nextToggle_[lane]) continue;
    Set(lane, !held_[lane]);
    nextToggle_[lane] = now + (held_[lane] ? Uniform(kMonkeyHoldMin, kMonkeyHoldMax)
                                           : Uniform(kMonkeyLiftMin, kMonkeyLiftMax));
  }
}

void Autoplayer::Screens(engine::Scene& scene) {
  ControlRegistry* controls = scene.container().TryResolve<ControlRegistry>();
  if (!controls) return;
  if (&scene != scene_ || !sceneMark_) {  // a new attempt
    scene_ = &scene;
    sceneMark_ = scene.objects().empty() ? engine::ObjectRef() : scene.objects().front()->ref();
    revives_ = 0;
    reviveAsked_ = -1;
    nextTap_ = engine().time().time + (monkey_ ? Uniform(kMonkeyMenuMin, kMonkeyMenuMax) : kTapPause);
  }
  if (monkey_) return MonkeyScreens(*controls);
  const double now = engine().time().time;
  if (now < nextTap_) return;
  if (TryTap(*controls, "rate_later")) return;
  if (TryTap(*controls, "reveal_close")) return;  // an unlock's card, as a player taps GREAT!
  // A shop or the settings over the menu: a finger would land on that panel, not on the menu under it.
  engine::Selectable* start = controls->Find("start");
  if (start && start->isActiveAndEnabled() && Covered(*start)) return;
  if (TryTap(*controls, "start")) return;
  if (TryTap(*controls, "next_level")) return;
  engine::Selectable* revive = controls->Find("revive");
  if (revive && revive->isActiveAndEnabled()) {
    if (revives_ < maxRevivesPerAttempt && TryTap(*controls, "revive")) {
      ++revives_;
      reviveAsked_ = now;
      return;
    }
    // No video (or the one revive is used): retry the level, once a requested video has had its time.
    if (reviveAsked_ < 0 || now - reviveAsked_ > kRewardWait) TryTap(*controls, "lose_next");
  }
}

void Autoplayer::Update() {
  engine::Scene* scene = engine().activeScene();
  if (!active || !scene) return;
  Screens(*scene);
  engine::GameObject* knives[2] = {scene->Find(GameLayout::kMainKnifeName),
                                   scene->Find(GameLayout::kSecondKnifeName)};
  // Fingers go down once the run is on: while the menu shows, a press would land on its controls.
  ControlRegistry* controls = scene->container().TryResolve<ControlRegistry>();
  engine::Selectable* start = controls ? controls->Find("start") : nullptr;
  const bool menuShown = start && start->isActiveAndEnabled();
  if (monkey_) return MonkeyKnives(menuShown);
  for (int lane = 0; lane < 2; ++lane) {
    if (!knives[lane] || SpeedHelper::Speed() <= 0 || menuShown) {
      Set(lane, false);
      continue;
    }
    glm::vec3 k = knives[lane]->position();
    Set(lane, !ObstacleAhead(*scene, k.x, k.z, SpeedHelper::Speed()));
  }
}
