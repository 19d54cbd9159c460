// The UI's font and sprites, drawn on the CPU at start: the glyphs the HUD needs, a stand-in for
// characters the font lacks, sprites where the names say, transparent around their shapes.
#include "platform/gles/font_atlas.h"
#include "platform/gles/sprite_atlas.h"

#include <gtest/gtest.h>

namespace {

uint8_t AlphaAt(const gles::SpriteAtlas& atlas, const gles::SpriteRect& r, int dx, int dy) {
  return atlas.pixels()
      [(static_cast<size_t>(r.y + dy) * gles::SpriteAtlas::kSize + static_cast<size_t>(r.x + dx)) * 4 + 3];
}

}  // namespace

TEST(FontAtlas, BakesTheHudsCharactersAndStandsInForMissingOnes) {
  gles::FontAtlas font;
  std::string error;
  ASSERT_TRUE(font.Init(&error)) << error;
  EXPECT_GT(font.ascent(), font.descent());
  const gles::Glyph& zero = font.Get('0');
  EXPECT_GT(zero.w, 0);
  EXPECT_GT(zero.advance, gles::FontAtlas::kBakeSize * 0.4f);
  EXPECT_EQ(font.Get(' ').w, 0) << "a space is advance only";
  EXPECT_GT(font.Get(' ').advance, 0.0f);
  // A character baked on demand (the multiplication sign) and one no font has (a private-use code point).
  const gles::Glyph& times = font.Get(0x00D7);
  EXPECT_GT(times.w, 0);
  EXPECT_NE(times.x + times.y * 10000, zero.x + zero.y * 10000);
  const gles::Glyph& missing = font.Get(0xE000);
  const gles::Glyph& question = font.Get('?');
  EXPECT_EQ(missing.x, question.x);
  EXPECT_EQ(missing.y, question.y);
  // The distance field has its edge at 128: inside a glyph's bitmap there are both sides of it.
  int inside = 0, outside = 0;
  for (int y = 0; y < zero.h; ++y)
    for (int x = 0; x < zero.w; ++x) {
      const uint8_t v = font.pixels()[static_cast<size_t>(zero.y + y) * static_cast<size_t>(font.width()) +
                                      static_cast<size_t>(zero.x + x)];
      (v > 128 ? inside : outside)++;
    }
  EXPECT_GT(inside, 20);
  EXPECT_GT(outside, 20);
}

TEST(SpriteAtlas, DrawsTheNamedSpritesInsideTheirCells) {
  gles::FontAtlas font;
  std::string error;
  ASSERT_TRUE(font.Init(&error)) << error;
  gles::SpriteAtlas atlas;
  atlas.Init(font);
  const int c = gles::SpriteAtlas::kCell;
  for (const char* name : {"circle", "star", "coin", "heart", "check", "close", "play", "pause", "settings",
                           "lock", "video", "combo_1", "combo_2", "combo_3", "combo_4", "combo_5"}) {
    SCOPED_TRACE(name);
    const gles::SpriteRect* r = atlas.Find(name);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(AlphaAt(atlas, *r, 1, 1), 0) << "corners stay clear";
    int opaque = 0;
    for (int y = 0; y < c; y += 4)
      for (int x = 0; x < c; x += 4) opaque += AlphaAt(atlas, *r, x, y) > 200;
    EXPECT_GT(opaque, 40) << "the shape is there";
  }
  EXPECT_EQ(atlas.Find("no such sprite"), nullptr);
  // The badges heat up: combo 5's centre is redder than combo 1's.
  auto centre = [&](const char* name) {
    const gles::SpriteRect* r = atlas.Find(name);
    const size_t i = (static_cast<size_t>(r->y + c * 3 / 4) * gles::SpriteAtlas::kSize +
                      static_cast<size_t>(r->x + c / 2)) *
                     4;
    return std::pair<int, int>(atlas.pixels()[i], atlas.pixels()[i + 2]);
  };
  EXPECT_GT(centre("combo_5").first - centre("combo_5").second,
            centre("combo_1").first - centre("combo_1").second + 60);
  // A reserved cell is found again by its name and does not take an existing sprite's place.
  const gles::SpriteRect* icon = atlas.Reserve("fruit_test");
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(atlas.Reserve("fruit_test"), icon);
  EXPECT_NE(icon->x + icon->y * 10000, atlas.Find("circle")->x + atlas.Find("circle")->y * 10000);
}
