// Figures that show whether a long session stays flat: the objects alive in the live scenes, the copies
// held by the level's pools, and the process's heap in use and resident memory.
#pragma once

#include <cstdint>

namespace engine {
class Engine;
class Scene;
}  // namespace engine

namespace app {

struct LiveFigures {
  int64_t liveObjects = 0;  // objects of the project scene and the current scene
  int64_t pooled = 0;       // fruit and obstacle copies of both lanes' pools (0 outside the play scene)
};
// `scene`: the play or boot scene to count with the project scene (null: only the project scene).
LiveFigures CountLive(engine::Engine& engine, engine::Scene* scene);

struct MemoryFigures {
  int64_t heapBytes = 0;  // bytes handed out by the allocator and not yet freed
  int64_t rssBytes = 0;   // resident set size; 0 where the system does not tell
};
MemoryFigures MeasureMemory();

}  // namespace app
