// Named controls of the scene ("start", "revive", "shop_knife_open", ...), so that scripts and the
// autoplayer can tap a control the way a finger would: the control must be active and interactable, and a
// tap runs its press listeners (engine::Button::Press, engine::Toggle flipped). Screens register their
// controls when they build them; the registry is scene-scoped (bound in the scene's container).
#pragma once

#include "engine/scene/object_ref.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Selectable;
}

class ControlRegistry {
 public:
  // Names are unique; registering a name again replaces it.
  void Register(std::string name, engine::Selectable& control);

  enum class TapResult { Done, Unknown, Hidden, NotInteractable };
  // Taps the control: a Button is pressed, a Toggle is flipped.
  TapResult Tap(std::string_view name);
  engine::Selectable* Find(std::string_view name) const;  // null when unknown or destroyed
  std::vector<std::string> Names() const;

  // Every control name any screen of the game registers, for checking scripts before a run.
  static const std::vector<std::string_view>& KnownNames();

 private:
  struct Entry {
    std::string name;
    engine::Ref<engine::Selectable> control;
  };
  std::vector<Entry> entries_;
};
