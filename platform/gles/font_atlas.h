// The UI font: DejaVu Sans Bold, embedded in the program, as signed-distance glyphs in one texture, so text
// stays crisp at any size and gets its outline and shadow in the shader. ASCII is baked when the program is
// built (tools/font_bake, on the desktop) or else at start; any other character the UI shows is baked the
// first time it is asked for (a character the font lacks shows as '?').
#pragma once

#include "platform/gles/gl.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace gles {

struct Glyph {
  float advance = 0;               // baked pixels
  float xOffset = 0, yOffset = 0;  // bitmap's top left from the pen on the baseline (y down), baked pixels
  int x = 0, y = 0, w = 0, h = 0;  // in the atlas; w = 0 for a blank (space)
};

struct BakedGlyph {
  uint32_t codepoint = 0;
  Glyph glyph;
};

class FontAtlas {
 public:
  // Where the packing stands once ASCII is baked: what the build-time bake records beside the pixels.
  struct Packing {
    int height = 0;                          // the atlas's rows
    int shelfX = 0, shelfY = 0, shelfH = 0;  // the packing cursor
    int dirtyTop = 0, dirtyBottom = 0;       // rows not yet sent
  };

  static constexpr float kBakeSize = 48.0f;  // pixels per em of the baked glyphs
  static constexpr int kSpread = 7;          // distance field reach, baked pixels

  FontAtlas();
  ~FontAtlas();
  FontAtlas(const FontAtlas&) = delete;
  FontAtlas& operator=(const FontAtlas&) = delete;

  // Parses the embedded font and bakes ASCII (no GL). False with `error` when the font is unusable.
  bool Init(std::string* error);
  bool ready() const { return ready_; }

  const Glyph& Get(uint32_t codepoint);
  float Kerning(uint32_t left, uint32_t right) const;  // baked pixels
  float ascent() const { return ascent_; }             // baked pixels above the baseline
  float descent() const { return descent_; }           // baked pixels below it (positive)
  float lineGap() const { return lineGap_; }

  // GL side: the texture (single channel), uploaded or refreshed as glyphs are added.
  bool Upload();
  GLuint texture() const { return texture_; }
  void ContextLost() { texture_ = 0, uploadedRows_ = 0; }
  void Release();
  int width() const { return kWidth; }
  int height() const { return height_; }
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  Packing packing() const { return {height_, shelfX_, shelfY_, shelfH_, dirtyTop_, dirtyBottom_}; }

 private:
  static constexpr int kWidth = 1024;
  bool Bake(uint32_t codepoint, Glyph* out);
  void TakeBuildTimeBake();  // ASCII as the build baked it

  struct Font;
  std::unique_ptr<Font> font_;
  bool ready_ = false;
  float scale_ = 1, ascent_ = 0, descent_ = 0, lineGap_ = 0;
  std::unordered_map<uint32_t, Glyph> glyphs_;
  std::vector<uint8_t> pixels_;
  int height_ = 512;
  int shelfX_ = 1, shelfY_ = 1, shelfH_ = 0;  // packing cursor
  int dirtyTop_ = 0, dirtyBottom_ = 0;        // rows to send
  int uploadedRows_ = 0;                      // the texture's height on the GL side
  GLuint texture_ = 0;
};

}  // namespace gles
