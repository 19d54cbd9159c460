// Heap allocations made so far by this test program, on every thread (alloc_counter.cpp).
#pragma once

namespace alloc_test {
long long Allocations();
}  // namespace alloc_test
