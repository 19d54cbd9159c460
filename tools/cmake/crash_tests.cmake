# The crash-safety suite: drives the real twinchop, kills it at random moments and checks the stored
# progress after each kill. Its kill loop is not a ctest case (it needs the Release binary and its own time
# budget): ./dev test runs the short form (tools/dev/test.d/30-crash.sh), ./dev soak the long one
# (tools/dev/soak.d/crash.sh). The quick scripted-session checks are a ctest case.
if(TWINCHOP_TESTS AND TARGET twinchop)
  file(GLOB_RECURSE CRASH_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/crash/*.cpp)
  if(CRASH_TEST_SOURCES)
    add_executable(crash_tests ${CRASH_TEST_SOURCES})
    twinchop_target(crash_tests)
    target_link_libraries(crash_tests PRIVATE engine GTest::gtest GTest::gtest_main nlohmann_json::nlohmann_json)
    target_compile_definitions(crash_tests PRIVATE TWINCHOP_BINARY="$<TARGET_FILE:twinchop>")
    add_dependencies(crash_tests twinchop)
    add_test(NAME crash_tests.SavedSession COMMAND crash_tests --gtest_filter=SavedSession.*)
    set_tests_properties(crash_tests.SavedSession PROPERTIES TIMEOUT 300)
  endif()
endif()
