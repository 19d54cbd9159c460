// Named controls.
#include "game/core/controls.h"

#include "engine/scene/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/selectable.h"
#include "engine/ui/toggle.h"

// Keeps a list of name and control pairs that screens fill through Register and scripts use
// through Tap, which looks the control up with Find and checks its state before acting.
// Registering a known name points the old entry at the new control, so each name occurs once and
// keeps its place in the order. Entries are not removed when a control is destroyed; Find then
// gives null for them. KnownNames is a fixed list, independent of what is registered.
void ControlRegistry::Register(std::string name, engine::Selectable& control) {
  for (Entry& e : entries_)
    if (e.name == name) {
      e.control = &control;
      return;
    }
  // Reached only when no entry matched, so the name is still intact here and can be moved.
  entries_.push_back({std::move(name), &control});
}

engine::Selectable* ControlRegistry::Find(std::string_view name) const {
  // A linear search; the first match decides, which is enough because Register keeps names unique.
  for (const Entry& e : entries_)
    if (e.name == name) return e.control.get();
  return nullptr;
}

// The checks run from the outside in and the first failure is the answer: a control that is both
// hidden and not interactable reports Hidden. Nothing is pressed unless all of them pass.
ControlRegistry::TapResult ControlRegistry::Tap(std::string_view name) {
  engine::Selectable* c = Find(name);
  // Unknown covers a name that was never registered as well as one whose control has been
  // destroyed.
  if (!c) return TapResult::Unknown;
  if (!c->isActiveAndEnabled()) return TapResult::Hidden;
  if (!c->IsInteractable()) return TapResult::NotInteractable;
  // The registry stores the base type, so the concrete kind is found at run time.
  if (auto* b = dynamic_cast<engine::Button*>(c)) {
    b->Press();
  } else if (auto* t = dynamic_cast<engine::Toggle*>(c)) {
    // Sets the opposite of the present state, so two taps bring a toggle back to where it was.
    t->isOn(!t->isOn());
  }
  // Also reached by a control that is neither Button nor Toggle: it passes the checks, nothing is
  // done to it, and the result is still Done.
  return TapResult::Done;
}

// Copies the names in the order of first registration, including those whose control is gone.
std::vector<std::string> ControlRegistry::Names() const {
  std::vector<std::string> out;
  for (const Entry& e : entries_) out.push_back(e.name);
  return out;
}

// Built once, at the first call, and returned by reference for the rest of the run. It can be
// asked before a scene exists.
const std::vector<std::string_view>& ControlRegistry::KnownNames() {
  // Keep in step with the screens that register them.
  static const std::vector<std::string_view> names = {"start",
                                                      "revive",
                                                      "lose_next",
                                                      "claim_extra",
                                                      "next_level",
                                                      "shop_knife_open",
                                                      "shop_knife_close",
                                                      "shop_fruit_open",
                                                      "shop_fruit_close",
                                                      "unlock",
                                                      "video",
                                                      "random_unlock",
                                                      "settings_open",
                                                      "settings_close",
                                                      "settings_vibration",
                                                      "settings_music",
                                                      "settings_sounds",
                                                      "rate_star_1",
                                                      "rate_star_2",
                                                      "rate_star_3",
                                                      "rate_star_4",
                                                      "rate_star_5",
                                                      "rate",
                                                      "rate_later",
                                                      "dev_reset",
                                                      "dev_add_coins",
                                                      "dev_rate",
                                                      "dev_export_png",
                                                      "pause",
                                                      "resume",
                                                      "shop_cell_1",
                                                      "shop_cell_2",
                                                      "shop_cell_3",
                                                      "shop_cell_4",
                                                      "shop_cell_5",
                                                      "shop_cell_6",
                                                      "shop_cell_7",
                                                      "shop_cell_8",
                                                      "shop_cell_9",
                                                      "shop_cell_10",
                                                      "shop_cell_11",
                                                      "shop_cell_12",
                                                      "reveal_close",
                                                      "ad_close"};
  return names;
}
