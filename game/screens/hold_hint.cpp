// The ghost thumbs.
#include "game/screens/hold_hint.h"

#include "engine/engine.h"
#include "engine/prefs/preference_store.h"
#include "game/core/game_data.h"
#include "game/level/speed_helper.h"
#include "game/run/player.h"

#include <algorithm>
#include <cmath>

// Fades the ghost thumbs in and out and retires them once both knives slice together. Start
// decides from the level and the stored marker whether the lesson is wanted; Update clears that
// wish, moves fade_, and then sets the scale and alpha of the active ghosts. With the wish gone
// and fade_ at 0, Update returns at once.
void HoldHint::Start() {
  wanted_ = GameData::Level() == 1 && !engine().prefs().HasKey(kDoneKey);
  Show(false);
  fade_ = 0.0f;
}

// A ghost stays active while fade_ is above 0 even when `on` is false, or the fade-out would never
// be seen.
void HoldHint::Show(bool on) {
  showing_ = on;
  for (engine::GameObject* g : ghosts)
    if (g && g->activeSelf() != (on || fade_ > 0.0f)) g->SetActive(on || fade_ > 0.0f);
}

void HoldHint::Update() {
  if (!wanted_ && fade_ <= 0.0f) return;
  const bool running = SpeedHelper::Speed() > 0 && menu && !menu->activeInHierarchy();
  if (wanted_ && running && knives[0] && knives[1] && knives[0]->IsSlicing() && knives[1]->IsSlicing()) {
    wanted_ = false;                       // learnt: never again on this install
    engine().prefs().SetInt(kDoneKey, 1);  // saved with the rest, at exit or in the background
  }
  // A fadeSeconds of 0 makes the change in one frame instead of dividing by zero.
  const float step = fadeSeconds > 0 ? time().unscaledDeltaTime / fadeSeconds : 1.0f;
  const bool on = wanted_ && running;
  fade_ = on ? std::min(1.0f, fade_ + step) : std::max(0.0f, fade_ - step);
  // Comes after fade_ has moved, so the frame that reaches 0 also switches the ghosts off.
  Show(on);
  // The thumb presses in and lifts: a slow pulse in scale.
  const float press = 0.5f + 0.5f * static_cast<float>(std::sin(6.283185307179586 * pulseHz * time().time));
  for (size_t i = 0; i < ghosts.size(); ++i) {
    engine::GameObject* g = ghosts[i];
    if (!g || !g->activeSelf()) continue;
    g->localScale(glm::vec3(1.0f - 0.08f * press));
    if (auto* group = g->GetComponent<engine::CanvasGroup>()) {
      const bool held = knives[i] && knives[i]->IsSlicing();
      group->alpha(fade_ * (held ? heldAlpha : 1.0f));
    }
  }
}
