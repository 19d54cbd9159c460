# The UI font, embedded in the program at build time: DejaVu Sans Bold from Debian's fonts-dejavu-core
# becomes a generated source (gles::kEmbeddedFont, gles::kEmbeddedFontSize) of platform_sdl, and
# TWINCHOP_EMBEDDED_FONT tells the font atlas it is there (without it the game runs without text); then
# tools/font_bake bakes the atlas (see the end of this file).
#   In the build: include(platform/gles/font_embed.cmake) after platform_sdl is defined.
#   As a script:  cmake -DINPUT=font.ttf -DOUTPUT=out.cpp -P font_embed.cmake
if(CMAKE_SCRIPT_MODE_FILE)
  file(READ "${INPUT}" hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  # Two whole-string passes (a loop over substrings is quadratic): bytes, then a line per 16 of them.
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," body "${hex}")
  string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" body
                       "${body}")  # CMake's regular expressions have no {16}
  file(WRITE "${OUTPUT}.tmp"
       "// Generated at build time from ${INPUT}; do not edit.\n#include <cstddef>\n\nnamespace gles {\n"
       "extern const unsigned char kEmbeddedFont[] = {\n${body}};\n"
       "extern const std::size_t kEmbeddedFontSize = ${size};\n}  // namespace gles\n")
  file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
  return()
endif()

find_file(TWINCHOP_UI_FONT DejaVuSans-Bold.ttf PATHS /usr/share/fonts/truetype/dejavu NO_DEFAULT_PATH REQUIRED)
set(TWINCHOP_FONT_SOURCE ${CMAKE_BINARY_DIR}/generated/embedded_font.cpp)
add_custom_command(
  OUTPUT ${TWINCHOP_FONT_SOURCE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND ${CMAKE_COMMAND} -DINPUT=${TWINCHOP_UI_FONT} -DOUTPUT=${TWINCHOP_FONT_SOURCE} -P ${CMAKE_CURRENT_LIST_FILE}
  DEPENDS ${TWINCHOP_UI_FONT} ${CMAKE_CURRENT_LIST_FILE}
  COMMENT "Embedding the UI font"
  VERBATIM)
target_sources(platform_sdl PRIVATE ${TWINCHOP_FONT_SOURCE})
target_compile_definitions(platform_sdl PRIVATE TWINCHOP_EMBEDDED_FONT=1)

# The atlas's ASCII bake, made at build time by a host program built from the same font_atlas.cpp and
# written as a generated source (TWINCHOP_BAKED_FONT): the desktop start copies it instead of baking.
# The web build bakes at start (its compiler's output cannot run here during the build).
add_executable(font_bake ${CMAKE_SOURCE_DIR}/tools/font_bake/font_bake.cpp ${CMAKE_SOURCE_DIR}/platform/gles/font_atlas.cpp
                         ${TWINCHOP_FONT_SOURCE})
twinchop_target(font_bake)
target_include_directories(font_bake SYSTEM PRIVATE ${STB_INCLUDE_DIR})
target_link_libraries(font_bake PRIVATE ${GLESV2_LIBRARY})
target_compile_definitions(font_bake PRIVATE TWINCHOP_EMBEDDED_FONT=1)
set(TWINCHOP_BAKED_FONT_SOURCE ${CMAKE_BINARY_DIR}/generated/baked_font.cpp)
add_custom_command(
  OUTPUT ${TWINCHOP_BAKED_FONT_SOURCE}
  COMMAND font_bake ${TWINCHOP_BAKED_FONT_SOURCE}
  DEPENDS font_bake
  COMMENT "Baking the UI font's atlas"
  VERBATIM)
target_sources(platform_sdl PRIVATE ${TWINCHOP_BAKED_FONT_SOURCE})
target_compile_definitions(platform_sdl PRIVATE TWINCHOP_BAKED_FONT=1)
