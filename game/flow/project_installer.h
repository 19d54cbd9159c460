// The composition root: runs once for the whole program, before the first scene's objects receive their
// collaborators. It declares the signals and registers the shared services with the project container:
// the analytics logger and the configuration loader made on first need, the service bootstrap and the
// ads facade on one copy of `modulesTemplate` and the sound player on one copy of `soundManagerTemplate`,
// both copies made at once and never destroyed. The SDKs under the services (remote tuning, analytics,
// ads) must already be bound in the project container.
#pragma once

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

class ProjectInstaller {
 public:
  engine::GameObject* soundManagerTemplate = nullptr;  // dormant template carrying SoundManager
  engine::GameObject* modulesTemplate = nullptr;  // dormant template carrying ServiceBootstrap, AdsManager

  void InstallBindings(engine::Engine& engine);
};
