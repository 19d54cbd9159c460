// Builds the pause button ("pause", top left of the safe area while a run is on) and the pause panel with
// its RESUME button ("resume") under a screens canvas.
#pragma once

class ControlRegistry;
class PauseMenu;
namespace engine {
class GameObject;
class Scene;
}  // namespace engine

// `menu` and `knifeControls` tell the pause menu when a run is on (see PauseMenu).
PauseMenu& BuildPauseScreen(engine::Scene& s, engine::GameObject& canvas, ControlRegistry& controls,
                            engine::GameObject& menu, engine::GameObject& knifeControls);
