// The Game scene's editor values for the level: lane anchors, the live bound, pool sizes and the sizes
// of the level templates. The run's builders (game/scenes) read them from here; change them here only.
//
// Why these numbers:
// - A lane has at most kNObjectsLive + 1 objects out. Fruit take 1.0 to 2.2 units each, so 25 objects
//   reach at least ~23 units ahead of the knife (the trigger sits 1.5 behind it), past the fog's end
//   (engine::RenderSettings, 20 units here). The generator lays one object per lane per frame, so at
//   the top speed (8 units/s, about 0.13 units a frame at 60 fps) a lane is refilled every frame.
// - No more than kNObjectsLive + 1 copies of one kind can be out on a lane at once, so pools of that
//   many copies per unlocked fruit never grow after Init, whatever the draws; an obstacle is always
//   followed by a fruit, so at most half of them (rounded up) are obstacles of one kind.
// - Create both pools' objects (at the top of the scene) before the generator's object: the generator
//   makes the start copies when it wakes, and copies made under an already active pool wake at once
//   (their bodies and volumes join the physics world at load), not at their first use in the run.
#pragma once

#include <glm/vec3.hpp>

#include <cstdint>

namespace LevelLayout {

// Lanes: the main (right) knife's lane at +x, the second (left) knife's at -x; track surface at y = 0.
inline constexpr glm::vec3 kMainLaneAnchor{0.6f, 0.0f, 2.0f};
inline constexpr glm::vec3 kSecondLaneAnchor{-0.6f, 0.0f, 2.0f};

inline constexpr int32_t kNObjectsLive = 24;
inline constexpr int32_t kPoolSize = kNObjectsLive + 1;                // copies per unlocked fruit, per lane
inline constexpr int32_t kPoolSizeObstacle = (kNObjectsLive + 2) / 2;  // wooden+metal pairs, per lane

// Templates (sizes in scene units, local, before the placed scale). The obstacles are placed with the
// local scale (0.45, 0.8, 1): wood then spans 0.54 x 0.40 x 0.25, metal 0.54 x 0.48 x 0.30, standing
// on the track. A knife's blade volume at the bottom of its stroke must reach below y = 0.3 on its
// lane to meet them and every fruit.
inline constexpr glm::vec3 kDeskSize{1.2f, 0.5f, 0.25f};
inline constexpr glm::vec3 kMetalSize{1.2f, 0.6f, 0.3f};
// The finish line is laid at y = 0.75 and x = 0: this box covers both lanes from the track up to 1.5.
inline constexpr glm::vec3 kFinishSize{4.0f, 1.5f, 0.4f};

// Suggested lane triggers, carried by the run rig: centred on the lane's x, kLaneTriggerBehind behind
// the knife; tall enough for pieces flying up at 5 units/s (they rise about 1.3), and narrow enough
// to meet nothing of the other lane (fruit reach at most 0.46 sideways from their lane's x).
inline constexpr glm::vec3 kLaneTriggerSize{1.0f, 5.0f, 0.6f};
inline constexpr float kLaneTriggerCentreY = 2.0f;
inline constexpr float kLaneTriggerBehind = 1.5f;

// Fog of the level (the colour comes from the theme).
inline constexpr float kFogStart = 8.0f;
inline constexpr float kFogEnd = 20.0f;

}  // namespace LevelLayout
