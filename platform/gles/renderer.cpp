// The renderer: set-up, context loss, the frame, icons from models, read-back and PNG files.
#include "platform/gles/renderer.h"

#include "engine/core/log.h"
#include "engine/engine.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace gles {

namespace {

// A camera placed at `eye` looking at `target`, as the engine's objects place one (looking along +z).
glm::mat4 LookFrom(glm::vec3 eye, glm::vec3 target) {
  // The eye and target must differ, and the view must not run straight up or down: the cross
  // product with the up axis would vanish and normalising it give NaNs. For a view along +z, r
  // comes out as +x and u as +y.
  const glm::vec3 f = glm::normalize(target - eye);
  const glm::vec3 r = glm::normalize(glm::cross(glm::vec3(0, 1, 0), f));
  const glm::vec3 u = glm::cross(f, r);
  glm::mat4 world(1.0f);
  world[0] = glm::vec4(r, 0);
  world[1] = glm::vec4(u, 0);
  world[2] = glm::vec4(f, 0);
  world[3] = glm::vec4(eye, 1);
  return glm::inverse(world);
}

// Null when the container holds no SceneView; the callers check for it and go on without models.
engine::SceneView* ViewOf(engine::Engine& engine) {
  return engine.container().TryResolve<engine::SceneView>();
}

}  // namespace

Renderer::Renderer() = default;
Renderer::~Renderer() = default;

// Runs its work once. A lost context does not reset cpuReady_, so a later Init reuses the models,
// font and sprites prepared here. The font comes before the sprites because they are set up from
// it.
void Renderer::PrepareCpu(engine::Engine& engine) {
  if (cpuReady_) return;
  if (!deferModels_) BuildModels(engine);
  std::string fontError;
  if (!font_.Init(&fontError)) engine::Log::Get().Error(fontError);  // the game still plays, without text
  sprites_.Init(font_);
  cpuReady_ = true;
}

// Needs a current context, and can be called again after ContextLost or Release. A failure in
// either half resets both and leaves ready_ false, so Render draws nothing.
bool Renderer::Init(engine::Engine& engine, std::string* error) {
  PrepareCpu(engine);
  if (!scene_.InitGL(error) || !ui_.InitGL(error)) {
    ContextLost();
    return false;
  }
  // Icons are pictures of the models, so they need both the models and the GL side. If either is
  // deferred, BuildDeferredModels draws them later.
  if (!deferModels_ && !deferIcons_) DrawIcons(engine);
  ready_ = true;
  return true;
}

// Does nothing before a successful Init or when nothing was put off. Clearing both flags makes a
// second call harmless and lets an Init after a lost context draw the icons itself.
void Renderer::BuildDeferredModels(engine::Engine& engine) {
  if (!(deferModels_ || deferIcons_) || !ready_) return;
  if (deferModels_) BuildModels(engine);
  deferModels_ = deferIcons_ = false;
  DrawIcons(engine);
}

void Renderer::BuildModels(engine::Engine& engine) {
  engine::SceneView* view = ViewOf(engine);
  if (!view) return;
  view->LoadModels(engine);
  scene_.SyncModels(view->Models());
}

void Renderer::ContextLost() {
  scene_.ContextLost();
  ui_.ContextLost();
  ready_ = false;
}

// Unlike ContextLost, this is for a context that is still current, since GL objects can only be
// deleted there.
void Renderer::Release() {
  scene_.ReleaseGL();
  ui_.ReleaseGL();
  ready_ = false;
}

void Renderer::Render(engine::Engine& engine, int width, int height) {
  DrawCounter counter;
  // Cleared before the ready check, so a skipped frame reports zeros and not the previous frame's
  // figures.
  stats_ = {};
  if (!ready_) return;
  gl_.Forget();  // whatever ran between two frames may have set GL's state
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  gl_.Viewport(0, 0, width, height);
  gl_.Set(GlState::kScissorTest, false);
  // The UI is built before the scene because the scene takes the rows it covers, but drawn after
  // it so that it lies on top.
  ui_.Build(engine, width, height);
  RenderScene(engine, width, height, counter, ui_.covered());
  ui_.Draw(counter);
  gl_.BindVertexArray(0);  // a caller's buffer calls between frames change no vertex array of ours
  stats_.drawCalls = counter.calls;
  stats_.triangles = counter.triangles;
  stats_.scene = scene_.stats();
  stats_.ui = ui_.stats();
}

// Shared by Render and CaptureScene, which bind the framebuffer and set the viewport first.
// Without a view, the scene is rendered from an empty draw list.
void Renderer::RenderScene(engine::Engine& engine, int width, int height, DrawCounter& counter,
                           CoveredRows covered) {
  draw_.Clear();
  if (engine::SceneView* view = ViewOf(engine)) {
    view->Collect(engine, draw_);
    scene_.SyncModels(view->Models());  // models first met this frame
  }
  scene_.Render(draw_, width, height, counter, covered);
}

// Works in two passes: first it lists each icon's meshes, camera and radius, then it draws them
// all through one framebuffer whose colour target is the atlas texture.
void Renderer::DrawIcons(engine::Engine& engine) {
  // Every skin's shop icon is its own model, drawn once into its cell of the sprite atlas.
  struct Icon {
    std::string name;
    std::vector<ModelInstance> models;
    glm::mat4 view;
    float radius;
  };
  std::vector<Icon> icons;
  const engine::SceneView* view = ViewOf(engine);
  const std::span<const engine::ModelDesc> models =
      view ? view->Models() : std::span<const engine::ModelDesc>();
  // The id is the model's position in Models(), the same number the scene's mesh look-ups take, so
  // entries without an icon still count.
  for (uint32_t id = 0; id < models.size(); ++id) {
    const engine::ModelDesc& d = models[id];
    if (d.icon.empty()) continue;
    if (d.kind == engine::ModelKind::Fruit) {
      Icon icon{d.icon, {}, {}, 0.0f};
      // Pieces are asked for from 0 upwards until kNoMesh, so the number of pieces need not be
      // known here.
      for (int k = 0;; ++k) {
        const MeshId mesh = scene_.FruitPieceMesh(id, k);
        if (mesh == kNoMesh) break;
        icon.models.push_back({mesh, glm::mat4(1.0f), glm::vec4(1.0f)});
      }
      const glm::vec3 size = d.fruit.size;
      const glm::vec3 centre(0.0f, size.y * 0.5f, 0.0f);
      // Half the diagonal of the size: the radius of a sphere around the whole box. A fruit of 1 x
      // 1 x 1 gives about 0.87.
      icon.radius = glm::length(size) * 0.5f;
      icon.view =
          LookFrom(centre + glm::normalize(glm::vec3(0.35f, 0.55f, -1.0f)) * icon.radius * 4.2f, centre);
      icons.push_back(std::move(icon));
    } else if (d.kind == engine::ModelKind::Knife) {
      Icon icon{d.icon, {}, {}, 0.0f};
      // Shown at a slant, blade up and to the left, as a shop shelf would.
      glm::mat4 m = glm::rotate(glm::mat4(1.0f), glm::radians(-35.0f), glm::vec3(0, 0, 1));
      // glm multiplies on the right, so the shift acts on the knife first and the turn follows,
      // about the shifted origin.
      m = glm::translate(m, glm::vec3(-0.08f, 0.05f, 0.0f));
      icon.models.push_back({scene_.KnifeMesh(id, false, false), m, glm::vec4(1.0f)});
      icon.radius = 0.58f;
      icon.view = LookFrom(glm::vec3(0.1f, 0.25f, -2.4f), glm::vec3(0.0f));
      icons.push_back(std::move(icon));
    }
  }
  if (icons.empty()) return;
  // The atlas texture is attached as the colour target below, so it is uploaded first.
  sprites_.Upload();
  GLuint fbo = 0, depth = 0;
  glGenFramebuffers(1, &fbo);
  glGenRenderbuffers(1, &depth);
  glBindRenderbuffer(GL_RENDERBUFFER, depth);
  // As large as the atlas, so every cell finds its depth values at the same coordinates as its
  // colours.
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, SpriteAtlas::kSize, SpriteAtlas::kSize);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sprites_.texture(), 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
    DrawCounter counter;
    gl_.Forget();
    for (const Icon& icon : icons) {
      const SpriteRect* cell = sprites_.Reserve(icon.name);
      // Without a free cell the remaining icons are skipped; the clean-up after the loop still
      // runs.
      if (!cell) break;
      gl_.Viewport(cell->x, cell->y, cell->size, cell->size);
      // glClear ignores the viewport and obeys the scissor: without it, each icon's clear would
      // wipe the whole atlas.
      gl_.Set(GlState::kScissorTest, true);
      gl_.Scissor(cell->x, cell->y, cell->size, cell->size);
      glClearColor(0, 0, 0, 0);
      glClearDepthf(1.0f);
      // A depth clear has no effect while depth writes are masked off.
      gl_.DepthMask(true);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      gl_.Set(GlState::kScissorTest, false);
      // Rows go down the atlas, so the picture is drawn upside down into its cell.
      const float distance = glm::length(glm::vec3(glm::inverse(icon.view)[3]));
      // The angle at which a sphere of the icon's radius, plus 8 %, just fits. For the knife: 0.58
      // * 1.08 / 2.415 = 0.259, so about 30 degrees. The limits keep asin's argument below 1 and
      // the divisor above zero.
      const float fov = 2.0f * std::asin(std::min(0.95f, icon.radius * 1.08f / std::max(distance, 0.01f)));
      const glm::mat4 proj =
          glm::scale(glm::mat4(1.0f), glm::vec3(1, -1, 1)) * glm::perspective(fov, 1.0f, 0.05f, 50.0f);
      // The negative y scale reverses the triangles' winding on screen, hence the flag.
      scene_.DrawModels(icon.models, icon.view, proj, counter, /*flipped=*/true);
    }
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteRenderbuffers(1, &depth);
  glDeleteFramebuffers(1, &fbo);
}

// Draws into whatever framebuffer the caller has bound, from its lower left corner. The models'
// meshes must already be in the scene.
void Renderer::DrawAppIcon(engine::Engine& engine, int size, bool maskable) {
  // The first theme's gradient, top to bottom, one cleared row at a time (a build-time picture: no shader).
  constexpr glm::vec3 kTop(1.0f, 0.494f, 0.373f), kBottom(0.996f, 0.706f, 0.482f);  // #ff7e5f, #feb47b
  glViewport(0, 0, size, size);
  glEnable(GL_SCISSOR_TEST);
  for (int y = 0; y < size; ++y) {
    // GL counts rows from the bottom, so t = 0 is the lowest row and takes kBottom. The max keeps
    // a picture one pixel high from dividing by zero.
    const float t = static_cast<float>(y) / static_cast<float>(std::max(1, size - 1));
    const glm::vec3 c = glm::mix(kBottom, kTop, t);
    glScissor(0, y, size, 1);
    glClearColor(c.x, c.y, c.z, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  // With the scissor still on, the depth clear below would reach only the last row.
  glDisable(GL_SCISSOR_TEST);
  glClearDepthf(1.0f);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);

  // The first fruit and the first knife the view describes (its templates come in catalogue order).
  const engine::SceneView* source = ViewOf(engine);
  const std::span<const engine::ModelDesc> described =
      source ? source->Models() : std::span<const engine::ModelDesc>();
  int fruit = -1, knife = -1;
  for (size_t id = 0; id < described.size(); ++id) {
    if (described[id].kind == engine::ModelKind::Fruit && fruit < 0) fruit = static_cast<int>(id);
    if (described[id].kind == engine::ModelKind::Knife && knife < 0) knife = static_cast<int>(id);
  }
  std::vector<ModelInstance> models;
  if (fruit >= 0) {
    // The pieces drawn just apart, as at the moment of the cut, scaled to a knife's length.
    const glm::vec3 fruitSize = described[static_cast<size_t>(fruit)].fruit.size;
    // Brings the fruit's diagonal to 0.75: a diagonal of 0.5 is scaled by 1.5. The lower limit
    // avoids dividing by a size of zero.
    const float scale = 0.75f / std::max(0.1f, glm::length(fruitSize));
    for (int k = 0;; ++k) {
      const MeshId id = scene_.FruitPieceMesh(static_cast<uint32_t>(fruit), k);
      if (id == kNoMesh) break;
      const float side = k == 0 ? -1.0f : 1.0f;
      // Read the steps from the last to the first: the piece is centred in height on the origin,
      // scaled, tilted, then moved. Piece 0 goes towards -x, the others towards +x.
      glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(side * 0.05f, -0.12f, 0.0f));
      m = glm::rotate(m, glm::radians(side * 8.0f), glm::vec3(0, 0, 1));
      m = glm::scale(m, glm::vec3(scale));
      m = glm::translate(m, glm::vec3(0.0f, -fruitSize.y * 0.5f, 0.0f));
      models.push_back({id, m, glm::vec4(1.0f)});
    }
  }
  if (knife >= 0) {
    // The eye is at z = -2.6, so a z of -0.35 puts the knife in front of the fruit.
    glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(0.02f, 0.1f, -0.35f));
    m = glm::rotate(m, glm::radians(-50.0f), glm::vec3(0, 0, 1));
    models.push_back({scene_.KnifeMesh(static_cast<uint32_t>(knife), false, false), m, glm::vec4(1.0f)});
  }
  // A maskable icon's launcher may keep only the central circle of 80 % of its width.
  const float radius = maskable ? 0.78f : 0.6f;
  const glm::mat4 view = LookFrom(glm::vec3(0.15f, 0.35f, -2.6f), glm::vec3(0.0f));
  const float distance = glm::length(glm::vec3(glm::inverse(view)[3]));
  // The larger radius widens the angle and so shrinks the subject: 0.6 gives about 26 degrees and
  // 0.78 about 34, which leaves the models at roughly three quarters of their usual size.
  const float fov = 2.0f * std::asin(std::min(0.95f, radius / distance));
  const glm::mat4 proj = glm::perspective(fov, 1.0f, 0.05f, 50.0f);
  DrawCounter counter;
  gl_.Forget();  // the clears above set GL's state directly
  scene_.DrawModels(models, view, proj, counter);
}

// Reads the framebuffer bound at the moment and returns its rows top first. On failure `rgba` is
// left as it was.
bool Renderer::ReadPixels(int width, int height, std::vector<uint8_t>* rgba) {
  if (width <= 0 || height <= 0) return false;
  const size_t row = static_cast<size_t>(width) * 4;
  std::vector<uint8_t> raw(row * static_cast<size_t>(height));
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  // An error still pending from an earlier GL call also ends up here and fails the read.
  if (glGetError() != GL_NO_ERROR) return false;
  rgba->resize(raw.size());
  // GL delivers the bottom row first: in a picture 3 rows high, row 0 is copied from raw row 2.
  for (int y = 0; y < height; ++y)
    std::copy_n(&raw[static_cast<size_t>(height - 1 - y) * row], row, &(*rgba)[static_cast<size_t>(y) * row]);
  // Forces the picture opaque, whatever alpha the drawing left behind.
  for (size_t i = 3; i < rgba->size(); i += 4) (*rgba)[i] = 255;
  return true;
}

// Draws the scene without the UI into buffers of its own. `error` must not be null, as it is
// written on each failure.
bool Renderer::CaptureScene(engine::Engine& engine, int w, int h, std::vector<uint8_t>* rgba,
                            std::string* error) {
  if (!ready_ || w <= 0 || h <= 0) {
    *error = "the renderer is not ready or the picture has no size";
    return false;
  }
  GLuint fbo = 0, buffers[2] = {0, 0};
  glGenFramebuffers(1, &fbo);
  glGenRenderbuffers(2, buffers);
  glBindRenderbuffer(GL_RENDERBUFFER, buffers[0]);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
  glBindRenderbuffer(GL_RENDERBUFFER, buffers[1]);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, w, h);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers[0]);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, buffers[1]);
  bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (ok) {
    gl_.Forget();
    gl_.Viewport(0, 0, w, h);
    gl_.Set(GlState::kScissorTest, false);
    DrawCounter counter;
    RenderScene(engine, w, h, counter);
    // The read has to happen while the off-screen framebuffer is still bound.
    ok = ReadPixels(w, h, rgba);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteRenderbuffers(2, buffers);
  glDeleteFramebuffers(1, &fbo);
  if (!ok) {
    *error = "the scene could not be drawn off screen";
    return false;
  }
  return true;
}

// Expects tightly packed RGBA rows, top row first, which is what ReadPixels produces.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
              std::string* error) {
  // The sizes are widened before multiplying, so a large picture cannot overflow an int. Spare
  // bytes at the end of `rgba` are ignored.
  if (width <= 0 || height <= 0 ||
      rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
    *error = "no picture to write to '" + path + "'";
    return false;
  }
  if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
    *error = "cannot write the picture '" + path + "'";
    return false;
  }
  return true;
}

}  // namespace gles
