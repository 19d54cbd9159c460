// Builds the developer tools: the developer panel's column of small buttons ("dev_reset", "dev_add_coins",
// "dev_rate", "dev_export_png") under a screens canvas, the frame-time overlay on a canvas of its own
// above everything, and the touch test panel (built switched off). Whether a build has them is the
// caller's choice.
#pragma once

class ControlRegistry;
class FPSDisplay;
class Test;
class TestEventTrigger;
namespace engine {
class Camera;
class GameObject;
class Scene;
}  // namespace engine

Test& BuildDeveloperPanel(engine::Scene& s, engine::GameObject& canvas, ControlRegistry& controls,
                          engine::Camera* mainCamera);

// A top canvas without a scaler (its units are screen pixels) holding the overlay's label.
FPSDisplay& BuildFpsOverlay(engine::Scene& s, int sortingOrder = 1000);

// Two halves that each show "Down" and "Up" for their own side; inactive until switched on.
TestEventTrigger& BuildTouchTestPanel(engine::Scene& s, engine::GameObject& canvas);
