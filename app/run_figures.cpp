// Live counts from the scenes, memory from the allocator (the sanitizer's when it replaces malloc) and
// from /proc.
#include "app/run_figures.h"

#include <cstdio>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's runtime answers this (its header does not come with every compiler).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#elif defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/engine.h"
#include "game/level/pool.h"
#include "game/level/pool_manager.h"

namespace app {

LiveFigures CountLive(engine::Engine& engine, engine::Scene* scene) {
  LiveFigures f;
  f.liveObjects = static_cast<int64_t>(engine.projectScene().ObjectCount());
  if (!scene) return f;
  f.liveObjects += static_cast<int64_t>(scene->ObjectCount());
  engine::GameObject* level = scene->Find("Level");
  PoolManager* generator = level ? level->GetComponent<PoolManager>() : nullptr;
  if (!generator) return f;
  for (const Pool* pool : {generator->mainPool.get(), generator->secondPool.get()})
    if (pool) f.pooled += static_cast<int64_t>(pool->Copies().size() + pool->ObstacleCopies().size());
  return f;
}

MemoryFigures MeasureMemory() {
  MemoryFigures m;
#if defined(__SANITIZE_ADDRESS__)
  m.heapBytes = static_cast<int64_t>(__sanitizer_get_current_allocated_bytes());
#elif defined(__GLIBC__)
  const struct mallinfo2 info = mallinfo2();
  m.heapBytes = static_cast<int64_t>(info.uordblks + info.hblkhd);  // small chunks in use + mmapped blocks
#endif
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    long long size = 0, resident = 0;
    if (std::fscanf(f, "%lld %lld", &size, &resident) == 2) m.rssBytes = resident * sysconf(_SC_PAGESIZE);
    std::fclose(f);
  }
  return m;
}

}  // namespace app
