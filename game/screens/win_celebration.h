// What makes a win feel like one, played each time the win screen opens: the score counts up, the level's
// coins fly from the "+N" reward into the coin balance at the top, a burst of confetti in the level's theme
// colours goes off over the score, and a run that beats the best score gives the best label a moment of
// its own (a swell and a golden burst as the count passes the old best). It only animates: the labels'
// final texts and every reward stay the screen controller's and the wallet's.
//
// Its own small random sequence scatters the confetti, so replays draw nothing more from the game's.
#pragma once

#include "engine/scene/component.h"

#include <glm/vec2.hpp>

#include <array>
#include <cstdint>

namespace engine {
class Image;
class RectTransform;
class Text;
}  // namespace engine
class CoinCounter;
class LevelTheme;
class ScoreManager;

class WinCelebration : public engine::ComponentOf<WinCelebration> {
 public:
  static constexpr int kCoins = 8;
  static constexpr int kConfetti = 32;
  static constexpr float kCountSeconds = 0.9f;  // the score's count-up
  static constexpr float kCoinsStart = 0.45f;   // the first coin leaves
  static constexpr float kCoinStagger = 0.08f;  // between two coins
  static constexpr float kCoinFlight = 0.55f;   // one coin's flight
  static constexpr float kPopSeconds = 0.45f;   // a label's swell
  static constexpr float kConfettiLife = 1.3f;
  static constexpr float kGravity = -2600.0f;  // canvas units per second squared

  // Scene settings.
  engine::GameObject* winPanel = nullptr;      // its opening starts the show
  engine::Text* scoreLabel = nullptr;          // counted up to the run's score
  engine::GameObject* bestLabel = nullptr;     // swells on a new best
  engine::RectTransform* coinsFrom = nullptr;  // the reward's coin
  CoinCounter* counter = nullptr;              // the balance the coins fly into
  const LevelTheme* theme = nullptr;           // the confetti's colours; white and gold without it
  engine::RectTransform* fx = nullptr;         // full-screen parent of the pieces, drawn over the card

  bool Playing() const { return playing; }
  bool NewBest() const { return newBest; }

  void Inject(engine::Container& c) override;
  void LateUpdate() override;

 private:
  struct Piece {
    glm::vec2 position{0.0f}, velocity{0.0f};
    float age = 0.0f, spin = 0.0f;
    bool live = false;
  };
  void Begin();
  void MakePieces();  // at the first win: a run does not walk them every frame
  void Count();
  void FlyCoins();
  void Burst(glm::vec2 at, int first, int count, bool gold);
  void MoveConfetti(float dt);
  void Pop(engine::GameObject* o, float since) const;
  glm::vec2 FxPoint(const engine::RectTransform& rt) const;  // a rectangle's centre in `fx`'s frame
  float Next();                                              // 0 .. 1 from the celebration's own sequence

  ScoreManager* scoreManager = nullptr;
  bool wasOpen = false, playing = false, newBest = false, burstDone = false, bestDone = false;
  float time = 0.0f, bestAt = -1.0f;
  int32_t score = 0, oldBest = 0, coinsPaid = 0, coinsLanded = 0;
  std::array<Piece, kConfetti> pieces{};
  std::array<engine::Image*, kCoins> coins{};
  std::array<engine::Image*, kConfetti> confetti{};
  uint32_t seed = 0x2545F491u;
};
