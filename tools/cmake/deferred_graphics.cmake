# A stand-in until CMakeLists.txt includes graphics_targets.cmake itself: configure with
#   -DCMAKE_PROJECT_INCLUDE=<source>/tools/cmake/deferred_graphics.cmake
# and the lines run once the top-level CMakeLists.txt has defined every target.
cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY \"${CMAKE_SOURCE_DIR}\" CALL include \"${CMAKE_CURRENT_LIST_DIR}/graphics_targets.cmake\")")
