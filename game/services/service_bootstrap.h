// Starts the analytics service: asks it to check its dependencies and, when they are available,
// opens the analytics logger's gate for the rest of the launch. A component, so that it can sit on
// the services template copy next to the ads facade; the boot screen calls Init once.
#pragma once

#include "engine/scene/component.h"
#include "game/services/life_token.h"

#include <functional>

namespace sdk::analytics {
class Analytics;
}

namespace BrenvoLibs {

class AnalyticsHelper;

class ServiceBootstrap : public engine::ComponentOf<ServiceBootstrap> {
 public:
  AnalyticsHelper* analyticsHelper = nullptr;  // by injection

  // Resolves the logger (made on first need) and the analytics service.
  void Inject(engine::Container& container) override;

  // Starts the dependency check; when it answers, on the main thread: the gate opens if the
  // dependencies are available (else one error line naming the status), then `completionHandler`.
  void Init(std::function<void()> completionHandler = {});

 private:
  sdk::analytics::Analytics* analytics_ = nullptr;
  LifeToken life_;
};

}  // namespace BrenvoLibs
