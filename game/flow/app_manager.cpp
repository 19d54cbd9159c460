// Boot screen.
#include "game/flow/app_manager.h"

#include "engine/engine.h"
#include "engine/ui/image.h"
#include "game/core/const.h"
#include "game/services/config_loader.h"
#include "game/services/service_bootstrap.h"

void AppManager::Inject(engine::Container& c) {
  configLoader = c.Resolve<BrenvoLibs::ConfigLoader>();
  serviceBootstrap = c.Resolve<BrenvoLibs::ServiceBootstrap>();
}

void AppManager::Start() {
  engine().targetFrameRate = kTargetFrameRate;
  if (loadingProgess) loadingProgess->fillAmount(0);
  timeout = Const::NetworkTimeout;
  // The IsIdle test leaves a fetch that is already under way or finished alone.
  if (configLoader && configLoader->IsIdle()) configLoader->LoadRemoteConfig(nullptr);
}

void AppManager::FixedUpdate() {
  if (started) return;
  const float t = time().DeltaTime();
  timeout -= t;
  if (timeout <= 0) {
    if (loadingProgess) loadingProgess->fillAmount(1);
    InitGame();
    return;
  }
  if (loadingProgess) loadingProgess->fillAmount((Const::NetworkTimeout - timeout) / Const::NetworkTimeout);
  if (!isLoaded && configLoader && configLoader->IsLoaded()) {
    isLoaded = true;
    float elapsed = Const::NetworkTimeout - timeout;
    // Replaces the remaining wait. Loaded after 0.5 s, 1.5 s remain, so the screen stays 2 s in
    // all; loaded after 3 s, about five more ticks remain. Without isLoaded each tick would set
    // the wait again and push the end back.
    timeout = elapsed < minLoadTime ? minLoadTime - elapsed : 5 * t;
  }
}

void AppManager::InitGame() {
  // Set first: it makes later ticks return at the top of FixedUpdate, so the scene is requested
  // once.
  started = true;
  if (serviceBootstrap) serviceBootstrap->Init(nullptr);
  engine().LoadScene(Const::SceneGame);
}
