// Lose and win screens.
#include "game/screens/gameplay_screen_builder.h"

#include "engine/animation/animator.h"
#include "engine/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/core/brenvo_utils.h"
#include "game/core/controls.h"
#include "game/screens/screen_animations.h"
#include "game/screens/screen_parts.h"
#include "game/screens/ui_builder.h"
#include "game/screens/ui_gameplay.h"
#include "game/shop/wallet.h"

namespace {

using engine::GameObject;
using engine::Scene;
namespace ui = UiBuilder;

// Builds the screens canvas and the lose and win cards, and connects their four buttons. Bind
// gives a button one listener that runs the screen's own step first and the caller's action
// second, skipping an empty function. For the two offers the first step is UIGameplay's click
// handler; for the two leaving buttons it locks both buttons of the card. UIGameplay receives
// pointers to the labels and offer buttons it works with, and each action is moved into its own
// button's listener.
void Bind(engine::Button& b, std::function<void()> first, std::function<void()> then) {
  b.AddListener([first = std::move(first), then = std::move(then)] {
    if (first) first();
    if (then) then();
  });
}

}  // namespace

GameObject& BuildScreensCanvas(Scene& s, const std::string& name, int sortingOrder) {
  GameObject& o = s.CreateObject(name);
  engine::RectTransform::Ensure(o);
  o.AddComponent<engine::Canvas>().sortingOrder(sortingOrder);
  o.AddComponent<engine::CanvasScaler>().matchWidthOrHeight(0.5f);
  return o;
}

UIGameplay& BuildGameplayScreens(Scene& s, GameObject& canvas, GameObject* knifeManager,
                                 ControlRegistry& controls, GameplayScreenActions actions) {
  GameObject& root = ui::Fill(s, "GameplayScreens", canvas);
  auto& anim = root.AddComponent<engine::Animator>(ScreenAnimations::Gameplay());
  // From here on `ui` alone means this component, while `ui::` still reaches the UiBuilder alias,
  // because a name before `::` is never looked up as a variable.
  UIGameplay& ui = root.AddComponent<UIGameplay>();
  ui.anim = &anim;
  ui.knifeManager = knifeManager;

  // --- lose ---
  ScreenParts::Card lose = ScreenParts::PanelWithCard(s, "LosePanel", root, {900, 1100}, false);
  ui::Label(s, "Title", lose.card, {0.5f, 1.0f}, {1000, 160}, 96, {0, -120}, "KNIFE BROKEN!");
  engine::Button& revive = ScreenParts::OfferButton(s, "ReviveButton", lose.card, {0, 40}, "REVIVE");
  engine::Button& noThanks = ui::Button(s, "NoThanksButton", lose.card, {0.5f, 0.5f}, {520, 130}, {0, -240},
                                        "NO THANKS", ui::kWhite, 52);
  ui.butRevive = &revive;

  // --- win ---
  ScreenParts::Card win = ScreenParts::PanelWithCard(s, "WinPanel", root, {900, 1300}, false);
  ui::Label(s, "Title", win.card, {0.5f, 1.0f}, {1000, 150}, 84, {0, -100}, "LEVEL COMPLETE!");
  ui.currentScore = &ui::Label(s, "ScoreLabel", win.card, {0.5f, 1.0f}, {900, 240}, 200, {0, -330}, "0");
  ui.bestScore =
      &ui::Label(s, "BestLabel", win.card, {0.5f, 1.0f}, {900, 90}, 64, {0, -500}, "BEST 0", ui::kAccent);
  // The object names matter: BuildWinCelebration finds the coin below by the path Card/Reward/Coin
  // inside the win panel's Safe object, and returns null when a part of that path is renamed.
  GameObject& reward = ui::Object(s, "Reward", win.card, {0.5f, 0.5f}, {520, 130}, {0, 40});
  // The coin and the amount read as one "coin +30": the amount starts just right of the coin.
  auto& coin =
      ui::Object(s, "Coin", reward, {0.5f, 0.5f}, {110, 110}, {-110, 0}).AddComponent<engine::Image>();
  coin.sprite("coin");
  coin.color(ui::kWhite);
  coin.raycastTarget(false);
  ui.moneyEarned =
      &ui::Label(s, "MoneyLabel", reward, {0.5f, 0.5f}, {360, 130}, 96, {150, 0}, "+0", ui::kAccent);
  // The label's box starts at x = -30 (150 - 180), 25 units right of the coin's edge at -55. Left
  // alignment keeps the amount there whatever its length; centred, a short one would drift away
  // from the coin.
  ui.moneyEarned->alignment(engine::TextAnchor::MiddleLeft);
  // The caption takes its amount from Wallet::kClaimExtra, so the text follows when that constant
  // changes.
  engine::Button& claim =
      ScreenParts::OfferButton(s, "ClaimExtraButton", win.card, {0, -170},
                               "CLAIM +" + Brenvo::BrenvoUtils::IntToString(Wallet::kClaimExtra));
  engine::Button& next = ui::Button(s, "NextLevelButton", win.card, {0.5f, 0.5f}, {620, 170}, {0, -420},
                                    "NEXT LEVEL", ui::kAccent, 64);
  ui.butClaimExtra = &claim;

  // Leaving a screen acts once: a second finger (or a second tap before the next attempt loads) does
  // nothing, and the video offer of a screen being left is off.
  Bind(
      revive, [&ui] { ui.OnReviveClick(); }, std::move(actions.revive));
  // The lock runs as Bind's first step, so both buttons are already off when the caller's action
  // starts. The inner lambda's references bind to the buttons themselves, not to the parameters,
  // and so stay valid after leaveOnce has returned.
  auto leaveOnce = [](engine::Button& leave, engine::Button& offer) {
    return [&leave, &offer] {
      leave.interactable(false);
      offer.interactable(false);
    };
  };
  Bind(noThanks, leaveOnce(noThanks, revive), std::move(actions.loseNext));
  Bind(
      claim, [&ui] { ui.OnClaimExtraClick(); }, std::move(actions.claimExtra));
  Bind(next, leaveOnce(next, claim), std::move(actions.nextLevel));
  ScreenParts::ClickSounds({&revive, &noThanks, &claim, &next});
  controls.Register("revive", revive);
  controls.Register("lose_next", noThanks);
  controls.Register("claim_extra", claim);
  controls.Register("next_level", next);
  return ui;
}
