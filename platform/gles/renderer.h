// The game's renderer on OpenGL ES 3.0 (desktop GLES through Mesa, WebGL 2, phones): the running scene's
// 3D view (SceneRenderer), then its UI (UiRenderer), with the shop icons drawn from the skins' own models
// into the sprite atlas. Knows nothing of windows: the caller owns the context and the framebuffer.
//
// What the 3D view shows comes from the engine::SceneView bound in the engine's project container (the
// game's view); without one only the UI is drawn, over the default clear colour.
//
// Life: Init in a current context builds the CPU side once (models, font, sprites) and every GL object;
// when the context is lost, ContextLost forgets the GL names and the next Init rebuilds them from the
// kept CPU copies. Render draws one frame; stats() tells what it took.
#pragma once

#include "engine/render/scene_view.h"
#include "platform/gles/scene_renderer.h"
#include "platform/gles/ui_renderer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Engine;
}

namespace gles {

struct FrameStats {
  int drawCalls = 0;
  int triangles = 0;
  SceneStats scene;
  UiStats ui;
};

class Renderer {
 public:
  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // False with a one-line `error` when the GL side cannot be made (a shader the driver refuses, say).
  bool Init(engine::Engine& engine, std::string* error);
  // The CPU side alone (models, font, sprites): needs no context, so it may run on a worker while the
  // window opens, as long as nothing else touches the engine or this renderer meanwhile. Init skips it
  // when it has run.
  void PrepareCpu(engine::Engine& engine);
  // Before Init: leaves the models and the shop icons out of it, for BuildDeferredModels once the first
  // frame is up (the boot screen draws no model; one met meanwhile is built when first seen, as always).
  void DeferModels() { deferModels_ = true; }
  // Before Init: leaves only the shop icons out of it (the models are still made), for BuildDeferredModels
  // once the first frame is up: drawing them would hold up the first frame, and the boot screen shows none.
  void DeferIcons() { deferIcons_ = true; }
  void BuildDeferredModels(engine::Engine& engine);  // no-op unless deferred; the context must be current
  void ContextLost();
  void Release();  // deletes the GL objects; the context must be current
  bool ready() const { return ready_; }

  void Render(engine::Engine& engine, int width, int height);
  const FrameStats& stats() const { return stats_; }
  const SpriteAtlas& sprites() const { return sprites_; }

  // The game's app icon (the starter fruit cut by the starter knife on the first theme's colours), drawn
  // into the bound framebuffer's bottom-left `size` square; `maskable` keeps the models inside the
  // central circle a launcher may cut the icon to. Init must have succeeded.
  void DrawAppIcon(engine::Engine& engine, int size, bool maskable);

  // The framebuffer just drawn as RGBA rows from the top, opaque.
  static bool ReadPixels(int width, int height, std::vector<uint8_t>* rgba);
  // The scene as its main camera sees it (no UI), drawn off screen at `width` x `height` and read back
  // as ReadPixels gives it: the developer panel's picture export. False with `error`.
  bool CaptureScene(engine::Engine& engine, int width, int height, std::vector<uint8_t>* rgba,
                    std::string* error);

 private:
  void BuildModels(engine::Engine& engine);  // the view's templates described and their meshes built
  void RenderScene(engine::Engine& engine, int width, int height, DrawCounter& counter,
                   CoveredRows covered = {});  // the view, collected
  void DrawIcons(engine::Engine& engine);

  GlState gl_;  // what both passes last set of GL's state; forgotten at the start of each frame
  FontAtlas font_;
  SpriteAtlas sprites_;
  SceneRenderer scene_{gl_};
  UiRenderer ui_{font_, sprites_, gl_};
  engine::SceneDraw draw_;  // this frame's view, refilled each frame
  bool cpuReady_ = false;
  bool deferModels_ = false;
  bool deferIcons_ = false;
  bool ready_ = false;
  FrameStats stats_;
};

// Writes RGBA pixels (rows from the top) as a PNG file. False with `error` naming the file.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
              std::string* error);

}  // namespace gles
