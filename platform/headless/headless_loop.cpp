// Headless main loop.
#include "platform/headless/headless_loop.h"

#include "engine/engine.h"

namespace platform {

int64_t HeadlessLoop::Run(engine::Engine& engine, const std::function<bool()>& keepGoing) {
  int64_t frames = 0;
  double sim = 0;
  for (;;) {
    // Tested before the tick, so a limit of 0 runs no frame at all.
    if (options_.maxFrames >= 0 && frames >= options_.maxFrames) break;
    // The slack keeps a sum that rounding left just under the limit from costing one more frame.
    if (options_.maxSimSeconds >= 0 && sim >= options_.maxSimSeconds - 1e-9) break;
    engine.Tick(options_.frameSeconds);
    ++frames;
    sim += options_.frameSeconds;
    if (keepGoing && !keepGoing()) break;
  }
  return frames;
}

}  // namespace platform
