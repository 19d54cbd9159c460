# The fuzz targets (fuzz/*.cpp, libFuzzer): only with clang and -DTWINCHOP_FUZZ=ON, in a build folder of
# their own (tools/dev/fuzz.sh makes build-fuzz). Each target compiles just the reader it drives and
# what that reader needs, with coverage for the fuzzer and address + undefined behaviour checks.
option(TWINCHOP_FUZZ "Build the fuzz targets (needs clang and libFuzzer)" OFF)
if(TWINCHOP_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TWINCHOP_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  set(TWINCHOP_FUZZ_FLAGS -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
      -fno-omit-frame-pointer -g -O1)

  # The log and the preference store with its file operations (all of engine/prefs), which every reader
  # below leans on.
  file(GLOB FUZZ_PREFS_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/engine/prefs/*.cpp)
  add_library(fuzz_support STATIC engine/core/log.cpp ${FUZZ_PREFS_SOURCES})
  target_compile_options(fuzz_support PRIVATE ${TWINCHOP_WARNINGS} ${TWINCHOP_FUZZ_FLAGS})
  target_include_directories(fuzz_support PUBLIC ${CMAKE_SOURCE_DIR})
  target_include_directories(fuzz_support SYSTEM PUBLIC ${GLM_INCLUDE_DIR})
  target_compile_definitions(fuzz_support PUBLIC GLM_FORCE_XYZW_ONLY GLM_ENABLE_EXPERIMENTAL)
  target_link_libraries(fuzz_support PUBLIC nlohmann_json::nlohmann_json Threads::Threads)

  function(twinchop_fuzz_target name)  # name, the sources of the reader
    add_executable(fuzz_${name} fuzz/${name}.cpp ${ARGN})
    target_compile_options(fuzz_${name} PRIVATE ${TWINCHOP_WARNINGS} ${TWINCHOP_FUZZ_FLAGS})
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(fuzz_${name} PRIVATE fuzz_support)
    add_dependencies(fuzz_targets fuzz_${name})
  endfunction()

  add_custom_target(fuzz_targets)  # all of them, built in one go
  twinchop_fuzz_target(prefs_reader)
  twinchop_fuzz_target(tuning_reader sdk/remote_config/tuning_document.cpp sdk/remote_config/config_value.cpp)
  twinchop_fuzz_target(script_reader app/script.cpp)
  twinchop_fuzz_target(catalogue_reader game/level/catalogue_loader.cpp game/level/food_items.cpp
                       game/level/knife_items.cpp game/level/skin.cpp game/level/sliceable_data.cpp
                       engine/render/gradient.cpp)
endif()
