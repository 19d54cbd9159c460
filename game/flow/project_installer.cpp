// Composition root.
#include "game/flow/project_installer.h"

#include "engine/core/assert.h"
#include "engine/engine.h"
#include "game/audio/sound_manager.h"
#include "game/core/run_log.h"
#include "game/core/signals.h"
#include "game/services/ads_manager.h"
#include "game/services/analytics_helper.h"
#include "game/services/config_loader.h"
#include "game/services/service_bootstrap.h"
#include "sdk/analytics/analytics.h"
#include "sdk/remote_config/remote_config.h"

void ProjectInstaller::InstallBindings(engine::Engine& engine) {
  ENGINE_ASSERT(soundManagerTemplate && modulesTemplate,
                "ProjectInstaller: set both templates before installing");
  engine::Container& c = engine.container();
  // 1. The bus is the engine's; 2. the signals, in this order and no others.
  DeclareGameSignals(engine.signals());
  // 3. The analytics logger, made the first time something needs it.
  c.BindLazy<BrenvoLibs::AnalyticsHelper>([&engine] {
    engine::Container& p = engine.container();
    return std::make_unique<BrenvoLibs::AnalyticsHelper>(*p.Resolve<sdk::analytics::Analytics>(),
                                                         p.TryResolve<RunLog>());
  });
  // 4. One copy of the modules template, made now: the service bootstrap and the ads facade on it.
  engine::GameObject& modules =
      engine.Instantiate(*modulesTemplate, &engine.projectScene().CreateObject("Modules"));
  c.BindInstance<BrenvoLibs::ServiceBootstrap>(
      modules.GetComponentInChildren<BrenvoLibs::ServiceBootstrap>());
  c.BindInstance<Brenvo::AdsManager>(modules.GetComponentInChildren<Brenvo::AdsManager>());
  // 5. One copy of the sound player's template, made now.
  engine::GameObject& sound =
      engine.Instantiate(*soundManagerTemplate, &engine.projectScene().CreateObject("Sound"));
  c.BindInstance<SoundManager>(sound.GetComponentInChildren<SoundManager>());
  // 6. The configuration loader, made on first need.
  c.BindLazy<BrenvoLibs::ConfigLoader>([&engine] {
    return std::make_unique<BrenvoLibs::ConfigLoader>(
        *engine.container().Resolve<sdk::remote_config::RemoteConfig>());
  });
}
