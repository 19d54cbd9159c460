// The services template: one dormant object (in the engine's assets) carrying the ad service, the
// ads facade with the build's ad unit identifiers and the service bootstrap. The composition root
// copies it once at start-up; the copy's components then receive their collaborators from the
// project container: the ads SDK, the main-thread queue, the analytics service and AnalyticsHelper
// must be bound before the copy is made.
#pragma once

#include "sdk/settings/game_settings.h"

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

namespace Brenvo {

engine::GameObject& BuildServicesTemplate(engine::Engine& engine,
                                          const sdk::settings::GameSettings& settings);

}  // namespace Brenvo
