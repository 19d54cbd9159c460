# What the benchmark programs need beyond the bench loop.
if(TWINCHOP_BENCH AND TARGET bench_compare)
  target_link_libraries(bench_compare PRIVATE ${GLESV2_LIBRARY} ${SDL2_LIBRARIES})
  target_include_directories(bench_compare SYSTEM PRIVATE ${SDL2_INCLUDE_DIRS})
endif()
