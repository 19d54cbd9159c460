// The start of the analytics service.
#include "game/services/service_bootstrap.h"

#include "engine/core/log.h"
#include "engine/di/container.h"
#include "game/services/analytics_helper.h"
#include "sdk/analytics/analytics.h"

#include <string>

namespace BrenvoLibs {

// Takes the logger and the analytics service from the container, then has the service check its
// dependencies and opens the logger's gate once they are available. Inject must run before Init:
// with no service bound, Init logs an error and returns without calling the handler. The check's
// answer is handled on the main thread.
void ServiceBootstrap::Inject(engine::Container& container) {
  analyticsHelper = container.Resolve<AnalyticsHelper>();
  analytics_ = container.Resolve<sdk::analytics::Analytics>();
}

void ServiceBootstrap::Init(std::function<void()> completionHandler) {
  if (!analytics_) {
    engine::Log::Get().Error(
        "ServiceBootstrap: no analytics service is bound; the analytics gate stays closed");
    return;
  }
  using sdk::analytics::DependencyStatus;
  analytics_->CheckAndFixDependencies().ContinueOnMainThread(
      [this, alive = life_.Watch(),
       completionHandler = std::move(completionHandler)](const sdk::Task<DependencyStatus>& task) {
        // The answer can come after this component is destroyed, so the watch is tested before any
        // member is touched; the handler is then dropped too.
        if (alive.expired()) return;
        // Result() is read only after a successful end; a fault or a cancel is named from the
        // task's state instead.
        const bool answered = task.IsCompletedSuccessfully();
        if (answered && task.Result() == DependencyStatus::Available) {
          if (analyticsHelper) analyticsHelper->IsFireDependencyChecked = true;
        } else {
          const std::string status = answered
                                         ? std::string(sdk::analytics::DependencyStatusName(task.Result()))
                                     : task.IsFaulted() ? "faulted (" + task.Error() + ")"
                                                        : std::string("canceled");
          engine::Log::Get().Error("Could not resolve all analytics dependencies: " + status);
        }
        if (completionHandler) completionHandler();
      });
}

}  // namespace BrenvoLibs
