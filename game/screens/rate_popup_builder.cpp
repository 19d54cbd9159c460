// Rate popup screen.
#include "game/screens/rate_popup_builder.h"

#include "engine/animation/animator.h"
#include "engine/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "game/core/controls.h"
#include "game/screens/rate_popup.h"
#include "game/screens/screen_animations.h"
#include "game/screens/screen_parts.h"
#include "game/screens/ui_builder.h"

#include <string>

namespace {
namespace ui = UiBuilder;
// The card fits the narrowest canvas (9:21 phones, ~940 units wide) with a margin.
constexpr glm::vec2 kCardSize{860.0f, 860.0f};
constexpr float kStarSize = 140.0f;
// Leaves a 15 unit gap between stars; the row of five is 4 x 155 + 140 = 760 wide, inside the 860
// card.
constexpr float kStarStep = 155.0f;                  // centre to centre
constexpr glm::vec4 kLater{0.85f, 0.84f, 0.88f, 1};  // a quiet grey that still stands out from the card
}  // namespace

// Puts the animator and the RatePopup on the root, which stays active, and everything visible on a
// child panel that starts switched off. The popup's pointers are filled in as the stars and
// buttons are made.
RatePopup& BuildRatePopup(engine::Scene& s, engine::GameObject& canvas, ControlRegistry& controls) {
  engine::GameObject& root = ui::Fill(s, "RatePopup", canvas);
  auto& anim = root.AddComponent<engine::Animator>(ScreenAnimations::Panel());
  RatePopup& popup = root.AddComponent<RatePopup>();
  popup.popupAnim = &anim;
  // Index 0 is lit and 1 unlit, the order RatePopup relies on. Set before the loop below, which
  // reads the unlit name.
  popup.starSprites = {"star", "star_off"};  // the renderer draws "star"; "star_off" is the unlit one

  // The name must stay "Panel": the controller made above finds the panel and its card by the
  // default paths "Panel" and "Panel/Safe/Card".
  ScreenParts::Card c = ScreenParts::PanelWithCard(s, "Panel", root, kCardSize, true);
  ui::Label(s, "Title", c.card, {0.5f, 1.0f}, {820, 110}, 56, {0, -100}, "ENJOYING THE GAME?", ui::kInk);
  ui::Label(s, "Hint", c.card, {0.5f, 1.0f}, {820, 70}, 44, {0, -190}, "TAP A STAR TO RATE", ui::kInk);

  // One controller serves all five stars; each star still gets its own Animator.
  auto starController = ScreenAnimations::Star();
  for (int i = 0; i < RatePopup::kStars; ++i) {
    const auto k = static_cast<size_t>(i);
    // Centres the row on the middle star: x is -310, -155, 0, 155 and 310.
    const float x = (static_cast<float>(i) - 2.0f) * kStarStep;
    engine::GameObject& star =
        ui::Object(s, "Star" + std::to_string(i + 1), c.card, {0.5f, 0.5f}, {kStarSize, kStarSize}, {x, 80});
    auto& img = star.AddComponent<engine::Image>();
    img.sprite(popup.starSprites[1]);
    img.color(ui::kWhite);
    auto& button = star.AddComponent<engine::Button>();
    popup.rateStars[k] = &img;
    popup.rateStarAnims[k] = &star.AddComponent<engine::Animator>(starController);
    // The index is captured by value because the loop variable changes and is gone by the time of
    // a tap. It counts from 0, while the object and control names count from 1.
    button.AddListener([&popup, i] { popup.OnStarClick(i); });
    ScreenParts::ClickSounds({&button});
    controls.Register("rate_star_" + std::to_string(i + 1), button);
  }

  engine::Button& rate = ui::Button(s, "RateButton", c.card, {0.5f, 0.5f}, {560, 160}, {0, -140}, "RATE");
  rate.AddListener([&popup] { popup.Rate(); });
  // RatePopup::Show disables this button at each opening, and the first star tap enables it again.
  popup.rateButton = &rate;
  engine::Button& later =
      ui::Button(s, "LaterButton", c.card, {0.5f, 0.5f}, {400, 110}, {0, -330}, "LATER", kLater, 48);
  // Closes without setting the rated key, so the prompt can come back on another day.
  later.AddListener([&popup] { popup.OnNoClick(); });
  ScreenParts::ClickSounds({&rate, &later});
  controls.Register("rate", rate);
  controls.Register("rate_later", later);

  s.container().BindInstance<RatePopup>(&popup);
  return popup;
}
