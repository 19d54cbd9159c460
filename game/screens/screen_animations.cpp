// Screen transitions.
#include "game/screens/screen_animations.h"

#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"

namespace ScreenAnimations {

namespace {

using engine::AnimationClip;

// Switches the panel on and brings it in: fade up and slide the card up to its place.
void ShowIn(AnimationClip& clip, const std::string& panel, const std::string& card) {
  // Keys are pairs of time in seconds and value. The panel is switched on at time 0 so that the
  // fade and slide are visible from the start.
  clip.Active(panel, {{0, 1}});
  clip.Float<engine::CanvasGroup>(panel, "alpha", {{0, 0}, {kFadeSeconds, 1}});
  // The card rises from -160, passes its place by 12 units at 0.175 s and settles at 0 at 0.25 s.
  // The fade is over by then, at 0.2 s.
  clip.Float<engine::RectTransform>(card, "anchoredPosition.y",
                                    {{0, kSlideFrom}, {kSlideSeconds * 0.7f, 12.0f}, {kSlideSeconds, 0}});
}

// Fades the panel out and switches it off at the end.
void FadeOut(AnimationClip& clip, const std::string& panel, const std::string& card) {
  // The panel stays on until the last key; switching it off any earlier would cut the fade short.
  clip.Active(panel, {{0, 1}, {kFadeSeconds, 0}});
  clip.Float<engine::CanvasGroup>(panel, "alpha", {{0, 1}, {kFadeSeconds, 0}});
  // Sinks only half the opening distance, to -80, while it fades.
  clip.Float<engine::RectTransform>(card, "anchoredPosition.y", {{0, 0}, {kFadeSeconds, kSlideFrom * 0.5f}});
}

void Off(AnimationClip& clip, const std::string& panel) {
  clip.Active(panel, {{0, 0}});
}

}  // namespace

// Closed, opening and closing are separate states, and the clips reach their objects by path.
// Renaming the panel or its card in a builder therefore means passing matching paths here.
std::shared_ptr<const engine::AnimatorController> Panel(const std::string& panel, const std::string& card) {
  auto hidden = std::make_shared<AnimationClip>("Hidden", 1.0f, true);
  Off(*hidden, panel);
  auto open = std::make_shared<AnimationClip>("Open", kSlideSeconds, false);
  ShowIn(*open, panel, card);
  auto close = std::make_shared<AnimationClip>("Close", kFadeSeconds, false);
  FadeOut(*close, panel, card);

  auto c = std::make_shared<engine::AnimatorController>("Panel");
  c->AddTrigger("Open").AddTrigger("Close");
  c->AddState("Hidden", hidden).Default();
  c->AddState("Open", open);
  c->AddState("Close", close);
  // Taken from any state, so a panel that is still fading out can be opened again without waiting
  // for "Hidden".
  c->AddAnyTransition("Open").OnTrigger("Open");
  // Every state takes "Close", so a stray one never lingers to close the next opening at once.
  c->AddTransition("Open", "Close").OnTrigger("Close");
  c->AddTransition("Close", "Close").OnTrigger("Close");
  c->AddTransition("Hidden", "Hidden").OnTrigger("Close");
  // Needs no trigger: once the closing clip has run its 0.2 s, the controller returns to rest with
  // the panel off.
  c->AddTransition("Close", "Hidden").ExitTime(1.0f);
  return c;
}

// Every clip here sets the active state of both panels, not just the one it shows. Whichever state
// is entered from whichever other, a panel left over from before is switched off; a new state must
// do the same.
std::shared_ptr<const engine::AnimatorController> Gameplay(const std::string& losePanel,
                                                           const std::string& loseCard,
                                                           const std::string& winPanel,
                                                           const std::string& winCard) {
  auto play = std::make_shared<AnimationClip>("Play", 1.0f, true);
  Off(*play, losePanel);
  Off(*play, winPanel);
  auto lost = std::make_shared<AnimationClip>("Lost", kSlideSeconds, false);
  ShowIn(*lost, losePanel, loseCard);
  Off(*lost, winPanel);
  auto win = std::make_shared<AnimationClip>("Win", kSlideSeconds, false);
  ShowIn(*win, winPanel, winCard);
  Off(*win, losePanel);
  // Only the lose panel fades, since reviving follows a loss; the win panel is simply held off.
  auto revive = std::make_shared<AnimationClip>("Revive", kFadeSeconds, false);
  FadeOut(*revive, losePanel, loseCard);
  Off(*revive, winPanel);

  auto c = std::make_shared<engine::AnimatorController>("Gameplay");
  c->AddTrigger("Lost").AddTrigger("Win").AddTrigger("Revive");
  c->AddState("Play", play).Default();
  c->AddState("Lost", lost);
  c->AddState("Win", win);
  c->AddState("Revive", revive);
  c->AddAnyTransition("Lost").OnTrigger("Lost");
  c->AddAnyTransition("Win").OnTrigger("Win");
  c->AddAnyTransition("Revive").OnTrigger("Revive");
  // The only transition without a trigger. "Lost" and "Win" have no such exit, so their panels
  // stay up until another trigger arrives.
  c->AddTransition("Revive", "Play").ExitTime(1.0f);
  return c;
}

// Has no triggers: "Zoom" is entered by name, as RatePopup::OnStarClick does with Play, and falls
// back to "Idle" by itself.
std::shared_ptr<const engine::AnimatorController> Star() {
  auto idle = std::make_shared<AnimationClip>("Idle", 1.0f, true);
  idle->LocalScale("", {{0, glm::vec3(1)}});
  auto zoom = std::make_shared<AnimationClip>("Zoom", 0.25f, false);
  // Swells to 1.3 at 0.1 s and is back at 1 at 0.25 s, the scale "Idle" holds, so the return shows
  // no jump.
  zoom->LocalScale("", {{0, glm::vec3(1)}, {0.1f, glm::vec3(1.3f)}, {0.25f, glm::vec3(1)}});
  auto c = std::make_shared<engine::AnimatorController>("Star");
  c->AddState("Idle", idle).Default();
  c->AddState("Zoom", zoom);
  c->AddTransition("Zoom", "Idle").ExitTime(1.0f);
  return c;
}

}  // namespace ScreenAnimations
