# The UI font, embedded in the program at build time: DejaVu Sans Bold from Debian's fonts-dejavu-core
# becomes a generated source (gles::kEmbeddedFont, gles::kEmbeddedFontSize) of platform_sdl, and
# TWINCHOP_EMBEDDED_FONT tells the font atlas it is there (without it the game runs without text).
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
