// The game's side of the 3D view: each frame it walks the project scene and the active one and tells the
// renderer, as plain draw items, what to draw: fruit pieces (tags "Slice"/"Sliced" under a Sliceable),
// boards ("Desk"), metal blocks ("Metal"), the finish line ("Finish"), every KnifeModel with its handle
// away from the middle of the view, the PlatformManager's track segments tinted by the theme, soft blob
// shadows under them, the main Camera, the RenderSettings' fog, the theme's gradient line as the backdrop
// and every ParticleSystem. Models are described once (model_looks.h) when the templates are loaded, or
// when first met.
//
// Bound in the project container as the engine::SceneView the renderer draws; lives as long as it.
#pragma once

#include "engine/render/scene_view.h"

#include <glm/mat4x4.hpp>

#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

namespace engine {
class Engine;
class LineRenderer;
class Scene;
}  // namespace engine
class KnifeSkin;
class SliceableData;

class GameView final : public engine::SceneView {
 public:
  GameView();

  void LoadModels(engine::Engine& engine) override;
  void Collect(engine::Engine& engine, engine::SceneDraw& out) override;
  std::span<const engine::ModelDesc> Models() const override { return models_; }

  // The model of a fruit or a knife skin, described when first asked for.
  uint32_t FruitModel(const SliceableData& fruit);
  uint32_t KnifeModelOf(const KnifeSkin& skin);

 private:
  struct Knife {
    const KnifeSkin* skin;
    bool broken;
    glm::mat4 world;
  };

  void AddProps();
  uint32_t Describe(engine::ModelDesc desc);  // appended to Models(): its index
  void Walk(engine::Scene& scene, engine::SceneDraw& out);

  std::vector<engine::ModelDesc> models_;
  std::unordered_map<const SliceableData*, uint32_t> fruit_;
  std::unordered_map<const KnifeSkin*, uint32_t> knives_;
  uint32_t board_ = 0, metal_ = 0, finish_ = 0, track_ = 0;

  // This frame's findings that wait for the whole walk (reused).
  std::vector<Knife> knifeModels_;
  std::vector<glm::mat4> tracks_;
  const engine::LineRenderer* sky_ = nullptr;
};
