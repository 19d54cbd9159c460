# Replays and soaks: replay_diff (first difference of two state logs) and soak_check (whether a long
# session's per-attempt figures stay flat).
if(TARGET app)
  foreach(tool replay_diff soak_check)
    if(EXISTS ${CMAKE_SOURCE_DIR}/tools/${tool}/${tool}.cpp)
      add_executable(${tool} ${CMAKE_SOURCE_DIR}/tools/${tool}/${tool}.cpp)
      twinchop_target(${tool})
      target_link_libraries(${tool} PRIVATE app nlohmann_json::nlohmann_json)
    endif()
  endforeach()
  if(TARGET scenario_tests AND TARGET replay_diff AND TARGET soak_check)
    target_compile_definitions(scenario_tests PRIVATE TWINCHOP_REPLAY_DIFF="$<TARGET_FILE:replay_diff>"
                                                      TWINCHOP_SOAK_CHECK="$<TARGET_FILE:soak_check>")
    add_dependencies(scenario_tests replay_diff soak_check)
  endif()
endif()
