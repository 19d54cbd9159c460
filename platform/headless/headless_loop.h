// The main loop without a window: a fixed frame time (1/60 s by default), as fast as the machine goes.
#pragma once

#include <cstdint>
#include <functional>

namespace engine {
class Engine;
}

namespace platform {

struct HeadlessOptions {
  float frameSeconds = 1.0f / 60.0f;
  int64_t maxFrames = -1;     // < 0: no limit
  double maxSimSeconds = -1;  // < 0: no limit
};

class HeadlessLoop {
 public:
  explicit HeadlessLoop(HeadlessOptions options) : options_(options) {}

  // Ticks the engine until a limit is reached or `keepGoing` answers false (checked after each frame).
  // Returns the number of frames run.
  int64_t Run(engine::Engine& engine, const std::function<bool()>& keepGoing = {});

 private:
  HeadlessOptions options_;
};

}  // namespace platform
