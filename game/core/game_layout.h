// The run's layout that several folders share: the lanes' width, the rig and its camera, the knives' volumes,
// the track's segments and the chop's timing (scene units, seconds). The level's own values (lane anchors,
// pools, lane triggers, fog) are in game/level/level_layout.h. The run goes along +z; x is sideways (+x is
// the right lane as the player sees it), y is up.
#pragma once

#include <glm/vec3.hpp>

#include <string_view>

struct GameLayout {
  GameLayout() = delete;

  // Lanes: the main knife runs on the right lane, the second knife on the left one.
  static constexpr float kLaneX = 0.6f;          // |x| of each lane's centre
  static constexpr float kLaneHalfWidth = 0.5f;  // an object within this of a lane's x is on it

  // The rig (one kinematic body) carries the camera, both knives and both lane triggers.
  static constexpr std::string_view kRigName = "Rig";
  static constexpr std::string_view kMainKnifeName = "MainKnife";
  static constexpr std::string_view kSecondKnifeName = "SecondKnife";
  static constexpr glm::vec3 kCameraOffset{0.0f, 3.4f, -3.6f};  // from the rig, looking ahead and down
  static constexpr float kCameraPitchDegrees = 28.0f;
  static constexpr float kCameraFovDegrees = 60.0f;

  // The blade's volume, opened for 0.1 s at each stroke: deep enough along z that a knife at top speed
  // (8 units/s, a stroke every ~0.2 s) leaves no gap between two strokes' reach.
  static constexpr glm::vec3 kBladeSize{0.7f, 0.9f, 0.7f};
  static constexpr glm::vec3 kBladeCenter{0.0f, 0.45f, 0.25f};
  // The knife's reach for the finish line, always open: the blade's depth, above the fruit and the
  // obstacles (they stand below 0.6), inside the finish line's height (0 to 1.5).
  static constexpr glm::vec3 kFinishReachSize{0.7f, 0.4f, 0.7f};
  static constexpr glm::vec3 kFinishReachCenter{0.0f, 1.2f, 0.25f};
  static constexpr float BladeFrontZ() { return kBladeCenter.z + kBladeSize.z * 0.5f; }  // ahead of the rig

  // Track: two rows (one per lane) of two leapfrogging segments.
  static constexpr float kSegmentLength = 20.0f;
  static constexpr glm::vec3 kSegmentSize{1.15f, 0.2f, 20.0f};

  // The chop (the knife's animation).
  static constexpr float kChopClipSeconds = 0.3f;  // one stroke at "Slicing Speed" 1
  static constexpr float kChopStrokeAt = 0.45f;    // normalised time of the blade's lowest point
};
