// The run's hints and the rage glow.
#include "game/screens/run_hints_builder.h"

#include "engine/engine.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/screens/hold_hint.h"
#include "game/screens/metal_warning.h"
#include "game/screens/rage_glow.h"
#include "game/screens/ui_builder.h"

namespace {

constexpr glm::vec4 kRageColor{1.0f, 0.36f, 0.12f, 0.0f};  // hot orange; its alpha follows rage mode
constexpr float kGlowWidth = 0.07f;                        // each side's strip, a share of the view's width
constexpr glm::vec4 kGhost{1.0f, 1.0f, 1.0f, 0.85f};
constexpr glm::vec4 kDanger{0.88f, 0.1f, 0.1f, 0.95f};

engine::Image& Picture(engine::Scene& s, const char* name, engine::GameObject& parent, glm::vec2 anchor,
                       glm::vec2 size, glm::vec2 offset, const char* sprite, glm::vec4 color) {
  auto& img = UiBuilder::Object(s, name, parent, anchor, size, offset).AddComponent<engine::Image>();
  img.sprite(sprite);
  img.color(color);
  img.raycastTarget(false);
  return img;
}

}  // namespace

void BuildRageGlow(engine::Scene& s, engine::GameObject& hud) {
  engine::GameObject& glowObj = s.CreateObject("RageGlow", &hud);
  engine::RectTransform::Ensure(glowObj).Stretch();
  RageGlow& glow = glowObj.AddComponent<RageGlow>();
  for (int i = 0; i < 2; ++i) {
    const bool left = i == 0;
    engine::GameObject& strip = s.CreateObject(left ? "Left" : "Right", &glowObj);
    auto& rt = engine::RectTransform::Ensure(strip);
    rt.anchorMin({left ? 0.0f : 1.0f - kGlowWidth, 0.0f});
    rt.anchorMax({left ? kGlowWidth : 1.0f, 1.0f});
    rt.sizeDelta({0, 0});
    auto& image = strip.AddComponent<engine::Image>();
    image.sprite(left ? "edge_glow_left" : "edge_glow_right");
    image.color(kRageColor);
    image.raycastTarget(false);
    image.enabled(false);
    glow.glows[static_cast<size_t>(i)] = &image;
  }
}

void BuildRunHints(engine::Scene& s, engine::GameObject& hudSafe, const RunHintTargets& t) {
  using UiBuilder::Label;

  // Ghost thumbs low on each half, where the thumbs rest, each over HOLD on a dark pill that reads on any
  // track.
  auto& hint = s.CreateObject("HoldHint").AddComponent<HoldHint>();
  auto& warning = s.CreateObject("MetalWarning").AddComponent<MetalWarning>();
  for (int i = 0; i < 2; ++i) {
    const bool main = i == 0;
    const float x = main ? 0.75f : 0.25f;
    engine::GameObject& ghost = UiBuilder::Object(s, main ? "GhostThumbRight" : "GhostThumbLeft", hudSafe,
                                                  {x, 0.0f}, {360, 460}, {0, 520});
    ghost.AddComponent<engine::CanvasGroup>();
    Picture(s, "Thumb", ghost, {0.5f, 1.0f}, {260, 260}, {0, -140}, "thumb", kGhost);
    Picture(s, "HoldBack", ghost, {0.5f, 0.0f}, {240, 96}, {0, 80}, "pill", UiBuilder::kPanel);
    Label(s, "Hold", ghost, {0.5f, 0.0f}, {240, 96}, 60, {0, 80}, "HOLD");
    ghost.SetActive(false);
    hint.ghosts[static_cast<size_t>(i)] = &ghost;

    // The "LIFT!" tag: an up arrow over the word on a red card, below the knife where the thumb rests, so
    // the block coming up the lane stays in view.
    engine::GameObject& tag =
        UiBuilder::Object(s, main ? "LiftTagRight" : "LiftTagLeft", hudSafe, {x, 0.25f}, {280, 230}, {0, 0});
    Picture(s, "Card", tag, {0.5f, 0.5f}, {280, 230}, {0, 0}, "rounded", kDanger);
    Picture(s, "Arrow", tag, {0.5f, 1.0f}, {110, 110}, {0, -66}, "arrow_up", UiBuilder::kWhite);
    Label(s, "Lift", tag, {0.5f, 0.0f}, {280, 100}, 76, {0, 60}, "LIFT!");
    tag.SetActive(false);
    warning.tags[static_cast<size_t>(i)] = &tag;
  }
  hint.knives = {t.mainKnife, t.secondKnife};
  warning.pools = {t.mainPool, t.secondPool};
  warning.runner = t.runner;
}

void ConnectRunHints(engine::Scene& s, const engine::GameObject& menu) {
  if (engine::GameObject* o = s.Find("HoldHint"))
    if (auto* hint = o->GetComponent<HoldHint>()) hint->menu = &menu;
  if (engine::GameObject* o = s.Find("MetalWarning"))
    if (auto* warning = o->GetComponent<MetalWarning>()) warning->menu = &menu;
}
