// The knives' animation: the controller every knife shares, with its clips. The chop moves the knife
// model ("Model" under the knife) and opens the blade at each stroke through the "ActivateKnife" event.
#pragma once

#include "engine/animation/animator_controller.h"

#include <memory>

namespace KnifeAnimation {

inline constexpr const char* kModelPath = "Model";  // the placed knife skin, under the knife object

// States: Idle (default), Slice (the chop, at "Slicing Speed"), Hit, Broken, Revive, Finish.
std::shared_ptr<const engine::AnimatorController> Controller();

}  // namespace KnifeAnimation
