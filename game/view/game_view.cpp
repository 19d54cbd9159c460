// The game's view: the walk over the scenes, and the knives and track placed once the camera is known.
#include "game/view/game_view.h"

#include "engine/engine.h"
#include "engine/particles/particle_system.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/render_settings.h"
#include "game/core/const.h"
#include "game/level/knife_model.h"
#include "game/level/level_layout.h"
#include "game/level/platform_manager.h"
#include "game/level/sliceable.h"
#include "game/view/model_looks.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <typeinfo>
#include <utility>

namespace {

constexpr float kTrackHalfWidth = 1.2f;  // shadows fall only where there is track
constexpr float kShadowY = 0.006f;       // a hair above the track's top (y = 0), so the two never fight
// Starting capacities only: the lists grow past them if needed, and clearing them each frame keeps
// the memory.
constexpr size_t kKnivesReserved = 8;
constexpr size_t kTracksReserved = 8;

}  // namespace

GameView::GameView() {
  knifeModels_.reserve(kKnivesReserved);
  tracks_.reserve(kTracksReserved);
}

// Each id is the index its model is about to get, so on the empty list the board is 0, the metal
// 1, the finish 2 and the track 3.
void GameView::AddProps() {
  // First, in this order: the renderer builds models in the order they are described.
  for (auto [kind, id] :
       {std::pair{engine::ModelKind::Board, &board_}, std::pair{engine::ModelKind::Metal, &metal_},
        std::pair{engine::ModelKind::Finish, &finish_},
        std::pair{engine::ModelKind::TrackSegment, &track_}}) {
    *id = static_cast<uint32_t>(models_.size());
    models_.push_back(PropLook(kind));
  }
}

// Describes the props and whatever the loaded templates use, so that a fruit or knife seldom has
// to be described in the middle of a frame. The prop ids are all 0 until AddProps has run, so this
// comes before the first Collect.
void GameView::LoadModels(engine::Engine& engine) {
  if (models_.empty()) AddProps();
  for (const auto& o : engine.assets().objects()) {
    if (auto* s = o->GetComponent<Sliceable>(); s && s->data) FruitModel(*s->data);
    if (auto* k = o->GetComponent<KnifeModel>(); k && k->skin) KnifeModelOf(*k->skin);
  }
}

// Puts the props first even when a fruit or knife is asked for before LoadModels. Models are only
// appended, so an index stays good for the life of the view, but the push may move the array: a
// span taken earlier from Models() must be fetched again.
uint32_t GameView::Describe(engine::ModelDesc desc) {
  if (models_.empty()) AddProps();
  models_.push_back(std::move(desc));
  return static_cast<uint32_t>(models_.size() - 1);
}

// Cached by the address of the data, not its contents: two equal fruits at different addresses get
// two models, and a change to the data after this call does not reach the model.
uint32_t GameView::FruitModel(const SliceableData& fruit) {
  if (auto it = fruit_.find(&fruit); it != fruit_.end()) return it->second;
  engine::ModelDesc d;
  d.kind = engine::ModelKind::Fruit;
  d.fruit = FruitLook(fruit);
  d.icon = fruit.icon;
  return fruit_.emplace(&fruit, Describe(std::move(d))).first->second;
}

uint32_t GameView::KnifeModelOf(const KnifeSkin& skin) {
  if (auto it = knives_.find(&skin); it != knives_.end()) return it->second;
  engine::ModelDesc d;
  d.kind = engine::ModelKind::Knife;
  d.knife = KnifeLook(skin);
  d.icon = skin.icon;
  return knives_.emplace(&skin, Describe(std::move(d))).first->second;
}

// Sorts objects by tag first. An object with one of the handled tags ends its turn there, so
// components such as a particle system on a piece or a board are not looked at; the others are
// searched by component. Knives and tracks are only noted, because the camera and the theme's line
// may come later in the walk.
void GameView::Walk(engine::Scene& scene, engine::SceneDraw& out) {
  for (const auto& owned : scene.objects()) {
    engine::GameObject& o = *owned;
    if (!o.activeInHierarchy() || o.destroyPending()) continue;
    const std::string& tag = o.tag();
    if (tag == Const::TagSlice || tag == Const::TagSliced) {
      engine::GameObject* root = o.parent();
      const Sliceable* s = root ? root->GetComponent<Sliceable>() : nullptr;
      if (!s || !s->data) continue;
      const auto& kids = root->children();
      // A piece is known by its place among the parent's children, so their order must match the
      // order of the slabs in the model. Children past the piece count are not drawn as pieces.
      const int index = static_cast<int>(std::find(kids.begin(), kids.end(), &o) - kids.begin());
      const int count = std::max(1, static_cast<int>(s->data->pieces));
      if (index >= count) continue;
      const glm::mat4 m = o.LocalToWorld();
      // A piece between two in place hides its cut faces inside the fruit: drawn without them.
      auto inPlace = [&](int k) {
        // Places beyond either end count as in place, so an end piece depends on its one
        // neighbour. With four pieces and piece 1 cut loose, pieces 0 and 2 show their cut faces
        // while piece 3 stays closed.
        return k < 0 || k >= count ||
               (kids[static_cast<size_t>(k)]->activeInHierarchy() &&
                !kids[static_cast<size_t>(k)]->destroyPending() &&
                kids[static_cast<size_t>(k)]->CompareTag(Const::TagSlice));
      };
      const bool closed = tag == Const::TagSlice && inPlace(index - 1) && inPlace(index + 1);
      out.items.push_back({m, glm::vec4(1.0f), FruitModel(*s->data), static_cast<uint16_t>(index),
                           static_cast<uint8_t>(closed ? engine::kDrawClosed : 0)});
      if (tag == Const::TagSliced) {
        // A flying piece: its own shadow, fainter and smaller the higher it is.
        const SliceableData& d = *s->data;
        // The fruit is cut along z, centred on its origin. With a length of 0.8 and four pieces a
        // slab is 0.2 long, so piece 0 has its centre at z = -0.3 and piece 3 at z = 0.3.
        const float slab = d.size.z / static_cast<float>(count);
        const glm::vec3 centre(m * glm::vec4(0.0f, d.size.y * 0.5f,
                                             -d.size.z * 0.5f + (static_cast<float>(index) + 0.5f) * slab,
                                             1.0f));
        // The length of the x axis stands for the whole scale, which holds as long as the fruit is
        // scaled evenly.
        const float scale = glm::length(glm::vec3(m[0]));
        // A thin slab still gets a shadow at least 0.6 times as deep as it is wide. The strength
        // is 0.8 on the ground, 0.4 at a height of 1.25 and 0 from 2.5 upwards.
        out.shadows.push_back({centre, glm::vec2(d.size.x, std::max(slab, d.size.x * 0.6f)) * 0.55f * scale,
                               std::clamp(1.0f - centre.y / 2.5f, 0.0f, 1.0f) * 0.8f});
      }
      continue;
    }
    if (tag == Const::TagSliceParent) {
      // The fruit's shadow while any piece is still in place.
      const Sliceable* s = o.GetComponent<Sliceable>();
      if (!s || !s->data) continue;
      bool whole = false;
      for (const engine::GameObject* c : o.children())
        if (c->activeInHierarchy() && c->CompareTag(Const::TagSlice)) whole = true;
      if (whole) {
        const glm::vec3 scale = o.lossyScale();
        out.shadows.push_back(
            {o.position(), glm::vec2(s->data->size.x * scale.x, s->data->size.z * scale.z) * 0.62f, 1.0f});
      }
      continue;
    }
    if (tag == Const::TagDesk || tag == Const::TagMetal || tag == Const::TagFinish) {
      const uint32_t id = tag == Const::TagDesk ? board_ : tag == Const::TagMetal ? metal_ : finish_;
      out.items.push_back({o.LocalToWorld(), glm::vec4(1.0f), id, 0, 0});
      // The finish line is drawn without a shadow.
      if (tag != Const::TagFinish) {
        const glm::vec3 size =
            (tag == Const::TagDesk ? LevelLayout::kDeskSize : LevelLayout::kMetalSize) * o.lossyScale();
        out.shadows.push_back({o.position(), glm::vec2(size.x * 0.62f, size.z * 1.4f), 0.9f});
      }
      continue;
    }
    for (const auto& c : o.components()) {
      // Compares the exact type, which makes the static casts below valid; a class derived from
      // one of these would match no branch.
      const std::type_info& type = typeid(*c);
      if (type == typeid(KnifeModel)) {
        const auto& k = static_cast<const KnifeModel&>(*c);
        if (k.skin && k.enabled()) knifeModels_.push_back({k.skin, k.broken, o.LocalToWorld()});
      } else if (type == typeid(engine::ParticleSystem)) {
        const auto& ps = static_cast<const engine::ParticleSystem&>(*c);
        if (ps.enabled() && ps.particleCount() > 0) out.particles.push_back(&ps);
      } else if (type == typeid(engine::Camera)) {
        const auto& cam = static_cast<const engine::Camera&>(*c);
        // The first enabled main camera wins. The project scene is walked first, so its camera
        // goes before one in the active scene.
        if (cam.enabled() && cam.isMain && !out.hasCamera) {
          out.hasCamera = true;
          out.cameraWorld = o.LocalToWorld();
          out.fieldOfView = cam.fieldOfView;
          out.nearClip = cam.nearClip;
          out.farClip = cam.farClip;
        }
      } else if (type == typeid(PlatformManager)) {
        // Segments are reached through the manager's references, not by tag; an empty reference or
        // an inactive segment is skipped.
        const auto& pm = static_cast<const PlatformManager&>(*c);
        for (const engine::ObjectRef* r :
             {&pm._platform11, &pm._platform12, &pm._platform21, &pm._platform22})
          if (engine::GameObject* seg = r->get(); seg && seg->activeInHierarchy())
            tracks_.push_back(seg->LocalToWorld());
      } else if (type == typeid(engine::RenderSettings)) {
        // The first settings found are kept, here too with the project scene ahead of the active
        // one.
        if (!out.fog) out.fog = static_cast<const engine::RenderSettings*>(c.get());
      } else if (type == typeid(engine::LineRenderer)) {
        // The theme's line, kept with the fog, is the backdrop.
        const auto* line = static_cast<const engine::LineRenderer*>(c.get());
        // Any line serves until one is found on an object that also has RenderSettings; that one
        // replaces it, and a later line without settings cannot take its place.
        if (!sky_ || o.GetComponent<engine::RenderSettings>()) sky_ = line;
      }
    }
  }
}

// Walks both scenes first, then finishes what needed their results: knives need the camera, tracks
// the theme's colour, and the shadow filter the full list.
void GameView::Collect(engine::Engine& engine, engine::SceneDraw& out) {
  knifeModels_.clear();
  tracks_.clear();
  sky_ = nullptr;
  // Shadows already in the list when the call begins are not the walk's own, and the filter at the
  // end leaves them alone.
  const size_t walkShadows = out.shadows.size();
  Walk(engine.projectScene(), out);
  if (engine::Scene* active = engine.activeScene()) Walk(*active, out);
  // Points into the line renderer rather than copying the gradient, so the draw data must not
  // outlive that component.
  out.backdrop = sky_ ? &sky_->colorGradient : nullptr;
  out.groundY = kShadowY;

  // Without a camera there is no left or right to choose, so neither the knives nor their shadows
  // are drawn.
  if (out.hasCamera) {
    // Knives: the handle goes outwards, away from the middle of the view.
    const glm::vec3 eye(out.cameraWorld[3]);
    const glm::vec3 camRight = glm::normalize(glm::normalize(glm::vec3(out.cameraWorld[0])));
    for (const Knife& k : knifeModels_) {
      const glm::vec3 at(k.world[3]);
      // The sign of the offset along the camera's right axis tells the side: negative is left. A
      // knife exactly in the middle counts as right.
      const bool left = glm::dot(at - eye, camRight) < 0.0f;
      const auto flags =
          static_cast<uint8_t>((k.broken ? engine::kDrawBroken : 0) | (left ? engine::kDrawHandleLeft : 0));
      out.items.push_back({k.world, glm::vec4(1.0f), KnifeModelOf(*k.skin), 0, flags});
      // The shadow belongs under the blade, on the side opposite the handle, so its local x offset
      // flips with the handle flag. The strength is full up to a blade height of 0.5, 0.7 at 1.0,
      // and stays at 0.25 from 1.75 up.
      const glm::vec3 blade(k.world * glm::vec4(left ? 0.12f : -0.12f, -0.08f, 0.0f, 1.0f));
      out.shadows.push_back({blade, glm::vec2(0.5f, 0.12f), std::clamp(1.3f - blade.y * 0.6f, 0.25f, 1.0f)});
    }
  }
  // Track segments, tinted by the theme so the lanes sit in its colours.
  glm::vec4 trackTint(0.9f, 0.9f, 0.92f, 1.0f);
  // Takes 28% of the gradient's end colour: a red of 0.9 against a theme red of 0.4 becomes 0.648
  // + 0.112 = 0.76. Without a line the plain light grey stays.
  if (sky_) trackTint = glm::mix(trackTint, sky_->colorGradient.Evaluate(1.0f), 0.28f);
  for (const glm::mat4& seg : tracks_)
    out.items.push_back({seg, trackTint, track_, 0, engine::kDrawAlwaysInView});

  // Off the track there is nothing for a shadow to fall on; a faint one is not worth its pixels.
  auto& shadows = out.shadows;
  // Runs after the knives have added their shadows, so theirs are filtered as well. Knife shadows
  // never fall below 0.25 and can only go for their x; a flying piece's shadow also goes once it
  // is about 2.47 high.
  shadows.erase(std::remove_if(shadows.begin() + static_cast<std::ptrdiff_t>(walkShadows), shadows.end(),
                               [](const engine::ShadowItem& s) {
                                 return std::fabs(s.caster.x) > kTrackHalfWidth || s.strength <= 0.01f;
                               }),
                shadows.end());
}
