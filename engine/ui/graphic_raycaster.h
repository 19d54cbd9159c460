// Finds the UI element under a screen point: the topmost enabled, raycast-target Graphic whose rectangle
// holds it, over the engine's enabled canvases (highest sort order first; within a canvas, hierarchy draw
// order, later siblings and children on top). Inactive objects, subtrees under a CanvasGroup that does not
// block raycasts, and points outside a RectMask take nothing. Rotations are not considered.
#pragma once

#include <glm/vec2.hpp>

namespace engine {

class Engine;
class GameObject;

GameObject* RaycastUi(Engine& engine, glm::vec2 screenPoint);

}  // namespace engine
