// What the run shows beside the score: the rage glow on the screen's edges, the ghost thumbs of the first
// level, and the first metal block's "LIFT!" warning. None of them takes a touch.
#pragma once

namespace engine {
class GameObject;
class Scene;
}  // namespace engine
class Player;
class Pool;

struct RunHintTargets {
  Player* mainKnife = nullptr;
  Player* secondKnife = nullptr;
  Pool* mainPool = nullptr;
  Pool* secondPool = nullptr;
  engine::GameObject* runner = nullptr;  // the rig the knives ride on
};

// The glow runs up both sides of the heads-up canvas `hud`; built before the rest of the HUD, it stays under
// it.
void BuildRageGlow(engine::Scene& s, engine::GameObject& hud);
// The ghost thumbs and "LIFT!" tags, in the HUD's safe area.
void BuildRunHints(engine::Scene& s, engine::GameObject& hudSafe, const RunHintTargets& t);
// Once the screens are built: the hints wait for the menu to go before they show.
void ConnectRunHints(engine::Scene& s, const engine::GameObject& menu);
