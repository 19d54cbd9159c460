// Counts the heap allocations of this test program (it replaces operator new, once for the program).
#include "bench/common/alloc_counter.h"

#include "tests/alloc/alloc_count.h"

namespace alloc_test {
long long Allocations() {
  return bench::Allocations();
}
}  // namespace alloc_test
