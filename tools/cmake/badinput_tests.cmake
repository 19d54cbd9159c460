# The bad-input suite: the real program and the readers fed damaged options, files, stored values and
# tuning documents (tests/badinput).
if(TWINCHOP_TESTS AND TARGET game)
  twinchop_test_suite(badinput_tests tests/badinput app game platform_headless)
  if(TARGET badinput_tests)
    target_include_directories(badinput_tests SYSTEM PRIVATE ${HTTPLIB_INCLUDE_DIR})
    target_compile_definitions(badinput_tests PRIVATE TWINCHOP_BINARY="$<TARGET_FILE:twinchop>")
    add_dependencies(badinput_tests twinchop)
  endif()
endif()
