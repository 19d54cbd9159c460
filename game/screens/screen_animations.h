// The screens' transitions as animator controllers: a panel that opens and closes ("Open", "Close"), the
// gameplay screens ("Lost", "Win", "Revive") and a star's "Zoom". Each panel is a child object that the
// clips switch on and off, fade through its CanvasGroup "alpha" and slide by its card's
// "anchoredPosition.y"; the animator sits on the always-active root above it.
#pragma once

#include "engine/animation/animator_controller.h"

#include <memory>
#include <string>

namespace ScreenAnimations {

inline constexpr float kFadeSeconds = 0.2f;
inline constexpr float kSlideSeconds = 0.25f;
inline constexpr float kSlideFrom = -160.0f;  // canvas units below the card's resting place

// States "Hidden" (default), "Open", "Close" over the panel at `panel` (a CanvasGroup) whose card is at
// `card` (a RectTransform), both relative to the animator's object. Triggers "Open" and "Close".
std::shared_ptr<const engine::AnimatorController> Panel(const std::string& panel = "Panel",
                                                        const std::string& card = "Panel/Safe/Card");

// States "Play" (default: both panels off), "Lost", "Win" and "Revive" (the lose panel fades out, then
// "Play" again). Triggers "Lost", "Win", "Revive".
std::shared_ptr<const engine::AnimatorController> Gameplay(
    const std::string& losePanel = "LosePanel", const std::string& loseCard = "LosePanel/Safe/Card",
    const std::string& winPanel = "WinPanel", const std::string& winCard = "WinPanel/Safe/Card");

// States "Idle" (default) and "Zoom", a short swell of the star's own scale that ends in "Idle".
std::shared_ptr<const engine::AnimatorController> Star();

}  // namespace ScreenAnimations
