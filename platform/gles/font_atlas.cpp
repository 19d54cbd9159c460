// Baking and packing the font's signed-distance glyphs.
#include "platform/gles/font_atlas.h"

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <algorithm>
#include <cmath>
#include <cstring>
#include <stb/stb_truetype.h>

namespace gles {

#if TWINCHOP_EMBEDDED_FONT
// Generated at build time by font_embed.cmake.
extern const unsigned char kEmbeddedFont[];
extern const std::size_t kEmbeddedFontSize;
#else
// Stand for a build without the font: Init sees the zero size and returns before the null pointer
// is used.
constexpr const unsigned char* kEmbeddedFont = nullptr;
constexpr std::size_t kEmbeddedFontSize = 0;
#endif
#if TWINCHOP_BAKED_FONT
// Generated at build time by tools/font_bake from this file's own bake of the embedded font.
extern const unsigned char kBakedFontPixels[];  // kBakedFontPacking's rows up to its dirtyBottom, kWidth each
extern const FontAtlas::Packing kBakedFontPacking;
extern const BakedGlyph kBakedFontGlyphs[];
extern const int kBakedFontGlyphCount;
#endif

// Defined here so that the header needs no stb_truetype. The info keeps pointing into the font
// bytes, which therefore have to stay in memory; the embedded array does.
struct FontAtlas::Font {
  stbtt_fontinfo info;
};

FontAtlas::FontAtlas() : font_(std::make_unique<Font>()) {}
// Has to be defined where Font is complete, because the unique_ptr deletes it.
FontAtlas::~FontAtlas() = default;

// Once it has succeeded, further calls do nothing; after a failure the next call tries again.
// `error` is written on failure only and must not be null then.
bool FontAtlas::Init(std::string* error) {
  if (ready_) return true;
  if (kEmbeddedFontSize < 12) {
    *error = "this build has no UI font (platform/gles/font_embed.cmake embeds it); text is not drawn";
    return false;
  }
  if (!stbtt_InitFont(&font_->info, kEmbeddedFont, stbtt_GetFontOffsetForIndex(kEmbeddedFont, 0))) {
    *error = "the embedded UI font cannot be read; text is not drawn";
    return false;
  }
  // Turns font units into baked pixels. For a font of 2048 units per em it is 48 / 2048, so an
  // advance of 1024 units becomes 24 pixels.
  scale_ = stbtt_ScaleForMappingEmToPixels(&font_->info, kBakeSize);
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&font_->info, &ascent, &descent, &gap);
  ascent_ = static_cast<float>(ascent) * scale_;
  // stb gives the descent as a negative number below the baseline; the sign is turned to make it a
  // positive distance.
  descent_ = -static_cast<float>(descent) * scale_;
  lineGap_ = static_cast<float>(gap) * scale_;
  // Must come before the loop below, since Get does not bake while this is false.
  ready_ = true;
#if TWINCHOP_BAKED_FONT
  TakeBuildTimeBake();
#else
  pixels_.assign(static_cast<size_t>(kWidth) * static_cast<size_t>(height_), 0);
  for (uint32_t c = 32; c < 127; ++c) Get(c);
#endif
  return true;
}

#if TWINCHOP_BAKED_FONT
void FontAtlas::TakeBuildTimeBake() {
  const Packing& p = kBakedFontPacking;
  height_ = p.height;
  pixels_.assign(static_cast<size_t>(kWidth) * static_cast<size_t>(height_), 0);
  // Only the used rows are stored in the program; the rows below them keep the zeros from the
  // assign.
  std::memcpy(pixels_.data(), kBakedFontPixels,
              static_cast<size_t>(kWidth) * static_cast<size_t>(p.dirtyBottom));
  // Taking over the cursor lets glyphs baked later go on after the stored ones instead of
  // overwriting them.
  shelfX_ = p.shelfX, shelfY_ = p.shelfY, shelfH_ = p.shelfH;
  dirtyTop_ = p.dirtyTop, dirtyBottom_ = p.dirtyBottom;
  glyphs_.reserve(static_cast<size_t>(kBakedFontGlyphCount));
  for (int i = 0; i < kBakedFontGlyphCount; ++i)
    glyphs_[kBakedFontGlyphs[i].codepoint] = kBakedFontGlyphs[i].glyph;
}
#endif

// The returned reference stays valid while more glyphs are added, because an unordered_map does
// not move its elements and nothing here erases them.
const Glyph& FontAtlas::Get(uint32_t codepoint) {
  auto it = glyphs_.find(codepoint);
  if (it != glyphs_.end()) return it->second;
  Glyph g;
  if (!ready_ || !Bake(codepoint, &g)) {
    // The '?' glyph is copied under the missing character, so the failed bake is not repeated and
    // both share one place in the atlas. '?' itself never takes this branch, which ends the
    // recursion.
    if (codepoint != '?') return glyphs_[codepoint] = Get('?');
  }
  return glyphs_[codepoint] = g;
}

// False means the font lacks the character or the atlas can grow no further. A glyph without a
// bitmap is a success with w = 0.
bool FontAtlas::Bake(uint32_t codepoint, Glyph* out) {
  const int index = stbtt_FindGlyphIndex(&font_->info, static_cast<int>(codepoint));
  // Index 0 is the font's missing-character glyph; the space is let through even so.
  if (index == 0 && codepoint != ' ') return false;
  int advance = 0, bearing = 0;
  stbtt_GetGlyphHMetrics(&font_->info, index, &advance, &bearing);
  out->advance = static_cast<float>(advance) * scale_;
  int w = 0, h = 0, xoff = 0, yoff = 0;
  // The outline lies at 128 and the value changes by 128 / 7, about 18.3, per pixel, so it reaches
  // 0 at 7 pixels outside, just where the padding ends.
  unsigned char* sdf =
      stbtt_GetGlyphSDF(&font_->info, scale_, index, kSpread, 128, 128.0f / kSpread, &w, &h, &xoff, &yoff);
  if (!sdf) return true;  // a blank glyph: advance only
  // Shelf packing; the atlas grows downwards when full.
  if (shelfX_ + w + 1 > kWidth) {
    shelfX_ = 1;
    shelfY_ += shelfH_ + 1;
    shelfH_ = 0;
  }
  while (shelfY_ + h + 1 > height_) {
    if (height_ >= 4096) {
      // The bitmap belongs to the caller, so it is freed on this way out too.
      stbtt_FreeSDF(sdf, nullptr);
      return false;
    }
    // Doubles from 512 up to 4096 rows. The width is fixed, so resizing adds zeroed rows at the
    // end and leaves every glyph where it was.
    height_ *= 2;
    pixels_.resize(static_cast<size_t>(kWidth) * static_cast<size_t>(height_), 0);
  }
  for (int row = 0; row < h; ++row)
    std::memcpy(&pixels_[static_cast<size_t>(shelfY_ + row) * kWidth + static_cast<size_t>(shelfX_)],
                sdf + static_cast<size_t>(row) * static_cast<size_t>(w), static_cast<size_t>(w));
  stbtt_FreeSDF(sdf, nullptr);
  out->x = shelfX_, out->y = shelfY_, out->w = w, out->h = h;
  out->xOffset = static_cast<float>(xoff);
  out->yOffset = static_cast<float>(yoff);
  // An empty range restarts at this shelf; otherwise the minimum with the cleared 0 would resend
  // everything from the first row.
  if (dirtyBottom_ <= dirtyTop_) dirtyTop_ = shelfY_, dirtyBottom_ = shelfY_;
  dirtyTop_ = std::min(dirtyTop_, shelfY_);
  dirtyBottom_ = std::max(dirtyBottom_, shelfY_ + h);
  shelfX_ += w + 1;
  shelfH_ = std::max(shelfH_, h);
  return true;
}

float FontAtlas::Kerning(uint32_t left, uint32_t right) const {
  if (!ready_) return 0;
  return static_cast<float>(
             stbtt_GetCodepointKernAdvance(&font_->info, static_cast<int>(left), static_cast<int>(right))) *
         scale_;
}

// Needs a current GL context. Sends nothing, the changed rows, or the whole atlas, and then clears
// the dirty range.
bool FontAtlas::Upload() {
  if (!ready_) {
    // No font: a blank texture keeps the UI pass whole; text simply does not show.
    if (!texture_) {
      const uint8_t blank = 0;
      glGenTextures(1, &texture_);
      glBindTexture(GL_TEXTURE_2D, texture_);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &blank);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
      glBindTexture(GL_TEXTURE_2D, 0);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    }
    return texture_ != 0;
  }
  if (texture_ && uploadedRows_ == height_ && dirtyBottom_ <= dirtyTop_) return true;  // nothing new
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Storage of another height cannot be updated in place, so the texture is specified anew from
  // all the pixels. This also covers a lost context and a blank texture made before the font was
  // ready, since both leave uploadedRows_ at 0.
  if (!texture_ || uploadedRows_ != height_) {
    if (!texture_) glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kWidth, height_, 0, GL_RED, GL_UNSIGNED_BYTE, pixels_.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    uploadedRows_ = height_;
  } else if (dirtyBottom_ > dirtyTop_) {
    glBindTexture(GL_TEXTURE_2D, texture_);
    // Sends full-width rows: a range from 101 to 151 is 50 rows, starting at byte 101 * 1024.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, dirtyTop_, kWidth, dirtyBottom_ - dirtyTop_, GL_RED,
                    GL_UNSIGNED_BYTE, &pixels_[static_cast<size_t>(dirtyTop_) * kWidth]);
  }
  dirtyTop_ = dirtyBottom_ = 0;
  glBindTexture(GL_TEXTURE_2D, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  return texture_ != 0;
}

// Needs the context that owns the texture. The pixels and glyphs stay in memory, so the next
// Upload can build the texture again without baking.
void FontAtlas::Release() {
  if (texture_) glDeleteTextures(1, &texture_);
  ContextLost();
}

}  // namespace gles
