// font_bake: run by the build, writes the font atlas's ASCII bake (pixels, glyphs, packing) as a C++ source
// that the desktop program is built with, so that its start copies the atlas instead of baking it.
//   Usage: font_bake OUT.cpp
#include "platform/gles/font_atlas.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: font_bake OUT.cpp\n");
    return 2;
  }
  gles::FontAtlas atlas;
  std::string error;
  if (!atlas.Init(&error)) {
    std::fprintf(stderr, "font_bake: %s\n", error.c_str());
    return 1;
  }
  const gles::FontAtlas::Packing p = atlas.packing();
  const std::string out = argv[1];
  const std::string tmp = out + ".tmp";
  std::FILE* f = std::fopen(tmp.c_str(), "w");
  if (!f) {
    std::fprintf(stderr, "font_bake: cannot write '%s'\n", tmp.c_str());
    return 1;
  }
  std::fprintf(f,
               "// Generated at build time by tools/font_bake; do not edit.\n#include "
               "\"platform/gles/font_atlas.h\"\n\n"
               "namespace gles {\n\nextern const unsigned char kBakedFontPixels[] = {\n");
  const size_t bytes = static_cast<size_t>(atlas.width()) * static_cast<size_t>(p.dirtyBottom);
  for (size_t i = 0; i < bytes; ++i) std::fprintf(f, "%u,%s", atlas.pixels()[i], i % 32 == 31 ? "\n" : "");
  if (bytes == 0) std::fprintf(f, "0");
  std::fprintf(f, "};\n\nextern const FontAtlas::Packing kBakedFontPacking = {%d, %d, %d, %d, %d, %d};\n\n",
               p.height, p.shelfX, p.shelfY, p.shelfH, p.dirtyTop, p.dirtyBottom);
  // Hexadecimal floats: the metrics come back bit for bit.
  std::fprintf(f, "extern const BakedGlyph kBakedFontGlyphs[] = {\n");
  int count = 0;
  for (uint32_t c = 32; c < 127; ++c, ++count) {
    const gles::Glyph& g = atlas.Get(c);
    std::fprintf(f, "    {%u, {%a, %a, %a, %d, %d, %d, %d}},\n", c, static_cast<double>(g.advance),
                 static_cast<double>(g.xOffset), static_cast<double>(g.yOffset), g.x, g.y, g.w, g.h);
  }
  std::fprintf(f, "};\nextern const int kBakedFontGlyphCount = %d;\n\n}  // namespace gles\n", count);
  const bool ok = std::fclose(f) == 0 && std::rename(tmp.c_str(), out.c_str()) == 0;
  if (!ok) std::fprintf(stderr, "font_bake: cannot write '%s'\n", out.c_str());
  return ok ? 0 : 1;
}
