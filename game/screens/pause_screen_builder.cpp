// The pause button and panel. The panel has no slide or fade: the clock that would play them is stopped.
#include "game/screens/pause_screen_builder.h"

#include "engine/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/safe_area.h"
#include "game/core/controls.h"
#include "game/screens/pause_menu.h"
#include "game/screens/screen_parts.h"
#include "game/screens/ui_builder.h"

namespace {
namespace ui = UiBuilder;

// Builds the pause button and the pause panel under one root object and hooks both to a PauseMenu
// component on that root. The component is created first, then given the menu, the knife controls,
// the button object and the panel as each becomes available. The two click listeners call straight
// into it. Both buttons are also registered by name, and the finished component is bound in the
// scene's container before it is returned.
struct PauseLayout {
  // Where the menu's gear is: the menu is gone while a run is on, and the HUD keeps the corner free.
  static constexpr glm::vec2 kButtonSize{150.0f, 150.0f};
  // Measured from the top-left anchor, so x is positive to go right and y negative to go down into
  // the view.
  static constexpr glm::vec2 kButtonOffset{110.0f, -110.0f};
  static constexpr glm::vec2 kIconSize{90.0f, 90.0f};
  static constexpr glm::vec2 kCardSize{860.0f, 700.0f};
  static constexpr int kTitleFont = 110;
  static constexpr glm::vec2 kResumeSize{620.0f, 170.0f};
};

engine::Image& Icon(engine::Scene& s, engine::GameObject& parent, const char* sprite, glm::vec2 size,
                    glm::vec2 offset) {
  auto& img = ui::Object(s, "Icon", parent, {0.5f, 0.5f}, size, offset).AddComponent<engine::Image>();
  img.sprite(sprite);
  img.color(ui::kInk);
  // The icon lies over the button, so it must let touches through to it.
  img.raycastTarget(false);
  return img;
}

}  // namespace

PauseMenu& BuildPauseScreen(engine::Scene& s, engine::GameObject& canvas, ControlRegistry& controls,
                            engine::GameObject& menu, engine::GameObject& knifeControls) {
  engine::GameObject& root = ui::Fill(s, "PauseScreen", canvas);
  // Sits on the root, not on the button or the panel: both of those start inactive, and the root
  // stays active above them.
  PauseMenu& pause = root.AddComponent<PauseMenu>();
  pause.menu = &menu;
  pause.knifeControls = &knifeControls;

  engine::GameObject& safe = ui::Fill(s, "Safe", root);
  safe.AddComponent<engine::SafeArea>();
  engine::Button& button = ui::Button(s, "PauseButton", safe, {0.0f, 1.0f}, PauseLayout::kButtonSize,
                                      PauseLayout::kButtonOffset, "");
  Icon(s, button.gameObject(), "pause", PauseLayout::kIconSize, {0, 0});
  button.gameObject().SetActive(false);  // until a run is on
  pause.pauseButton = &button.gameObject();

  // Unframed, so the card object has no image of its own and the title and button sit directly on
  // the backdrop. Built after the button, so the panel is the later sibling under the root.
  ScreenParts::Card c = ScreenParts::PanelWithCard(s, "PausePanel", root, PauseLayout::kCardSize, false);
  ui::Label(s, "Title", c.card, {0.5f, 1.0f}, {800, 160}, PauseLayout::kTitleFont, {0, -120}, "PAUSED");
  engine::Button& resume = ui::Button(s, "ResumeButton", c.card, {0.5f, 0.5f}, PauseLayout::kResumeSize,
                                      {0, -120}, "RESUME", ui::kAccent, 64);
  // The Card struct is local but holds references to scene objects, so this address outlives it.
  pause.panel = &c.panel;

  // The listeners hold a reference to the component itself, so they stay valid after this function
  // returns, for as long as the component lives.
  button.AddListener([&pause] { pause.Pause(); });
  resume.AddListener([&pause] { pause.Resume(); });
  ScreenParts::ClickSounds({&button, &resume});
  controls.Register("pause", button);
  controls.Register("resume", resume);
  s.container().BindInstance<PauseMenu>(&pause);
  return pause;
}
