// The player of a --script: its steps at their times, through the same input a player's fingers and keys
// use, and taps on the scene's named controls. Also the script's loading for it.
#pragma once

#include "app/script.h"
#include "engine/scene/component.h"
#include "engine/scene/object_ref.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class Scene;
}

namespace app {

// Reads the script at `path` (format in app/script.h); every tap must name a known control. With
// `offset` > 0 only the timed steps from then on are kept, on the clock of a process that starts there.
// False with a one-line `error`.
bool PrepareScript(const std::string& path, double offset, Script* out, std::string* error);

// On the project scene, so that it plays across scenes; `script` must outlive it.
class ScriptPlayer : public engine::ComponentOf<ScriptPlayer> {
 public:
  static constexpr int64_t kScriptDevice = 78;  // the pointer device its fingers are on
  const Script* script = nullptr;

  void Update() override;

 private:
  // A new play scene is a new attempt: the rounds that take it are due from this frame on.
  void StartRounds(double now);
  void Play(const ScriptStep& s);
  void Tap(const ScriptStep& s);

  size_t next_ = 0;
  std::vector<ScriptStep> due_;  // steps of the rounds begun, by time
  size_t nextDue_ = 0;
  const engine::Scene* scene_ = nullptr;
  engine::ObjectRef sceneMark_;
  int64_t attempt_ = 0;
};

}  // namespace app
