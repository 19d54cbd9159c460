// The frames of waiting routines: size classes of 64 bytes, each with a free list, per thread.
#include "engine/scene/routine.h"

#include <array>
#include <new>

namespace engine::detail {

namespace {

constexpr std::size_t kGrain = 64;          // bytes per size class
constexpr std::size_t kClasses = 64;        // frames up to 4 KiB are kept; larger ones go to the heap
constexpr std::size_t kKeptPerClass = 256;  // at most this many spare frames per class

struct FreeFrame {
  FreeFrame* next;
};

thread_local bool tPoolGone = false;  // the thread is ending: frames freed later go to the heap

struct FramePool {
  std::array<FreeFrame*, kClasses> heads{};
  std::array<std::size_t, kClasses> counts{};
  ~FramePool() {
    tPoolGone = true;
    for (FreeFrame* head : heads) {
      while (head) ::operator delete(std::exchange(head, head->next));
    }
  }
};

FramePool& Pool() {
  thread_local FramePool pool;
  return pool;
}

std::size_t ClassOf(std::size_t size) {
  return (size + kGrain - 1) / kGrain - 1;
}

}  // namespace

void* AllocateRoutineFrame(std::size_t size) {
  const std::size_t c = ClassOf(size);
  if (c >= kClasses || tPoolGone) return ::operator new((c + 1) * kGrain);
  FramePool& pool = Pool();
  if (FreeFrame* frame = pool.heads[c]) {
    pool.heads[c] = frame->next;
    --pool.counts[c];
    return frame;
  }
  return ::operator new((c + 1) * kGrain);
}

void FreeRoutineFrame(void* frame, std::size_t size) noexcept {
  if (!frame) return;
  const std::size_t c = ClassOf(size);
  if (c >= kClasses || tPoolGone) {
    ::operator delete(frame);
    return;
  }
  FramePool& pool = Pool();
  if (pool.counts[c] >= kKeptPerClass) {
    ::operator delete(frame);
    return;
  }
  pool.heads[c] = new (frame) FreeFrame{pool.heads[c]};
  ++pool.counts[c];
}

}  // namespace engine::detail
