// Shared screen pieces.
#include "game/screens/screen_parts.h"

#include "engine/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/safe_area.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "game/screens/button_helper.h"
#include "game/screens/ui_builder.h"

namespace ScreenParts {

namespace ui = UiBuilder;

namespace {
// Assembles the panel, offer button and switch row that screens reuse, and attaches click sounds.
// PanelWithCard fixes the child names and the CanvasGroup that the ScreenAnimations clips address
// by path. SwitchRow pairs a Toggle with a SwitchKnob, which reads the toggle each frame to place
// the knob.
constexpr glm::vec4 kMuted{0.72f, 0.72f, 0.76f, 1};     // a switch when off
constexpr glm::vec4 kSwitchOn{0.30f, 0.80f, 0.42f, 1};  // a switch when on
}  // namespace

// Reads the toggle's state instead of listening for changes, so the knob follows however the
// toggle was set. Only x moves; y is kept.
void SwitchKnob::LateUpdate() {
  auto* rt = gameObject().GetComponent<engine::RectTransform>();
  if (!rt || !toggle) return;
  rt->anchoredPosition({toggle->isOn() ? onX : offX, rt->anchoredPosition().y});
}

Card PanelWithCard(engine::Scene& s, const std::string& name, engine::GameObject& parent, glm::vec2 cardSize,
                   bool framed) {
  engine::GameObject& panel = ui::Fill(s, name, parent);
  panel.AddComponent<engine::CanvasGroup>();
  ui::Panel(s, "Backdrop", panel, ui::kPanel);  // takes the touches: nothing under the screen reacts
  // The backdrop is a sibling of this frame, not a child, so it covers the whole panel while the
  // card keeps to the safe area.
  engine::GameObject& safe = ui::Fill(s, "Safe", panel);
  safe.AddComponent<engine::SafeArea>();
  engine::GameObject& card = ui::Object(s, "Card", safe, {0.5f, 0.5f}, cardSize);
  if (framed) {
    auto& img = card.AddComponent<engine::Image>();
    img.sprite("rounded");
    img.color(ui::kCard);
  }
  // Off until an animator clip or its owner switches it on, so it neither shows nor takes touches
  // before then.
  panel.SetActive(false);
  return {panel, card};
}

engine::Button& OfferButton(engine::Scene& s, const std::string& name, engine::GameObject& parent,
                            glm::vec2 offset, const std::string& caption) {
  engine::Button& b = ui::Button(s, name, parent, {0.5f, 0.5f}, {720, 200}, offset, caption, ui::kGreen, 60);
  // The caption is looked up by the name "Caption"; without such a child the button keeps its
  // default layout.
  if (engine::GameObject* c = b.gameObject().FindChild("Caption"))
    engine::RectTransform::Ensure(*c).Stretch(150, 0, 30, 0);  // room for the mark on the left
  auto& mark = ui::Object(s, "VideoMark", b.gameObject(), {0.0f, 0.5f}, {110, 110}, {100, 0})
                   .AddComponent<engine::Image>();
  mark.sprite("video");
  mark.color(ui::kWhite);
  // The mark lies on the button, so a touch on it has to reach the button.
  mark.raycastTarget(false);
  return b;
}

engine::Toggle& SwitchRow(engine::Scene& s, const std::string& name, engine::GameObject& parent,
                          const std::string& caption, float height) {
  // Created with zero width. The caption hangs from the row's left edge and the switch from its
  // right edge, so the row needs a width set on it for the two to stand apart.
  engine::GameObject& row = ui::Object(s, name, parent, {0.5f, 1.0f}, {0, height});
  engine::Text& label =
      ui::Label(s, "Caption", row, {0.0f, 0.5f}, {420, height}, 64, {230, 0}, caption, ui::kInk);
  label.alignment(engine::TextAnchor::MiddleLeft);

  engine::GameObject& sw = ui::Object(s, "Switch", row, {1.0f, 0.5f}, {200, 100}, {-100, 0});
  auto& track = sw.AddComponent<engine::Image>();
  track.sprite("pill");
  track.color(kMuted);
  auto& toggle = sw.AddComponent<engine::Toggle>();
  // Covers the muted track while the toggle is on; hiding it when off lets the grey show through.
  auto& on = ui::Fill(s, "On", sw).AddComponent<engine::Image>();
  on.sprite("pill");
  on.color(kSwitchOn);
  on.raycastTarget(false);
  toggle.graphic(&on);
  // A sibling of "On", not its child, so it stays visible when that face is hidden; made after it,
  // so it is drawn on top.
  engine::GameObject& knobObj = ui::Object(s, "Knob", sw, {0.5f, 0.5f}, {84, 84}, {50, 0});
  auto& knob = knobObj.AddComponent<engine::Image>();
  knob.sprite("circle");
  knob.color(ui::kWhite);
  knob.raycastTarget(false);
  auto& slide = knobObj.AddComponent<SwitchKnob>();
  slide.toggle = &toggle;
  // The 84 wide knob centred at 50 reaches 92, which leaves 8 units to the end of the 200 wide
  // track at 100; the left end mirrors it.
  slide.onX = 50;
  slide.offX = -50;
  return toggle;
}

// Pointers must not be null, as each is used unchecked. Nothing looks for an existing
// ButtonHelper, so pass a button only once.
void ClickSounds(std::initializer_list<engine::Button*> buttons) {
  for (engine::Button* b : buttons) b->gameObject().AddComponent<ButtonHelper>();
}

}  // namespace ScreenParts
