# What the benchmark programs need beyond the bench loop, and the suite that counts heap allocations per
# frame (it replaces operator new, so the sanitizer build, which brings its own, leaves it out).
if(TWINCHOP_BENCH AND TARGET bench_compare)
  target_link_libraries(bench_compare PRIVATE ${GLESV2_LIBRARY} ${SDL2_LIBRARIES})
  target_include_directories(bench_compare SYSTEM PRIVATE ${SDL2_INCLUDE_DIRS})
endif()
if(TWINCHOP_TESTS AND TARGET app AND NOT TWINCHOP_SANITIZE)
  twinchop_test_suite(alloc_tests tests/alloc app)
endif()
