// The UI drawn from the UI model over the 3D view, generic over the engine's UI components: every enabled
// canvas (in draw order), its active objects depth first (later siblings on top), each one's Image and Text.
//
// - Image: its sprite from the sprite atlas, tinted by its colour; no sprite: a plain rectangle; "selector"
//   (also "frame", "outline"): a rounded frame; a name the atlas does not hold: a rounded rectangle of the
//   colour (with a lip below when it is a button). Filled
//   images show their fill amount (horizontal, vertical, radial); a filled bar without a sprite is a pill
//   over a dim track of the part still to fill.
// - Text: the embedded font, wrapped at word boundaries inside the rectangle, aligned as asked; light text
//   gets a soft dark outline and shadow so it reads over any backdrop.
// - Buttons and toggles (Selectable): pressed sinks and darkens the subtree, highlighted or selected
//   brightens it, disabled greys it out and fades it.
// - Alpha: the colour's alpha times the canvas groups above (Graphic::EffectiveAlpha). RectMask clips its
//   subtree (scissor).
// The frame's quads go to GL in one buffer upload, drawn as one call per run of quads of one kind and
// clip rectangle; the buffers are reused from frame to frame. A frame is walked first (Build) and drawn
// later (Draw), so that the 3D view drawn in between can leave out the rows at the screen's top and bottom
// that the UI covers with opaque bands.
#pragma once

#include "platform/gles/font_atlas.h"
#include "platform/gles/gl.h"
#include "platform/gles/gl_program.h"
#include "platform/gles/gl_state.h"
#include "platform/gles/sprite_atlas.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace engine {
class Engine;
class GameObject;
class Image;
class Text;
}  // namespace engine

namespace gles {

struct UiStats {
  int quads = 0;
  int texts = 0;
  int images = 0;
};

class UiRenderer {
 public:
  // Sets GL's state through `gl`; all three outlive it.
  UiRenderer(FontAtlas& font, SpriteAtlas& sprites, GlState& gl) : font_(font), sprites_(sprites), gl_(gl) {}
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  bool InitGL(std::string* error);
  void ContextLost();
  void ReleaseGL();

  // Walks every canvas of the engine's UI for a framebuffer of `width` x `height` pixels, without drawing.
  void Build(engine::Engine& engine, int width, int height);
  // What Build found covered, for the picture drawn under the UI.
  CoveredRows covered() const { return covered_; }
  // Draws what Build walked into the bound framebuffer.
  void Draw(DrawCounter& counter);
  const UiStats& stats() const { return stats_; }

  static constexpr int kKinds = 8;  // the builds of the UI's shader, one per kind of quad

 private:
  struct Vertex {
    float x, y;            // pixels, origin top left
    float u, v;            // texels (sprite or font atlas)
    float lx, ly, hw, hh;  // position from the rectangle's centre and its half size, pixels
    uint8_t color[4];
    float mode, radius, p0, p1;  // see the shader
  };
  struct Look {  // what the enclosing controls do to a subtree
    glm::vec2 scale{1.0f};
    glm::vec2 offset{0.0f};  // pixel' = pixel * scale + offset
    glm::vec3 tint{1.0f};
    float alpha = 1.0f;
    float grey = 0.0f;
  };
  struct Clip {
    bool on = false;
    int x = 0, y = 0, w = 0, h = 0;  // GL scissor (origin bottom left)
    bool operator==(const Clip&) const = default;
  };
  struct PixelRect {
    float x0, y0, x1, y1;  // top left, bottom right
  };

  void DrawObject(const engine::GameObject& object, Look look, Clip clip, int depth);
  void DrawImage(const engine::Image& image, const PixelRect& r, const Look& look, bool button, bool pressed);
  void DrawText(const engine::Text& text, const PixelRect& r, float pixelSize, const Look& look);
  void Quad(const PixelRect& r, const PixelRect& uv, glm::vec4 color, float mode, float radius,
            float p0 = -1.0f, float p1 = 0.0f);
  void SetClip(const Clip& clip);
  void Flush();  // ends the batch
  // Notes `r` when it is an opaque band across the whole width at the top or the bottom.
  void NoteCover(const PixelRect& r, uint8_t alpha);
  glm::vec4 Shade(glm::vec4 color, const Look& look) const;

  FontAtlas& font_;
  SpriteAtlas& sprites_;
  GlState& gl_;
  struct Program {
    GLuint program = 0;
    GLint screen = -1;            // the samplers are set once, when it is built
    glm::vec2 screenSent{-1.0f};  // the last uScreen it was given
  };
  std::array<Program, kKinds> programs_{};
  int batchKind_ = 0;    // the build that draws the quads in vertices_
  bool warmed_ = false;  // each build drawn once (see Build)
  GLuint vao_ = 0, vbo_ = 0;
  std::vector<Vertex> vertices_;
  struct Batch {  // quads of one kind under one clip, in draw order
    int kind;
    Clip clip;
    size_t first, count;  // in vertices_
  };
  std::vector<Batch> batches_;
  size_t batchStart_ = 0;  // the first vertex of the batch being filled
  CoveredRows covered_;
  std::vector<uint32_t> codepoints_;
  struct Line {
    size_t begin, end;
    float width;
  };
  std::vector<Line> lines_;
  std::unordered_set<std::string> unknownSprites_;  // each reported once
  Clip current_;
  float canvasScale_ = 1.0f;   // pixels per canvas unit
  glm::vec2 toPixels_{1.0f};   // framebuffer pixels per input pixel
  float screenHeight_ = 0.0f;  // framebuffer
  int width_ = 0, height_ = 0;
  UiStats stats_;
};

}  // namespace gles
