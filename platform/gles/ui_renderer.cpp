// The UI pass. Sections: shader, the walk, images, text, batching.
#include "platform/gles/ui_renderer.h"

#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_context.h"

#include <glm/common.hpp>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <typeinfo>

namespace gles {

// --- shader -----------------------------------------------------------------------------------------------

namespace {

// Modes: 0 a (rounded) rectangle of the colour, 1 a sprite, 2 text, 3 text with outline and shadow,
// 4 the outline of a rounded rectangle (a selection frame; p0 = its width in pixels), 5 a fade across the
// width (p0 = its exponent, p1 = 1 when bright at the left, -1 at the right; see SpriteAtlas::Fade).
// p0/p1: for modes 0-1 a radial fill (p0 = amount, < 0 none; p1 = start angle, plus 10 when it runs
// counter-clockwise); for mode 3 the shadow's offset in pixels.
const char* kUiVs = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aTexel;
layout(location = 2) in vec4 aLocal;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aParams;
uniform vec2 uScreen;
out vec2 vTexel;
out vec4 vLocal;
out vec4 vColor;
out vec4 vParams;
void main() {
  vTexel = aTexel;
  vLocal = aLocal;
  vColor = aColor;
  vParams = aParams;
  gl_Position = vec4(aPosition.x / uScreen.x * 2.0 - 1.0, 1.0 - aPosition.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// Built once per kind of quad (see UiProgramSource): the software rasteriser runs every branch of a shader
// for every pixel, so a shader that served every kind paid for two font lookups, a sprite lookup, the
// rounded rectangle's distance and the radial fill's angle at each pixel of each quad.
const char* kUiFsBody = R"(
precision highp float;
in vec2 vTexel;
in vec4 vLocal;
in vec4 vColor;
in vec4 vParams;
uniform sampler2D uSprites;
uniform sampler2D uFont;
out vec4 fragColor;
const float TAU = 6.2831853;
float RadialKeep() {
  bool ccw = vParams.w > 5.0;
  float start = ccw ? vParams.w - 10.0 : vParams.w;
  float angle = atan(-vLocal.y, vLocal.x);
  float swept = ccw ? mod(angle - start, TAU) : mod(start - angle, TAU);
  return swept <= vParams.z * TAU ? 1.0 : 0.0;
}
void main() {
  vec4 c = vColor;
#if defined(PLAIN)
  fragColor = c;
  return;
#elif defined(FADE)
  // One quad for the whole fade: a quad per step of it would put long thin triangles side by side, and
  // the rasteriser shades the 4 x 4 blocks along every edge once for each triangle touching them.
  float u = clamp(0.5 + 0.5 * vParams.w * vLocal.x / vLocal.z, 0.0, 1.0);
  c.a *= pow(1.0 - u, vParams.z);
#elif defined(SHAPE)
  float r = min(vParams.y, min(vLocal.z, vLocal.w));
  vec2 q = abs(vLocal.xy) - vLocal.zw + vec2(r);
  float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
#if defined(RADIAL)
  c.a *= clamp(0.5 - d, 0.0, 1.0) * RadialKeep();
#else
  if (vParams.x > 3.5)
    c.a *= clamp(0.5 - d, 0.0, 1.0) * clamp(0.5 + d + vParams.z, 0.0, 1.0);  // an outline p0 pixels wide
  else
    c.a *= clamp(0.5 - d, 0.0, 1.0);
#endif
#elif defined(SPRITE)
  c *= texture(uSprites, vTexel / vec2(textureSize(uSprites, 0)));
#if defined(RADIAL)
  c.a *= RadialKeep();
#endif
#else
  vec2 size = vec2(textureSize(uFont, 0));
  vec2 uv = vTexel / size;
  float dist = texture(uFont, uv).r;
  float w = max(fwidth(dist) * 0.75, 0.004);
  float fill = smoothstep(0.5 - w, 0.5 + w, dist);
#if defined(OUTLINED)
  float outline = smoothstep(0.36 - w, 0.36 + w, dist) * 0.55;
  vec2 shadowUv = uv - dFdx(uv) * vParams.z + dFdy(uv) * vParams.w;  // the shadow falls right and down
  float shadow = smoothstep(0.22, 0.5, texture(uFont, shadowUv).r) * 0.4;
  float under = outline + (1.0 - outline) * shadow;  // both black
  float a = fill + (1.0 - fill) * under;
  c = vec4(a > 0.0 ? c.rgb * fill / a : c.rgb, c.a * a);
#else
  c.a *= fill;
#endif
#endif
  if (c.a <= 0.0) discard;
  fragColor = c;
}
)";

// The kinds of quad, each with its own build of the fragment shader.
enum UiKind : int { kShape, kShapeRadial, kSprite, kSpriteRadial, kText, kOutlinedText, kPlain, kFade };
constexpr const char* kUiKindDefines[UiRenderer::kKinds] = {"#define SHAPE 1\n",
                                                            "#define SHAPE 1\n#define RADIAL 1\n",
                                                            "#define SPRITE 1\n",
                                                            "#define SPRITE 1\n#define RADIAL 1\n",
                                                            "",
                                                            "#define OUTLINED 1\n",
                                                            "#define PLAIN 1\n",
                                                            "#define FADE 1\n"};
constexpr const char* kUiKindNames[UiRenderer::kKinds] = {
    "ui shape", "ui radial shape",  "ui sprite", "ui radial sprite",
    "ui text",  "ui outlined text", "ui plain",  "ui fade"};

// Which build draws a quad of `mode` (see the vertex shader's modes); p0 >= 0 asks shapes and sprites
// for a radial fill. A shape without rounding or fill is its colour alone: no distance per pixel.
int UiKindOf(float mode, float radius, float p0) {
  if (mode < 0.5f && radius <= 0.0f && p0 < 0.0f) return kPlain;
  if (mode < 0.5f) return p0 < 0.0f ? kShape : kShapeRadial;
  if (mode < 1.5f) return p0 < 0.0f ? kSprite : kSpriteRadial;
  if (mode < 2.5f) return kText;
  if (mode < 3.5f) return kOutlinedText;
  if (mode > 4.5f) return kFade;
  return kShape;  // the outline of a rounded rectangle
}

// Sprite names drawn as a frame rather than from the atlas.
bool IsFrameSprite(const std::string& name) {
  return name == "selector" || name == "frame" || name == "outline";
}
// Drawn as shapes at any size, rather than from a cell of the atlas.
bool IsShapeSprite(const std::string& name) {
  return name == "rounded" || name == "pill";
}
// Buttons have no cell either: their face and lip are drawn as shapes too.
bool IsButtonSprite(const std::string& name) {
  return name == "button";
}

float Luma(glm::vec3 c) {
  return 0.299f * c.x + 0.587f * c.y + 0.114f * c.z;
}

// Decodes UTF-8; a malformed byte becomes U+FFFD so the text still shows.
void DecodeUtf8(const std::string& s, std::vector<uint32_t>& out) {
  out.clear();
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    uint32_t cp = 0xFFFD;
    int len = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c >> 5) == 0x6 && i + 1 < s.size()) {
      cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu), len = 2;
    } else if ((c >> 4) == 0xE && i + 2 < s.size()) {
      cp = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 6) |
           (static_cast<unsigned char>(s[i + 2]) & 0x3Fu),
      len = 3;
    } else if ((c >> 3) == 0x1E && i + 3 < s.size()) {
      cp = ((c & 0x07u) << 18) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 12) |
           ((static_cast<unsigned char>(s[i + 2]) & 0x3Fu) << 6) |
           (static_cast<unsigned char>(s[i + 3]) & 0x3Fu),
      len = 4;
    }
    out.push_back(cp);
    i += static_cast<size_t>(len);
  }
}

}  // namespace

bool UiRenderer::InitGL(std::string* error) {
  // The frame's vertices, a text's code points and lines: room taken once, not grown while drawing.
  vertices_.reserve(1 << 14);
  batches_.reserve(256);
  codepoints_.reserve(256);
  lines_.reserve(32);
  for (int k = 0; k < kKinds; ++k) {
    Program& p = programs_[static_cast<size_t>(k)];
    const std::string fs = std::string("#version 300 es\n") + kUiKindDefines[k] + kUiFsBody;
    p.program = BuildProgram(kUiKindNames[k], kUiVs, fs.c_str(), error);
    if (!p.program) return false;
    p.screen = glGetUniformLocation(p.program, "uScreen");
    // The sprite atlas on texture unit 0 and the font on unit 1, for every frame (see Draw).
    glUseProgram(p.program);
    glUniform1i(glGetUniformLocation(p.program, "uSprites"), 0);
    glUniform1i(glGetUniformLocation(p.program, "uFont"), 1);
  }
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  const GLsizei stride = sizeof(Vertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, u)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, lx)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        reinterpret_cast<void*>(offsetof(Vertex, color)));
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, mode)));
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  gl_.Forget();  // the programs and buffers above were bound behind its back
  if (!font_.Upload() || !sprites_.Upload()) {
    *error = "cannot create the UI's textures";
    return false;
  }
  return glGetError() == GL_NO_ERROR || (*error = "GL error while creating the UI pass", false);
}

void UiRenderer::ContextLost() {
  warmed_ = false;
  for (Program& p : programs_) p = {};
  vao_ = vbo_ = 0;
  font_.ContextLost();
  sprites_.ContextLost();
}

void UiRenderer::ReleaseGL() {
  for (const Program& p : programs_)
    if (p.program) glDeleteProgram(p.program);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  font_.Release();
  sprites_.Release();
  ContextLost();
}

// --- the walk ---------------------------------------------------------------------------------------------

void UiRenderer::Build(engine::Engine& engine, int width, int height) {
  stats_ = {};
  covered_ = {};
  vertices_.clear();
  batches_.clear();
  batchStart_ = 0;
  current_ = {};
  engine::UiContext* ui = engine::UiContext::Find(engine);
  if (!ui || width <= 0 || height <= 0) return;
  width_ = width;
  height_ = height;
  screenHeight_ = static_cast<float>(height);
  if (!warmed_) {
    // Each build drawn once, with nothing to show, in the first frame: the driver prepares a shader for the
    // state it is drawn in when first drawn, and a kind first met in play (the rage glows) would do that
    // work, and its allocations, then.
    warmed_ = true;
    for (int k = 0; k < kKinds; ++k) {
      batchKind_ = k;
      for (int i = 0; i < 3; ++i) vertices_.push_back({-1, -1, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0}, 0, 0, 0, 0});
      Flush();
    }
  }
  for (engine::Canvas* canvas : ui->CanvasesInDrawOrder()) {
    if (!canvas->isActiveAndEnabled()) continue;
    canvasScale_ = canvas->scaleFactor();
    const glm::vec2 input = canvas->screenSize();
    toPixels_ = glm::vec2(static_cast<float>(width), static_cast<float>(height)) / input;
    DrawObject(canvas->gameObject(), Look{}, Clip{}, 0);
  }
  Flush();
}

void UiRenderer::Draw(DrawCounter& counter) {
  if (batches_.empty()) return;
  // Glyphs first met this frame go to the texture before anything shows them; an upload binds the
  // atlas's texture itself.
  font_.Upload();
  sprites_.Upload();
  gl_.ForgetTextures();
  gl_.Set(GlState::kDepthTest, false);
  gl_.Set(GlState::kCullFace, false);
  gl_.Set(GlState::kBlend, true);
  gl_.BlendAlpha();
  gl_.Viewport(0, 0, width_, height_);
  gl_.BindTexture(1, font_.texture());
  gl_.BindTexture(0, sprites_.texture());
  gl_.BindVertexArray(vao_);
  gl_.BindArrayBuffer(vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data(),
               GL_STREAM_DRAW);
  const glm::vec2 screen(static_cast<float>(width_), static_cast<float>(height_));
  for (const Batch& b : batches_) {
    gl_.Set(GlState::kScissorTest, b.clip.on);
    if (b.clip.on) gl_.Scissor(b.clip.x, b.clip.y, b.clip.w, b.clip.h);
    Program& p = programs_[static_cast<size_t>(b.kind)];
    gl_.UseProgram(p.program);
    if (p.screenSent != screen) {
      glUniform2f(p.screen, screen.x, screen.y);
      p.screenSent = screen;
    }
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
    counter.Add(static_cast<int>(b.count / 3));
  }
  gl_.Set(GlState::kScissorTest, false);
}

void UiRenderer::DrawObject(const engine::GameObject& o, Look look, Clip clip, int depth) {
  if (!o.activeInHierarchy() || depth > 64) return;
  const auto* rt = o.GetComponent<engine::RectTransform>();
  PixelRect r{0, 0, 0, 0};
  if (rt) {
    const engine::Rect cr = rt->canvasRect();
    const float s = canvasScale_;
    r = {cr.min.x * s * toPixels_.x, screenHeight_ - cr.max().y * s * toPixels_.y,
         cr.max().x * s * toPixels_.x, screenHeight_ - cr.min.y * s * toPixels_.y};
    r = {r.x0 * look.scale.x + look.offset.x, r.y0 * look.scale.y + look.offset.y,
         r.x1 * look.scale.x + look.offset.x, r.y1 * look.scale.y + look.offset.y};
  }
  const engine::Selectable* control = nullptr;
  const engine::Image* image = nullptr;
  const engine::Text* text = nullptr;
  bool masks = false;
  for (const auto& c : o.components()) {
    if (!c->enabled()) continue;
    if (auto* s = dynamic_cast<const engine::Selectable*>(c.get())) control = s;
    const std::type_info& type = typeid(*c);
    if (type == typeid(engine::Image)) image = static_cast<const engine::Image*>(c.get());
    if (type == typeid(engine::Text)) text = static_cast<const engine::Text*>(c.get());
    if (type == typeid(engine::RectMask)) masks = true;
  }
  bool pressed = false;
  if (control && rt) {
    switch (control->currentSelectionState()) {
      case engine::Selectable::SelectionState::Pressed: {
        // Sinks a little about its centre and darkens.
        pressed = true;
        const glm::vec2 centre((r.x0 + r.x1) * 0.5f, (r.y0 + r.y1) * 0.5f);
        constexpr float kSink = 0.95f;
        look.offset = look.offset * kSink + centre * (1.0f - kSink);
        look.scale *= kSink;
        r = {centre.x + (r.x0 - centre.x) * kSink, centre.y + (r.y0 - centre.y) * kSink,
             centre.x + (r.x1 - centre.x) * kSink, centre.y + (r.y1 - centre.y) * kSink};
        look.tint *= 0.82f;
        break;
      }
      case engine::Selectable::SelectionState::Highlighted:
      case engine::Selectable::SelectionState::Selected:
        look.tint *= 1.06f;
        break;
      case engine::Selectable::SelectionState::Disabled:
        // Greyed but nearly solid: a see-through button over the running game reads as a glitch.
        look.grey = 0.8f;
        look.tint *= 0.9f;
        look.alpha *= 0.85f;
        break;
      case engine::Selectable::SelectionState::Normal:
        break;
    }
  }
  if (masks && rt) {
    // Scissor in GL's frame (origin bottom left), intersected with the enclosing clip.
    const int x0 = static_cast<int>(std::floor(r.x0)), x1 = static_cast<int>(std::ceil(r.x1));
    const int y0 = static_cast<int>(std::floor(screenHeight_ - r.y1)),
              y1 = static_cast<int>(std::ceil(screenHeight_ - r.y0));
    Clip mine{true, x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    if (clip.on) {
      const int ax = std::max(clip.x, mine.x), ay = std::max(clip.y, mine.y);
      const int bx = std::min(clip.x + clip.w, mine.x + mine.w),
                by = std::min(clip.y + clip.h, mine.y + mine.h);
      mine = {true, ax, ay, std::max(0, bx - ax), std::max(0, by - ay)};
    }
    clip = mine;
  }
  if (rt && (image || text)) {
    SetClip(clip);
    if (image) DrawImage(*image, r, look, control != nullptr, pressed);
    if (text) {
      const float pixelSize = static_cast<float>(text->fontSize()) * rt->frameScale().y * canvasScale_ *
                              toPixels_.y * look.scale.y;
      DrawText(*text, r, pixelSize, look);
    }
  }
  for (const engine::GameObject* child : o.children()) DrawObject(*child, look, clip, depth + 1);
}

glm::vec4 UiRenderer::Shade(glm::vec4 c, const Look& look) const {
  glm::vec3 rgb = glm::vec3(c) * look.tint;
  if (look.grey > 0) rgb = glm::mix(rgb, glm::vec3(Luma(rgb) * 0.9f), look.grey);
  return {glm::clamp(rgb, 0.0f, 1.0f), c.w * look.alpha};
}

// --- images -----------------------------------------------------------------------------------------------

void UiRenderer::DrawImage(const engine::Image& image, const PixelRect& r, const Look& look, bool button,
                           bool pressed) {
  const glm::vec4 color = Shade(glm::vec4(glm::vec3(image.color()), image.EffectiveAlpha()), look);
  if (color.w <= 0.002f || r.x1 <= r.x0 || r.y1 <= r.y0) return;
  ++stats_.images;
  const float w = r.x1 - r.x0, h = r.y1 - r.y0;
  const SpriteRect* sprite = image.sprite().empty() ? nullptr : sprites_.Find(image.sprite());
  if (!image.sprite().empty() && !sprite && !IsFrameSprite(image.sprite()) &&
      !IsShapeSprite(image.sprite()) && !IsButtonSprite(image.sprite()) &&
      unknownSprites_.insert(image.sprite()).second)
    engine::Log::Get().Info("UI: no sprite named '" + image.sprite() +
                            "'; it is drawn as a rounded rectangle");
  const bool filled = image.type() == engine::Image::Type::Filled;
  const float amount = filled ? image.fillAmount() : 1.0f;

  PixelRect area = r;
  PixelRect uv = sprite ? PixelRect{static_cast<float>(sprite->x), static_cast<float>(sprite->y),
                                    static_cast<float>(sprite->x + sprite->size),
                                    static_cast<float>(sprite->y + sprite->size)}
                        : PixelRect{0, 0, 0, 0};
  float radialAmount = -1.0f, radialStart = 0.0f;
  if (filled) {
    switch (image.fillMethod()) {
      case engine::Image::FillMethod::Horizontal:
        if (image.fillOrigin() == 1) {
          area.x0 = r.x1 - w * amount;
          uv.x0 = uv.x1 - (uv.x1 - uv.x0) * amount;
        } else {
          area.x1 = r.x0 + w * amount;
          uv.x1 = uv.x0 + (uv.x1 - uv.x0) * amount;
        }
        break;
      case engine::Image::FillMethod::Vertical:
        if (image.fillOrigin() == 1) {  // from the top
          area.y1 = r.y0 + h * amount;
          uv.y1 = uv.y0 + (uv.y1 - uv.y0) * amount;
        } else {
          area.y0 = r.y1 - h * amount;
          uv.y0 = uv.y1 - (uv.y1 - uv.y0) * amount;
        }
        break;
      case engine::Image::FillMethod::Radial360: {
        static constexpr float kStarts[4] = {-glm::half_pi<float>(), 0.0f, glm::half_pi<float>(),
                                             glm::pi<float>()};
        radialAmount = amount;
        radialStart = kStarts[std::clamp(image.fillOrigin(), 0, 3)] + (image.fillClockwise() ? 0.0f : 10.0f);
        break;
      }
    }
  }

  if (!filled && IsShapeSprite(image.sprite())) {
    // Cards and switches are far larger than a sprite's cell: drawn as shapes, their edges stay crisp.
    Quad(area, PixelRect{0, 0, 0, 0}, color, 0.0f,
         std::min(w, h) * (image.sprite() == "pill" ? 0.5f : 0.18f));
    return;
  }
  if (const SpriteAtlas::Fade* fade = sprites_.FadeOf(image.sprite()); sprite && !filled && fade) {
    Quad(area, PixelRect{0, 0, 0, 0}, color, 5.0f, 0.0f, fade->exponent, fade->brightLeft ? 1.0f : -1.0f);
    return;
  }
  if (sprite) {
    if (filled && image.fillMethod() != engine::Image::FillMethod::Radial360 && amount <= 0.0f) return;
    Quad(area, uv, color, 1.0f, 0.0f, radialAmount, radialStart);
    return;
  }
  const PixelRect none{0, 0, 0, 0};
  if (IsFrameSprite(image.sprite())) {
    // A selection mark: a frame drawn at its size, crisp however large the cell.
    const float m = std::min(w, h);
    Quad(area, none, color, 4.0f, m * 0.14f, std::max(3.0f, m * 0.045f));
    return;
  }
  if (filled && image.sprite().empty() && image.fillMethod() != engine::Image::FillMethod::Radial360) {
    // A gauge: a pill over the dim track of what is still to fill.
    const float radius = std::min(w, h) * 0.5f;
    Quad(r, none, glm::vec4(0.08f, 0.06f, 0.12f, 0.32f * color.w), 0.0f, radius);
    if (amount > 0.0f)
      Quad(area, none, color, 0.0f, std::min(radius, std::min(area.x1 - area.x0, area.y1 - area.y0) * 0.5f));
    return;
  }
  float radius = 0.0f;
  if (!image.sprite().empty()) {
    radius = std::min(w, h) * 0.24f;
    if (button) {
      // The lip under a button face; pressed, the face sits down on it.
      const float lip = h * 0.07f;
      Quad({area.x0, area.y0 + lip, area.x1, area.y1 + (pressed ? lip * 0.3f : lip)}, none,
           glm::vec4(glm::vec3(color) * 0.62f, color.w), 0.0f, radius);
      if (pressed) area = {area.x0, area.y0 + lip * 0.7f, area.x1, area.y1 + lip * 0.3f};
    }
  }
  Quad(area, none, color, 0.0f, radius, radialAmount, radialStart);
}

// --- text -------------------------------------------------------------------------------------------------

void UiRenderer::DrawText(const engine::Text& text, const PixelRect& r, float pixelSize, const Look& look) {
  if (text.text().empty() || pixelSize <= 0.5f) return;
  const glm::vec4 color = Shade(glm::vec4(glm::vec3(text.color()), text.EffectiveAlpha()), look);
  if (color.w <= 0.002f) return;
  ++stats_.texts;
  const float k = pixelSize / FontAtlas::kBakeSize;
  DecodeUtf8(text.text(), codepoints_);
  // Break into lines at '\n' and, when a line outgrows the rectangle, at its last space.
  lines_.clear();
  const float maxWidth = std::max(r.x1 - r.x0, pixelSize);
  size_t begin = 0, lastSpace = std::string::npos;
  float width = 0.0f, widthAtSpace = 0.0f;
  for (size_t i = 0; i <= codepoints_.size(); ++i) {
    if (i == codepoints_.size() || codepoints_[i] == '\n') {
      lines_.push_back({begin, i, width});
      begin = i + 1, width = 0.0f, lastSpace = std::string::npos;
      continue;
    }
    const uint32_t cp = codepoints_[i];
    float advance = font_.Get(cp).advance * k;
    if (i > begin) advance += font_.Kerning(codepoints_[i - 1], cp) * k;
    if (cp == ' ') lastSpace = i, widthAtSpace = width;
    if (width + advance > maxWidth && lastSpace != std::string::npos && lastSpace > begin) {
      lines_.push_back({begin, lastSpace, widthAtSpace});
      begin = lastSpace + 1;
      lastSpace = std::string::npos;
      // Measure again from the new start up to this character.
      width = 0.0f;
      for (size_t j = begin; j < i; ++j)
        width += font_.Get(codepoints_[j]).advance * k +
                 (j > begin ? font_.Kerning(codepoints_[j - 1], codepoints_[j]) * k : 0.0f);
      advance = font_.Get(cp).advance * k + (i > begin ? font_.Kerning(codepoints_[i - 1], cp) * k : 0.0f);
    }
    width += advance;
  }
  const float lineHeight = (font_.ascent() + font_.descent() + font_.lineGap()) * k;
  const float total = lineHeight * static_cast<float>(lines_.size());
  const glm::vec2 shares = engine::AlignmentShares(text.alignment());
  const float top = r.y0 + (r.y1 - r.y0 - total) * shares.y;
  const bool outlined = Luma(glm::vec3(color)) > 0.55f;
  const float shadow = std::max(1.0f, pixelSize * 0.05f);
  for (size_t li = 0; li < lines_.size(); ++li) {
    const Line& line = lines_[li];
    float pen = r.x0 + (r.x1 - r.x0 - line.width) * shares.x;
    const float baseline = top + lineHeight * static_cast<float>(li) + font_.ascent() * k;
    for (size_t i = line.begin; i < line.end; ++i) {
      const uint32_t cp = codepoints_[i];
      if (i > line.begin) pen += font_.Kerning(codepoints_[i - 1], cp) * k;
      const Glyph& g = font_.Get(cp);
      if (g.w > 0) {
        const PixelRect quad{pen + g.xOffset * k, baseline + g.yOffset * k,
                             pen + (g.xOffset + static_cast<float>(g.w)) * k,
                             baseline + (g.yOffset + static_cast<float>(g.h)) * k};
        const PixelRect texels{static_cast<float>(g.x), static_cast<float>(g.y),
                               static_cast<float>(g.x + g.w), static_cast<float>(g.y + g.h)};
        Quad(quad, texels, color, outlined ? 3.0f : 2.0f, 0.0f, outlined ? shadow * 0.3f : 0.0f,
             outlined ? shadow : 0.0f);
      }
      pen += g.advance * k;
    }
  }
}

// --- batching ---------------------------------------------------------------------------------------------

void UiRenderer::Quad(const PixelRect& r, const PixelRect& uv, glm::vec4 color, float mode, float radius,
                      float p0, float p1) {
  const float hw = (r.x1 - r.x0) * 0.5f, hh = (r.y1 - r.y0) * 0.5f;
  if (hw <= 0 || hh <= 0) return;
  // A batch is drawn by one build of the shader: a quad of another kind ends it (the order is kept).
  const int kind = UiKindOf(mode, radius, p0);
  if (kind != batchKind_) Flush();
  batchKind_ = kind;
  uint8_t c[4];
  for (int i = 0; i < 4; ++i)
    c[i] = static_cast<uint8_t>(std::lround(std::clamp(color[i], 0.0f, 1.0f) * 255.0f));
  if (kind == kPlain) NoteCover(r, c[3]);
  auto vert = [&](float x, float y, float u, float v, float sx, float sy) {
    Vertex vx{x, y, u, v, sx * hw, sy * hh, hw, hh, {c[0], c[1], c[2], c[3]}, mode, radius, p0, p1};
    vertices_.push_back(vx);
  };
  vert(r.x0, r.y0, uv.x0, uv.y0, -1, -1);
  vert(r.x1, r.y0, uv.x1, uv.y0, 1, -1);
  vert(r.x1, r.y1, uv.x1, uv.y1, 1, 1);
  vert(r.x0, r.y0, uv.x0, uv.y0, -1, -1);
  vert(r.x1, r.y1, uv.x1, uv.y1, 1, 1);
  vert(r.x0, r.y1, uv.x0, uv.y1, -1, 1);
  ++stats_.quads;
}

void UiRenderer::SetClip(const Clip& clip) {
  if (clip == current_) return;
  Flush();
  current_ = clip;
}

void UiRenderer::Flush() {
  if (vertices_.size() == batchStart_) return;
  batches_.push_back({batchKind_, current_, batchStart_, vertices_.size() - batchStart_});
  batchStart_ = vertices_.size();
}

void UiRenderer::NoteCover(const PixelRect& r, uint8_t alpha) {
  if (alpha != 255 || current_.on || r.x0 > 0.0f || r.x1 < static_cast<float>(width_)) return;
  // Only whole rows count: a row the band's edge crosses still shows what is under it in some samples.
  if (r.y0 <= 0.0f)
    covered_.top = std::max(covered_.top, static_cast<int>(std::floor(std::min(r.y1, screenHeight_))));
  if (r.y1 >= screenHeight_)
    covered_.bottom = std::max(covered_.bottom, height_ - static_cast<int>(std::ceil(std::max(r.y0, 0.0f))));
}

}  // namespace gles
