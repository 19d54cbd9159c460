// Pieces the screens share, in the game's look: a full-screen panel (fading CanvasGroup, dimmed backdrop
// that keeps touches from the game below, a safe-area frame) holding a centred card, the green offer
// button with its video mark, and a labelled on/off switch. Sizes in canvas units of 1080 x 1920.
#pragma once

#include "engine/scene/component.h"

#include <glm/vec2.hpp>

#include <initializer_list>
#include <string>

namespace engine {
class Button;
class GameObject;
class Scene;
class Toggle;
}  // namespace engine

namespace ScreenParts {

// Moves a switch's knob to the right end while its toggle is on, to the left end while it is off.
class SwitchKnob : public engine::ComponentOf<SwitchKnob> {
 public:
  engine::Toggle* toggle = nullptr;
  float onX = 0, offX = 0;  // the knob's anchoredPosition.x at each end, canvas units
  void LateUpdate() override;
};

struct Card {
  engine::GameObject& panel;  // switched on and off by the screen's animator; starts off
  engine::GameObject& card;   // the centred content, slid in by the animator
};

// "<name>" (CanvasGroup) > "Backdrop", "Safe" (SafeArea) > "Card" of `cardSize`; with `framed` the card
// is drawn as a light rounded card, otherwise its content sits on the backdrop.
Card PanelWithCard(engine::Scene& s, const std::string& name, engine::GameObject& parent, glm::vec2 cardSize,
                   bool framed);

// A large green button with the video mark ("icon_video") before its caption.
engine::Button& OfferButton(engine::Scene& s, const std::string& name, engine::GameObject& parent,
                            glm::vec2 offset, const std::string& caption);

// A row of `height` with a bold caption on the left and a switch on the right; the switch's green "On"
// face (with its knob) is its graphic, drawn exactly while it is on.
engine::Toggle& SwitchRow(engine::Scene& s, const std::string& name, engine::GameObject& parent,
                          const std::string& caption, float height);

// Gives each button the click sound (ButtonHelper).
void ClickSounds(std::initializer_list<engine::Button*> buttons);

}  // namespace ScreenParts
