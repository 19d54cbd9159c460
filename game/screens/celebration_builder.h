// Builds the coin balances outside the shops (the menu's, the win screen's) and the win screen's show
// (WinCelebration) over the screens BuildGameplayScreens made.
#pragma once

#include <glm/vec2.hpp>

class CoinCounter;
class LevelTheme;
class UIGameplay;
class Wallet;
class WinCelebration;
namespace engine {
class GameObject;
class Scene;
}  // namespace engine

// A pill with the coin and the balance, its centre at `offset` from the top right of `parent`.
CoinCounter& BuildCoinCounter(engine::Scene& s, engine::GameObject& parent, const Wallet& wallet,
                              glm::vec2 offset);

// Null when the win screen lacks the parts it plays with.
WinCelebration* BuildWinCelebration(engine::Scene& s, UIGameplay& screens, const Wallet& wallet,
                                    const LevelTheme* theme);
