// Clips its subtree to its own rectangle: the renderer draws nothing outside it and pointers outside it
// reach nothing below it (the viewport of a scroll view).
#pragma once

#include "engine/scene/component.h"

namespace engine {

class RectMask : public ComponentOf<RectMask> {};

}  // namespace engine
