# The build lines of the window and renderer work, for CMakeLists.txt after the test suites are defined:
# the embedded UI font in platform_sdl (once), and the render_tests suite (Xvfb + Mesa, started by the
# tests themselves).
if(TARGET platform_sdl)
  if(NOT TWINCHOP_FONT_SOURCE)
    include(${CMAKE_SOURCE_DIR}/platform/gles/font_embed.cmake)
  endif()
  if(TWINCHOP_TESTS AND NOT TARGET render_tests)
    twinchop_test_suite(render_tests tests/render app platform_sdl)
    if(TARGET render_tests)
      target_compile_definitions(render_tests PRIVATE TWINCHOP_BINARY="$<TARGET_FILE:twinchop>"
                                                      TWINCHOP_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots"
                                                      TWINCHOP_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
      add_dependencies(render_tests twinchop)
    endif()
  endif()
endif()
