// Builds the lose and win screens (UIGameplay) under a screens canvas: a dimmed backdrop and, inside the
// safe area, the lose card (revive offer with its video mark, "NO THANKS") and the win card (score,
// "BEST …", "+…" with a coin, claim-extra offer, next level). Sizes in canvas units of 1080 x 1920.
// Build this before the popups that must draw over it (the rate popup, the settings panel).
#pragma once

#include <functional>
#include <string>

class ControlRegistry;
class UIGameplay;
namespace engine {
class Button;
class GameObject;
class Scene;
}  // namespace engine

// What the offer and next buttons do besides the screens' own press handlers; empty ones do nothing.
struct GameplayScreenActions {
  std::function<void()> revive;      // "revive", after OnReviveClick: the controller's Revive
  std::function<void()> loseNext;    // "lose_next": the controller's NextLevel (the same level again)
  std::function<void()> claimExtra;  // "claim_extra", after OnClaimExtraClick: the controller's ClaimExtra
  std::function<void()> nextLevel;   // "next_level": the level's coins, then the controller's NextLevel
};

// A full-screen canvas for screens: a Canvas with a scaler to 1080 x 1920 (matching width and height
// half and half), drawn in `sortingOrder`.
engine::GameObject& BuildScreensCanvas(engine::Scene& s, const std::string& name, int sortingOrder = 10);

// The screens under `canvas`, their controls registered as "revive", "lose_next", "claim_extra" and
// "next_level". `knifeManager` is the object that carries the knives' tap controls ("TouchControls").
UIGameplay& BuildGameplayScreens(engine::Scene& s, engine::GameObject& canvas,
                                 engine::GameObject* knifeManager, ControlRegistry& controls,
                                 GameplayScreenActions actions);
