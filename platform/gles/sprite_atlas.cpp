// Built-in sprites, drawn from distance functions with one pixel of smoothing at their edges.
#include "platform/gles/sprite_atlas.h"

#include "platform/gles/font_atlas.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <algorithm>
#include <cmath>
#include <functional>

namespace gles {

namespace {

using glm::vec2;
using glm::vec3;
using glm::vec4;
using Field = std::function<float(vec2)>;  // distance in cell units (the cell spans -1..1), negative inside

// One pixel's width in cell units: the cell spans 2 units over kCell pixels. The Canvas methods
// divide distances by it to turn them into coverage.
constexpr float kPixel = 2.0f / SpriteAtlas::kCell;

float Box(vec2 p, vec2 half, float r) {
  const vec2 q = glm::abs(p) - half + vec2(r);
  return glm::length(glm::max(q, vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - r;
}

// A capsule with half-width r: h is the nearest point's place along a-b, clamped so that the ends
// come out round. a and b must differ, or the division is 0 by 0.
float Segment(vec2 p, vec2 a, vec2 b, float r) {
  const vec2 pa = p - a, ba = b - a;
  const float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
  return glm::length(pa - ba * h) - r;
}

float Triangle(vec2 p, vec2 a, vec2 b, vec2 c) {
  // Distance to a triangle (exact outside, approximate inside is fine for filling).
  const vec2 e0 = b - a, e1 = c - b, e2 = a - c;
  const vec2 v0 = p - a, v1 = p - b, v2 = p - c;
  const vec2 pq0 = v0 - e0 * std::clamp(glm::dot(v0, e0) / glm::dot(e0, e0), 0.0f, 1.0f);
  const vec2 pq1 = v1 - e1 * std::clamp(glm::dot(v1, e1) / glm::dot(e1, e1), 0.0f, 1.0f);
  const vec2 pq2 = v2 - e2 * std::clamp(glm::dot(v2, e2) / glm::dot(e2, e2), 0.0f, 1.0f);
  // The winding's sign, so the corners may come in either order: "play" lists them anticlockwise
  // and "video" clockwise.
  const float s = e0.x * e2.y - e0.y * e2.x > 0 ? 1.0f : -1.0f;
  // x keeps the smallest squared distance to an edge, y the smallest side value. y is positive
  // only when p is on the inner side of all three edges, which makes the result negative.
  const vec2 d = glm::min(glm::min(vec2(glm::dot(pq0, pq0), s * (v0.x * e0.y - v0.y * e0.x)),
                                   vec2(glm::dot(pq1, pq1), s * (v1.x * e1.y - v1.y * e1.x))),
                          vec2(glm::dot(pq2, pq2), s * (v2.x * e2.y - v2.y * e2.x)));
  return -std::sqrt(d.x) * (d.y > 0 ? 1.0f : -1.0f);
}

float Star(vec2 p, float r, float inner) {
  // A five-pointed star, point up: the distance to its outline polygon.
  float best = 1e9f;
  bool inside = false;
  vec2 pts[10];
  for (int i = 0; i < 10; ++i) {
    const float a = glm::half_pi<float>() + glm::two_pi<float>() * static_cast<float>(i) / 10.0f;
    // Even points are the tips at radius r, odd ones the notches at r * inner. Point 0 sits at a
    // quarter turn, straight up.
    const float rr = i % 2 ? r * inner : r;
    pts[i] = vec2(std::cos(a), std::sin(a)) * rr;
  }
  // j trails i and starts at 9, so the first edge closes the outline. Segment with radius 0 gives
  // the plain distance to each edge.
  for (int i = 0, j = 9; i < 10; j = i++) {
    best = std::min(best, Segment(p, pts[j], pts[i], 0.0f));
    // Even-odd test: each edge crossed by a ray from p towards +x flips `inside`. The two
    // comparisons differ only when the edge's ends have different heights, so the division below
    // never meets a zero.
    if (((pts[i].y > p.y) != (pts[j].y > p.y)) &&
        p.x < (pts[j].x - pts[i].x) * (p.y - pts[i].y) / (pts[j].y - pts[i].y) + pts[i].x)
      inside = !inside;
  }
  return inside ? -best : best;
}

float Heart(vec2 p) {
  p.y = -p.y * 1.05f + 0.75f;  // the well-known heart curve, scaled into the cell
  p *= 1.15f;
  // The curve is symmetric, so only its right half is worked out. Each return divides by 1.15 to
  // undo the scaling above and bring the distance back to cell units.
  p.x = std::fabs(p.x);
  if (p.y + p.x > 1.0f)
    return (std::sqrt(glm::dot(p - vec2(0.25f, 0.75f), p - vec2(0.25f, 0.75f))) - std::sqrt(2.0f) / 4.0f) /
           1.15f;
  // Below the diagonal x + y = 1 the nearest outline point is either the notch at (0, 1) or the
  // foot of p on the line x = y, held at the origin by the max. The side of that line gives the
  // sign.
  const float a = glm::dot(p - vec2(0.0f, 1.0f), p - vec2(0.0f, 1.0f));
  const float m = 0.5f * std::max(p.x + p.y, 0.0f);
  const float b = glm::dot(p - vec2(m), p - vec2(m));
  return std::sqrt(std::min(a, b)) * (p.x - p.y > 0 ? 1.0f : -1.0f) / 1.15f;
}

// Paints layers into one cell of the shared pixels, each over the ones before, so the order of
// calls is the stacking order. It keeps references, so the pixels and the cell's rectangle must
// outlive it.
class Canvas {
 public:
  Canvas(std::vector<uint8_t>& pixels, const SpriteRect& cell) : px_(pixels), cell_(cell) {}

  // Paints `color` where the field is inside, over what is there, smoothed over one pixel.
  void Fill(const Field& f, vec4 color, float grow = 0.0f) {
    for (int y = 0; y < cell_.size; ++y)
      for (int x = 0; x < cell_.size; ++x) {
        // Samples at the pixel's centre. Row 0 is the top of the cell, so y is turned over to
        // point up in the fields.
        const vec2 p((static_cast<float>(x) + 0.5f) * kPixel - 1.0f,
                     1.0f - (static_cast<float>(y) + 0.5f) * kPixel);
        // Coverage is one half on the edge, full from half a pixel inside and none from half a
        // pixel outside. `grow` moves the edge outwards, which is how the sprites get their rims
        // from the same field.
        const float cover = std::clamp(0.5f - (f(p) - grow) / kPixel, 0.0f, 1.0f);
        if (cover > 0) Over(x, y, vec4(vec3(color), color.w * cover));
      }
  }
  // A soft drop shadow under a shape (drawn first).
  void Shadow(const Field& f, vec2 offset, float softness, float alpha) {
    for (int y = 0; y < cell_.size; ++y)
      for (int x = 0; x < cell_.size; ++x) {
        const vec2 p((static_cast<float>(x) + 0.5f) * kPixel - 1.0f,
                     1.0f - (static_cast<float>(y) + 0.5f) * kPixel);
        // Sampling at p - offset moves the shape by +offset. Alpha is full inside and falls
        // linearly to 0 at `softness`, which must be above 0: with alpha 0.35 and softness 0.14, a
        // point 0.07 outside gets 0.175.
        const float d = f(p - offset);
        const float a = alpha * (1.0f - std::clamp(d / softness, 0.0f, 1.0f));
        if (a > 0) Over(x, y, vec4(0, 0, 0, a));
      }
  }
  // Paints with a colour that depends on the point (gradients).
  void FillWith(const Field& f, const std::function<vec4(vec2)>& color) {
    for (int y = 0; y < cell_.size; ++y)
      for (int x = 0; x < cell_.size; ++x) {
        const vec2 p((static_cast<float>(x) + 0.5f) * kPixel - 1.0f,
                     1.0f - (static_cast<float>(y) + 0.5f) * kPixel);
        const float cover = std::clamp(0.5f - f(p) / kPixel, 0.0f, 1.0f);
        if (cover > 0) {
          const vec4 c = color(p);
          Over(x, y, vec4(vec3(c), c.w * cover));
        }
      }
  }

 private:
  // Source-over blending with straight alpha: the colour is divided by the resulting alpha, so
  // white at 0.5 over an empty pixel stays white with alpha 0.5 rather than turning grey. When
  // both are clear the division is skipped.
  void Over(int x, int y, vec4 c) {
    uint8_t* d =
        &px_[(static_cast<size_t>(cell_.y + y) * SpriteAtlas::kSize + static_cast<size_t>(cell_.x + x)) * 4];
    const vec4 dst = vec4(d[0], d[1], d[2], d[3]) / 255.0f;
    const float a = c.w + dst.w * (1.0f - c.w);
    const vec3 rgb = a > 0 ? (vec3(c) * c.w + vec3(dst) * dst.w * (1.0f - c.w)) / a : vec3(0.0f);
    d[0] = static_cast<uint8_t>(std::lround(std::clamp(rgb.x, 0.0f, 1.0f) * 255));
    d[1] = static_cast<uint8_t>(std::lround(std::clamp(rgb.y, 0.0f, 1.0f) * 255));
    d[2] = static_cast<uint8_t>(std::lround(std::clamp(rgb.z, 0.0f, 1.0f) * 255));
    d[3] = static_cast<uint8_t>(std::lround(std::clamp(a, 0.0f, 1.0f) * 255));
  }
  std::vector<uint8_t>& px_;
  const SpriteRect& cell_;
};

// The distance field of a text line drawn from the font's baked glyphs, centred in the cell.
Field TextField(FontAtlas& font, const std::string& text, float height) {
  float width = 0;
  for (char ch : text) width += font.Get(static_cast<unsigned char>(ch)).advance;
  const float k = height / FontAtlas::kBakeSize;  // cell units per baked pixel
  const float startX = -width * k * 0.5f;
  const float baseline = -(font.ascent() - font.descent()) * 0.5f * k * 0.78f;
  // The text is copied but the font is held by reference, so the field must not outlive the font.
  // Each sample walks the whole line and keeps the nearest glyph's distance.
  return [&font, text, k, startX, baseline](vec2 p) {
    float pen = startX;
    float best = 1e9f;
    for (char ch : text) {
      const Glyph& g = font.Get(static_cast<unsigned char>(ch));
      if (g.w > 0) {
        // Glyph bitmap coordinates of p (y down from the top of the bitmap).
        const float gx = (p.x - pen) / k - g.xOffset;
        const float gy = (baseline - p.y) / k - g.yOffset;
        // The last column and row are left out because the blend also reads the next texel each
        // way. Outside every glyph bitmap the field stays at 1e9, so a shadow of the text cannot
        // spread past the bitmaps.
        if (gx >= 0 && gy >= 0 && gx < static_cast<float>(g.w - 1) && gy < static_cast<float>(g.h - 1)) {
          const int ix = static_cast<int>(gx), iy = static_cast<int>(gy);
          const float fx = gx - static_cast<float>(ix), fy = gy - static_cast<float>(iy);
          auto at = [&](int dx, int dy) {
            return static_cast<float>(
                font.pixels()[static_cast<size_t>(g.y + iy + dy) * static_cast<size_t>(font.width()) +
                              static_cast<size_t>(g.x + ix + dx)]);
          };
          // Blends the four texels around the point. A value of 192 gives (128 - 192) / 128 =
          // -0.5, half the spread inside the letter.
          const float v = glm::mix(glm::mix(at(0, 0), at(1, 0), fx), glm::mix(at(0, 1), at(1, 1), fx), fy);
          // 128 is the edge; the field spreads kSpread baked pixels.
          best = std::min(best, (128.0f - v) / 128.0f * static_cast<float>(FontAtlas::kSpread) * k);
        }
      }
      // Moves on for glyphs without a bitmap too, so blanks keep their width.
      pen += g.advance * k;
    }
    return best;
  };
}

}  // namespace

// Hands out cells left to right, then row by row: with n cells in a row, index n + 2 lands in
// column 2 of row 1. It does not check for room, so callers must; a name used again is pointed at
// the new cell.
SpriteRect& SpriteAtlas::NewCell(const std::string& name) {
  constexpr int kPerRow = kSize / kCell;
  SpriteRect r;
  r.x = (next_ % kPerRow) * kCell;
  r.y = (next_ / kPerRow) * kCell;
  r.size = kCell;
  // Half a texel in, so linear filtering never reads the neighbour cell.
  r.u0 = (static_cast<float>(r.x) + 0.5f) / kSize;
  r.v0 = (static_cast<float>(r.y) + 0.5f) / kSize;
  r.u1 = (static_cast<float>(r.x + kCell) - 0.5f) / kSize;
  r.v1 = (static_cast<float>(r.y + kCell) - 0.5f) / kSize;
  ++next_;
  return sprites_[name] = r;
}

// Rebuilds the atlas from nothing. Cells reserved earlier are dropped with the rest, and pointers
// from Find, Reserve and FadeOf must not be used after it.
void SpriteAtlas::Init(FontAtlas& font) {
  pixels_.assign(static_cast<size_t>(kSize) * kSize * 4, 0);
  sprites_.clear();
  fades_.clear();
  next_ = 0;
  const vec4 white(1.0f);
  auto icon = [&](const std::string& name, const Field& f) {
    Canvas c(pixels_, NewCell(name));
    c.Fill(f, white);
  };
  icon("circle", [](vec2 p) { return glm::length(p) - 0.92f; });
  icon("ring", [](vec2 p) { return std::fabs(glm::length(p) - 0.78f) - 0.14f; });
  icon("rounded", [](vec2 p) { return Box(p, vec2(0.94f), 0.35f); });
  // The smaller of two distances is the union of the shapes; the strokes share an end point, so
  // their round ends make the joint.
  icon("check", [](vec2 p) {
    return std::min(Segment(p, {-0.62f, 0.02f}, {-0.18f, -0.44f}, 0.16f),
                    Segment(p, {-0.18f, -0.44f}, {0.64f, 0.5f}, 0.16f));
  });
  const Field cross = [](vec2 p) {
    return std::min(Segment(p, {-0.55f, -0.55f}, {0.55f, 0.55f}, 0.16f),
                    Segment(p, {-0.55f, 0.55f}, {0.55f, -0.55f}, 0.16f));
  };
  icon("cross", cross);
  icon("close", cross);
  // Taking 0.06 off the distance grows the triangle and rounds its corners.
  icon("play", [](vec2 p) { return Triangle(p, {-0.45f, -0.7f}, {0.72f, 0.0f}, {-0.45f, 0.7f}) - 0.06f; });
  icon("pause", [](vec2 p) {
    return std::min(Box(p - vec2(-0.32f, 0), vec2(0.17f, 0.7f), 0.08f),
                    Box(p - vec2(0.32f, 0), vec2(0.17f, 0.7f), 0.08f));
  });
  const Field gear = [](vec2 p) {
    const float a = std::atan2(p.y, p.x);
    // Eight teeth, one for each period of cos(8a). Scaling by 3 and clamping flattens the wave
    // into tips at radius 0.86 and gaps at 0.58, with short slopes between.
    const float teeth = std::clamp(std::cos(a * 8.0f) * 3.0f, -1.0f, 1.0f);
    const float outer = glm::length(p) - (0.72f + 0.14f * teeth);
    // The larger of a shape and another's negative cuts the second out: here a hole of radius
    // 0.28.
    return std::max(outer, -(glm::length(p) - 0.28f));
  };
  icon("gear", gear);
  icon("settings", gear);
  icon("lock", [](vec2 p) {
    const float body = Box(p - vec2(0, -0.28f), vec2(0.62f, 0.48f), 0.12f);
    // A ring cut off below y = 0.15. The body's top is at -0.28 + 0.48 = 0.20, so the cut ends are
    // hidden inside it.
    const float shackle =
        std::max(std::fabs(glm::length(p - vec2(0, 0.22f)) - 0.36f) - 0.11f, -(p.y - 0.15f));
    const float hole = glm::length(p - vec2(0, -0.25f)) - 0.11f;
    return std::max(std::min(body, shackle), -hole);
  });
  icon("video", [](vec2 p) {
    const float body = Box(p - vec2(-0.15f, 0), vec2(0.55f, 0.42f), 0.12f);
    const float lens = Triangle(p, {0.38f, 0.0f}, {0.9f, 0.38f}, {0.9f, -0.38f}) - 0.03f;
    return std::min(body, lens);
  });
  icon("arrow_left", [](vec2 p) {
    return std::min(Segment(p, {0.25f, 0.6f}, {-0.35f, 0.0f}, 0.15f),
                    Segment(p, {-0.35f, 0.0f}, {0.25f, -0.6f}, 0.15f));
  });
  icon("arrow_right", [](vec2 p) {
    return std::min(Segment(p, {-0.25f, 0.6f}, {0.35f, 0.0f}, 0.15f),
                    Segment(p, {0.35f, 0.0f}, {-0.25f, -0.6f}, 0.15f));
  });
  {
    Canvas c(pixels_, NewCell("glow"));
    // Alpha is 1 up to radius 0.05 and reaches 0 at 0.95, just inside the cell; at radius 0.5 it
    // is one half.
    c.Shadow([](vec2 p) { return glm::length(p) - 0.05f; }, vec2(0.0f), 0.9f, 1.0f);
    // A glow is white, not black: recolour what the shadow pass laid down.
    const SpriteRect& r = sprites_["glow"];
    // Clear pixels turn white as well, so linear filtering does not pull black into the glow's
    // faint edge. Alpha is left as it was.
    for (int y = 0; y < kCell; ++y)
      for (int x = 0; x < kCell; ++x) {
        uint8_t* d = &pixels_[(static_cast<size_t>(r.y + y) * kSize + static_cast<size_t>(r.x + x)) * 4];
        d[0] = d[1] = d[2] = 255;
      }
  }
  icon("arrow_up", [](vec2 p) {
    return std::min(Segment(p, {-0.6f, 0.05f}, {0.0f, 0.65f}, 0.16f),
                    std::min(Segment(p, {0.0f, 0.65f}, {0.6f, 0.05f}, 0.16f),
                             Segment(p, {0.0f, 0.6f}, {0.0f, -0.65f}, 0.16f)));
  });
  {
    // A ghost thumb pressing down: the pad of a thumb seen from above, its nail, and rings of the press.
    Canvas c(pixels_, NewCell("thumb"));
    // Scaling y by 0.72 stretches the circle into an ellipse 0.5 wide and about 0.69 high,
    // measured from its centre.
    const Field pad = [](vec2 p) { return glm::length((p - vec2(0.0f, 0.12f)) * vec2(1.0f, 0.72f)) - 0.5f; };
    c.Fill(
        [](vec2 p) {
          return std::fabs(glm::length((p - vec2(0.0f, -0.62f)) * vec2(1.0f, 2.2f)) - 0.62f) - 0.05f;
        },
        vec4(1, 1, 1, 0.7f));
    c.Fill(pad, vec4(0.12f, 0.1f, 0.2f, 0.6f), 0.07f);  // a dark rim: white alone fades into a light track
    c.Fill(pad, white);
    c.Fill([](vec2 p) { return Box(p - vec2(0.0f, 0.5f), vec2(0.22f, 0.17f), 0.12f); },
           vec4(0.82f, 0.84f, 0.9f, 1));
  }
  // The screen's sides in rage mode: each strip is brightest at the screen's edge and clear at its inner
  // side. Two narrow strips rather than one frame over the whole view: a software renderer pays for every
  // blended pixel.
  for (const bool left : {true, false}) {
    const std::string name = left ? "edge_glow_left" : "edge_glow_right";
    const Fade fade{left, 1.6f};
    // Halfway across the strip `inward` is 0.5, so alpha is 0.5 to the power 1.6, about 0.33.
    const auto alpha = [fade](float x) {                                // x across the cell, -1 .. 1
      const float inward = ((fade.brightLeft ? x : -x) + 1.0f) * 0.5f;  // 0 at the screen's edge, 1 inside
      return std::pow(std::clamp(1.0f - inward, 0.0f, 1.0f), fade.exponent);
    };
    Canvas c(pixels_, NewCell(name));
    // The constant -1 counts as inside everywhere, so the strip fills its cell with no smoothed
    // border and `alpha` alone shapes it.
    c.FillWith([](vec2) { return -1.0f; }, [&](vec2 p) { return vec4(1.0f, 1.0f, 1.0f, alpha(p.x)); });
    // The numbers the strip was painted with, kept so that FadeOf can give the falloff without
    // reading pixels.
    fades_[name] = fade;
  }
  {
    Canvas c(pixels_, NewCell("star"));
    // Adding 0.04 shrinks the star to leave room for the rim, which is the same field grown by
    // 0.06 and painted first.
    const Field star = [](vec2 p) { return Star(p, 0.92f, 0.45f) + 0.04f; };
    c.Fill(star, vec4(0.75f, 0.45f, 0.05f, 1), 0.06f);
    c.FillWith(star, [](vec2 p) {
      return glm::mix(vec4(1.0f, 0.72f, 0.1f, 1), vec4(1.0f, 0.9f, 0.35f, 1), p.y * 0.5f + 0.5f);
    });
  }
  {
    // The unlit star of the rate popup: the same shape in a cool grey, so five of them read as "rate me".
    Canvas c(pixels_, NewCell("star_off"));
    // Keep this shape and its rim equal to those of "star", or the two will not line up when one
    // replaces the other.
    const Field star = [](vec2 p) { return Star(p, 0.92f, 0.45f) + 0.04f; };
    c.Fill(star, vec4(0.55f, 0.56f, 0.62f, 1), 0.06f);
    c.Fill(star, vec4(0.80f, 0.81f, 0.86f, 1));
  }
  {
    Canvas c(pixels_, NewCell("coin"));
    c.Fill([](vec2 p) { return glm::length(p) - 0.92f; }, vec4(0.78f, 0.5f, 0.05f, 1));
    c.FillWith([](vec2 p) { return glm::length(p) - 0.8f; },
               [](vec2 p) {
                 return glm::mix(vec4(1.0f, 0.68f, 0.1f, 1), vec4(1.0f, 0.86f, 0.3f, 1), p.y * 0.5f + 0.5f);
               });
    c.Fill([](vec2 p) { return std::fabs(glm::length(p) - 0.6f) - 0.04f; }, vec4(0.85f, 0.55f, 0.08f, 0.8f));
    // The tips reach 0.42, clear of the engraved ring, which starts at 0.56.
    c.Fill([](vec2 p) { return Star(p, 0.42f, 0.45f); }, vec4(1.0f, 0.95f, 0.7f, 1));
  }
  {
    Canvas c(pixels_, NewCell("heart"));
    c.Fill(Heart, vec4(0.78f, 0.08f, 0.18f, 1), 0.05f);
    c.FillWith(Heart, [](vec2 p) {
      return glm::mix(vec4(0.9f, 0.15f, 0.25f, 1), vec4(1.0f, 0.4f, 0.45f, 1), p.y * 0.5f + 0.5f);
    });
  }
  // Combo badges: a round badge whose colour heats up with the combo, the multiplier in white.
  const vec4 heat[5] = {{0.47f, 0.56f, 0.62f, 1},
                        {0.26f, 0.69f, 0.31f, 1},
                        {1.0f, 0.7f, 0.1f, 1},
                        {1.0f, 0.45f, 0.15f, 1},
                        {0.9f, 0.16f, 0.2f, 1}};
  for (int k = 1; k <= 5; ++k) {
    Canvas c(pixels_, NewCell("combo_" + std::to_string(k)));
    const vec4 base = heat[k - 1];
    const Field disc = [](vec2 p) { return glm::length(p) - 0.8f; };
    // The shadow just fits the cell: radius 0.8, softness 0.14 and the shift of 0.06 add up to 1.0
    // at the bottom.
    c.Shadow(disc, vec2(0.0f, -0.06f), 0.14f, 0.35f);
    // Only the top badge gets a burst. Its notches lie at about 0.71, under the white disc of
    // radius 0.8, so just the tips show.
    if (k == 5) c.Fill([](vec2 p) { return Star(p, 0.98f, 0.72f); }, vec4(1.0f, 0.8f, 0.2f, 1));
    c.Fill([](vec2 p) { return glm::length(p) - 0.8f; }, vec4(1.0f));
    c.FillWith([](vec2 p) { return glm::length(p) - 0.7f; },
               [base](vec2 p) {
                 // Darker at the bottom, brighter at the top. The min keeps channels within 1: the
                 // last badge's red would be 0.9 * 1.25 = 1.125.
                 return glm::mix(base * vec4(0.75f, 0.75f, 0.75f, 1), glm::min(base * 1.25f, vec4(1.0f)),
                                 p.y * 0.5f + 0.5f);
               });
    const Field label = TextField(font, "x" + std::to_string(k), 0.95f);
    c.Shadow(label, vec2(0.0f, -0.05f), 0.08f, 0.35f);
    c.Fill(label, vec4(1.0f));
  }
  dirty_ = true;
}

// Null for a sprite that was not painted as a fade.
const SpriteAtlas::Fade* SpriteAtlas::FadeOf(const std::string& name) const {
  const auto it = fades_.find(name);
  return it == fades_.end() ? nullptr : &it->second;
}

const SpriteRect* SpriteAtlas::Find(const std::string& name) const {
  auto it = sprites_.find(name);
  return it == sprites_.end() ? nullptr : &it->second;
}

// Asking again for a known name returns the same cell, even when the atlas is full; a new name
// gets null then. A new cell is not painted here and dirty_ is not set, so reserving alone causes
// no upload.
const SpriteRect* SpriteAtlas::Reserve(const std::string& name) {
  if (auto it = sprites_.find(name); it != sprites_.end()) return &it->second;
  if (next_ >= (kSize / kCell) * (kSize / kCell)) return nullptr;
  return &NewCell(name);
}

std::vector<std::string> SpriteAtlas::Names() const {
  std::vector<std::string> names;
  for (const auto& [name, rect] : sprites_) names.push_back(name);
  // Sorted, so the result does not depend on the container's order.
  std::sort(names.begin(), names.end());
  return names;
}

// Needs a current GL context. It sends the whole atlas, but only when there is no texture yet or
// dirty_ is set, so repeated calls cost nothing.
bool SpriteAtlas::Upload() {
  if (texture_ && !dirty_) return true;
  if (!texture_) glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
  // The default minifying filter expects mipmaps; without this line the texture, which has one
  // level, would be incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
  dirty_ = false;
  return texture_ != 0;
}

// Needs the context that owns the texture. The pixels stay in memory, and the zeroed name makes
// the next Upload create and fill a new texture even if nothing was repainted.
void SpriteAtlas::Release() {
  if (texture_) glDeleteTextures(1, &texture_);
  texture_ = 0;
}

}  // namespace gles
