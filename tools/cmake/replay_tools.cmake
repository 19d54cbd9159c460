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
endif()
