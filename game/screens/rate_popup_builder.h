// Builds the rate popup under a screens canvas (after the screens it must cover) and registers it with the
// scene's container, where the gameplay screens and the developer panel receive it. Controls:
// "rate_star_1" to "rate_star_5", "rate" and "rate_later".
#pragma once

class ControlRegistry;
class RatePopup;
namespace engine {
class GameObject;
class Scene;
}  // namespace engine

RatePopup& BuildRatePopup(engine::Scene& s, engine::GameObject& canvas, ControlRegistry& controls);
