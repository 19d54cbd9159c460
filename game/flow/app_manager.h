// The boot screen's controller: starts the remote tuning fetch, fills the progress bar while it waits (at
// least 2 s, at most 5 s), then starts the remote services and loads the play scene, once.
#pragma once

#include "engine/scene/component.h"

namespace engine {
class Image;
}
namespace BrenvoLibs {
class ConfigLoader;
class ServiceBootstrap;
}  // namespace BrenvoLibs

class AppManager : public engine::ComponentOf<AppManager> {
 public:
  static constexpr int kTargetFrameRate = 60;

  engine::Image* loadingProgess = nullptr;  // scene setting: the bar, fill 0..1
  const float minLoadTime = 2.0f;           // seconds the screen stays up at least

  float Timeout() const { return timeout; }
  bool Started() const { return started; }

  void Inject(engine::Container& c) override;
  void Start() override;
  void FixedUpdate() override;

 private:
  void InitGame();

  BrenvoLibs::ConfigLoader* configLoader = nullptr;
  BrenvoLibs::ServiceBootstrap* serviceBootstrap = nullptr;
  float timeout = 0;
  bool isLoaded = false;
  bool started = false;  // the game is started once, even if a later tick gets here again
};
