// Playing a script's steps.
#include "app/script_player.h"

#include "engine/core/log.h"
#include "engine/engine.h"
#include "game/core/const.h"
#include "game/core/controls.h"
#include "game/flow/autoplayer.h"

#include <algorithm>

namespace app {

bool PrepareScript(const std::string& path, double offset, Script* out, std::string* error) {
  if (!LoadScript(path, out, error)) return false;
  const auto& known = ControlRegistry::KnownNames();
  std::vector<const ScriptStep*> all;
  for (const ScriptStep& s : out->steps) all.push_back(&s);
  for (const AttemptRound& r : out->attemptRounds)
    for (const ScriptStep& s : r.steps) all.push_back(&s);
  for (const ScriptStep* s : all)
    if (s->action == ScriptStep::Action::Tap &&
        std::find(known.begin(), known.end(), s->argument) == known.end()) {
      *error =
          "script '" + path + "' line " + std::to_string(s->line) + ": unknown control '" + s->argument + "'";
      return false;
    }
  if (offset > 0) {
    // The rest of a script after the offset, on this process's clock.
    std::vector<ScriptStep> rest;
    for (ScriptStep& s : out->steps)
      if (s.time >= offset - 1e-9) {
        s.time = std::max(0.0, s.time - offset);
        rest.push_back(std::move(s));
      }
    out->steps = std::move(rest);
  }
  return true;
}

void ScriptPlayer::Update() {
  const double now = engine().time().unscaledTime;  // a paused run still plays the steps that resume it
  StartRounds(now);
  for (;;) {
    // Timed steps before round steps of the same time, each in its own order.
    const bool timed = next_ < script->steps.size() && script->steps[next_].time <= now + 1e-9;
    const bool round = !timed && nextDue_ < due_.size() && due_[nextDue_].time <= now + 1e-9;
    if (!timed && !round) break;
    Play(timed ? script->steps[next_++] : due_[nextDue_++]);
  }
  if (nextDue_ == due_.size()) {
    due_.clear();
    nextDue_ = 0;
  }
}

void ScriptPlayer::StartRounds(double now) {
  engine::Scene* scene = engine().activeScene();
  // The first object tells a new scene at the old one's address.
  if (!scene || (scene == scene_ && sceneMark_) || scene->name() != Const::SceneGame) return;
  scene_ = scene;
  sceneMark_ = scene->objects().empty() ? engine::ObjectRef() : scene->objects().front()->ref();
  ++attempt_;
  bool added = false;
  for (const AttemptRound& r : script->attemptRounds)
    if (r.Takes(attempt_))
      for (ScriptStep s : r.steps) {
        s.time += now;
        due_.push_back(std::move(s));
        added = true;
      }
  if (added)
    std::stable_sort(due_.begin() + static_cast<std::ptrdiff_t>(nextDue_), due_.end(),
                     [](const ScriptStep& x, const ScriptStep& y) { return x.time < y.time; });
}

void ScriptPlayer::Play(const ScriptStep& s) {
  engine::Input& in = engine().input();
  const int lane = s.argument == "right" ? 0 : 1;
  glm::vec2 at((lane == 0 ? 0.75f : 0.25f) * static_cast<float>(in.width()),
               0.6f * static_cast<float>(in.height()));
  switch (s.action) {
    case ScriptStep::Action::Press:
      in.PointerDown({kScriptDevice, lane + 1}, engine::PointerButton::Left, at);
      break;
    case ScriptStep::Action::Release:
      in.PointerUp({kScriptDevice, lane + 1}, at);
      break;
    case ScriptStep::Action::KeyDown:
      in.KeyDown(engine::Key::Space);
      break;
    case ScriptStep::Action::KeyUp:
      in.KeyUp(engine::Key::Space);
      break;
    case ScriptStep::Action::Tap:
      Tap(s);
      break;
    case ScriptStep::Action::Bot: {
      engine::GameObject* bot = engine().projectScene().Find("Autoplayer");
      if (Autoplayer* a = bot ? bot->GetComponent<Autoplayer>() : nullptr)
        a->active = s.argument == "on";
      else
        engine::Log::Get().Warning("script line " + std::to_string(s.line) +
                                   ": no autoplayer to switch (--bot)");
      break;
    }
  }
}

void ScriptPlayer::Tap(const ScriptStep& s) {
  engine::Scene* scene = engine().activeScene();
  ControlRegistry* controls = scene ? scene->container().TryResolve<ControlRegistry>() : nullptr;
  ControlRegistry::TapResult r = controls ? controls->Tap(s.argument) : ControlRegistry::TapResult::Unknown;
  if (r != ControlRegistry::TapResult::Done)
    engine::Log::Get().Warning("script line " + std::to_string(s.line) + ": '" + s.argument +
                               "' could not be tapped now (" +
                               (r == ControlRegistry::TapResult::Hidden            ? "not shown"
                                : r == ControlRegistry::TapResult::NotInteractable ? "not interactable"
                                                                                   : "not in this scene") +
                               ")");
}

}  // namespace app
