// The UI's sprites, drawn by our own code at start into one RGBA texture: icons (circle, ring, star, coin,
// heart, check, cross/close, play, pause, gear/settings, lock, video, arrows, glow, a ghost thumb, the
// rage mode's side glows), the combo badges
// "combo_1".."combo_5", and cells reserved for pictures drawn later on the GPU (the skins' icons).
// Monochrome icons are white so that an Image's colour tints them; badges and coins keep their colours.
#pragma once

#include "platform/gles/gl.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace gles {

class FontAtlas;

struct SpriteRect {
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;  // texture coordinates, v0 at the top
  int x = 0, y = 0, size = 0;            // the cell in pixels
};

class SpriteAtlas {
 public:
  static constexpr int kCell = 128;
  static constexpr int kSize = 1024;

  // Draws the built-in sprites (the badges' digits come from `font`).
  void Init(FontAtlas& font);
  const SpriteRect* Find(const std::string& name) const;
  // A sprite that is a plain colour fading across its width (the rage glows): its alpha is
  // (1 - u)^exponent, u running from 0 at its bright side to 1 at its clear one, so that it can be drawn
  // without a texture read.
  struct Fade {
    bool brightLeft = true;
    float exponent = 1.0f;
  };
  const Fade* FadeOf(const std::string& name) const;  // null for any other sprite
  // A free cell for a picture drawn into the texture later; null when the atlas is full.
  const SpriteRect* Reserve(const std::string& name);
  std::vector<std::string> Names() const;

  bool Upload();  // creates or refreshes the texture (context current)
  GLuint texture() const { return texture_; }
  void ContextLost() { texture_ = 0; }
  void Release();
  const std::vector<uint8_t>& pixels() const { return pixels_; }

 private:
  SpriteRect& NewCell(const std::string& name);
  std::vector<uint8_t> pixels_;  // RGBA, straight alpha
  std::unordered_map<std::string, SpriteRect> sprites_;
  std::unordered_map<std::string, Fade> fades_;
  int next_ = 0;
  bool dirty_ = true;
  GLuint texture_ = 0;
};

}  // namespace gles
