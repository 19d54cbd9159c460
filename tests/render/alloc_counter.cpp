// Counts the heap allocations of this test program, for the check that drawing a frame makes none.
#include "bench/common/alloc_counter.h"

namespace render_test {
long long Allocations() {
  return bench::Allocations();
}
}  // namespace render_test
