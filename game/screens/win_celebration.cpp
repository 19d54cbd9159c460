// The win screen's show.
#include "game/screens/win_celebration.h"

#include "engine/di/container.h"
#include "engine/engine.h"
#include "engine/render/gradient.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/core/brenvo_utils.h"
#include "game/core/config.h"
#include "game/core/game_data.h"
#include "game/level/level_theme.h"
#include "game/scoring/score_manager.h"
#include "game/screens/coin_counter.h"
#include "game/screens/ui_builder.h"

#include <algorithm>
#include <cmath>

namespace {
// Plays the win screen's show on its own clock, started in the frame that finds the panel newly
// active. Begin resets the state and reads the score; from then on Count, FlyCoins and
// MoveConfetti place everything from the elapsed time. Count sets off the bursts, Burst fills the
// pieces that MoveConfetti moves, and the landing coins pass their shares to the balance through
// `incoming`. The images are created once and afterwards only switched on and off.
constexpr glm::vec4 kGold{1.0f, 0.80f, 0.20f, 1.0f};
constexpr float kPopScale = 1.4f;
constexpr glm::vec2 kCoinSize{90.0f, 90.0f};
constexpr glm::vec2 kConfettiSize{30.0f, 44.0f};

engine::Image& MakePiece(engine::Scene& s, const char* name, engine::GameObject& parent, glm::vec2 size,
                         const char* sprite) {
  engine::GameObject& o = UiBuilder::Object(s, name, parent, {0.0f, 0.0f}, size);
  auto& img = o.AddComponent<engine::Image>();
  img.sprite(sprite);
  img.raycastTarget(false);
  o.SetActive(false);
  return img;
}
float EaseOut(float t) {
  return 1.0f - (1.0f - t) * (1.0f - t) * (1.0f - t);
}
}  // namespace

void WinCelebration::Inject(engine::Container& c) {
  scoreManager = c.TryResolve<ScoreManager>();
}

float WinCelebration::Next() {
  // The unsigned product wraps modulo 2^32 by design. The top 24 bits are used: the low bits of
  // such a sequence repeat quickly, and 24 bits fit a float exactly, so the result stays below 1.
  seed = seed * 1664525u + 1013904223u;
  return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
}

// Needs `fx`, so callers check it first.
glm::vec2 WinCelebration::FxPoint(const engine::RectTransform& rt) const {
  const engine::Rect r = rt.canvasRect();
  const engine::Rect f = fx->canvasRect();
  return r.center() - f.min;
}

void WinCelebration::LateUpdate() {
  const bool open = winPanel && winPanel->activeInHierarchy();
  if (open && !wasOpen) Begin();
  wasOpen = open;
  if (!playing) return;
  const float dt = engine().time().deltaTime;
  time += dt;
  // Runs before the swells below because it may set bestAt, from which the best label's swell is
  // timed.
  Count();
  FlyCoins();
  MoveConfetti(dt);
  if (scoreLabel) Pop(&scoreLabel->gameObject(), time - kCountSeconds);
  if (newBest) Pop(bestLabel, bestAt < 0.0f ? -1.0f : time - bestAt);
  // Usually the confetti decides: 0.9 + 1.3 = 2.2 s against 1.64 s for the coins. Without a new
  // best, bestAt is -1 and its term is only 0.3.
  const float end = std::max({kCountSeconds + kConfettiLife,
                              kCoinsStart + kCoinStagger * kCoins + kCoinFlight, bestAt + kConfettiLife});
  if (time > end) playing = false;
}

void WinCelebration::MakePieces() {
  // The first confetti image stands for the whole set: once it exists, nothing is created again.
  if (!fx || confetti[0]) return;
  for (auto& c : confetti) c = &MakePiece(scene(), "Confetti", fx->gameObject(), kConfettiSize, "rounded");
  for (auto& c : coins) c = &MakePiece(scene(), "FlyingCoin", fx->gameObject(), kCoinSize, "coin");
}

void WinCelebration::Begin() {
  MakePieces();
  playing = true;
  time = 0.0f;
  bestAt = -1.0f;
  burstDone = bestDone = false;
  score = scoreManager ? scoreManager->Score() : 0;
  // The run's score joins the best only when the level is left: the best read now is the one to beat.
  oldBest = GameData::BestScore();
  newBest = score > oldBest;
  coinsPaid = std::max(0, BrenvoLibs::Config::CoinBonusEachLevel);
  coinsLanded = 0;
  if (counter) counter->incoming = 0;
  for (Piece& p : pieces) p.live = false;
  for (engine::Image* c : confetti)
    if (c) c->gameObject().SetActive(false);
  for (engine::Image* c : coins)
    if (c) c->gameObject().SetActive(false);
}

void WinCelebration::Count() {
  if (!scoreLabel) return;
  const float t = std::min(1.0f, time / kCountSeconds);
  // The last step takes the score itself, since a float cannot hold every integer above 16777216.
  // On the way, a score of 1000 shows 875 at half time.
  const int32_t shown = t >= 1.0f ? score : static_cast<int32_t>(static_cast<float>(score) * EaseOut(t));
  // The final text is written once: burstDone is set further down in the same call, and the label
  // is left alone after that.
  if (t < 1.0f || !burstDone) scoreLabel->text(Brenvo::BrenvoUtils::IntToString(shown));
  // With a best of 800 and a score of 1000, the count passes the old best at about 0.37 s.
  if (newBest && !bestDone && shown > oldBest) {
    bestDone = true;
    bestAt = time;
    if (bestLabel && fx)
      if (auto* rt = bestLabel->GetComponent<engine::RectTransform>())
        Burst(FxPoint(*rt), kConfetti / 2, kConfetti / 2, true);
  }
  // A new best has its golden burst in the second half of the pieces, so this one keeps to the
  // first half and leaves those flying. Otherwise it uses all 32.
  if (t >= 1.0f && !burstDone) {
    burstDone = true;
    if (fx)
      if (auto* rt = scoreLabel->gameObject().GetComponent<engine::RectTransform>())
        Burst(FxPoint(*rt), 0, newBest ? kConfetti / 2 : kConfetti, false);
  }
}

void WinCelebration::FlyCoins() {
  if (!fx || !coinsFrom || !counter || !counter->coin) return;
  auto* to = counter->coin->GetComponent<engine::RectTransform>();
  if (!to) return;
  const glm::vec2 from = FxPoint(*coinsFrom), target = FxPoint(*to);
  for (int i = 0; i < kCoins; ++i) {
    engine::Image* coin = coins[static_cast<size_t>(i)];
    if (!coin) continue;
    // Coin 0 leaves at 0.45 s and lands at 1.0 s; coin 7 leaves at 1.01 s and lands at 1.56 s.
    const float t = (time - kCoinsStart - kCoinStagger * static_cast<float>(i)) / kCoinFlight;
    const bool flying = t >= 0.0f && t < 1.0f;
    if (coin->gameObject().activeSelf() != flying) coin->gameObject().SetActive(flying);
    // The index test counts each landing once, also when a long frame lands several coins
    // together. With 20 coins paid, the running total goes 2, 5, 7, 10, 12, 15, 17, 20.
    if (t >= 1.0f && i >= coinsLanded) {
      // Each coin brings its share; the last brings what is left.
      coinsLanded = i + 1;
      counter->incoming = coinsLanded == kCoins ? coinsPaid : coinsPaid * coinsLanded / kCoins;
      counter->Bump();
    }
    if (!flying) continue;
    // Out and up first, then into the balance: a quadratic curve through a point above the middle.
    const glm::vec2 mid = (from + target) * 0.5f + glm::vec2((static_cast<float>(i) - 3.5f) * 40.0f, 260.0f);
    const float e = t * t * (3.0f - 2.0f * t);
    const glm::vec2 p = (1 - e) * (1 - e) * from + 2 * (1 - e) * e * mid + e * e * target;
    auto& rt = *coin->gameObject().GetComponent<engine::RectTransform>();
    rt.anchoredPosition(p);
    const float size = 1.0f - 0.3f * e;
    coin->gameObject().localScale(glm::vec3(size, size, 1.0f));
  }
}

void WinCelebration::Burst(glm::vec2 at, int first, int count, bool gold) {
  const engine::Gradient* g = nullptr;
  if (theme && theme->Chosen() >= 0 && static_cast<size_t>(theme->Chosen()) < theme->gradients.size())
    g = &theme->gradients[static_cast<size_t>(theme->Chosen())];
  for (int i = first; i < first + count && i < kConfetti; ++i) {
    Piece& p = pieces[static_cast<size_t>(i)];
    const float angle = 3.14159265f * (0.1f + 0.8f * Next());  // upward half, away from the edges
    const float speed = 900.0f + 900.0f * Next();
    p = {at, glm::vec2(std::cos(angle), std::sin(angle)) * speed, 0.0f, (Next() - 0.5f) * 12.0f, true};
    engine::Image* img = confetti[static_cast<size_t>(i)];
    if (!img) continue;
    // Every third piece is white, and all of them are when the theme gives no valid gradient.
    glm::vec4 c = gold ? kGold : (i % 3 == 0 || !g ? glm::vec4(1.0f) : g->Evaluate(Next()));
    // The theme's colours are the sky's: lifted towards white so they read over the dark backdrop.
    if (!gold && g) c = glm::vec4(glm::mix(glm::vec3(c), glm::vec3(1.0f), 0.25f), 1.0f);
    img->color(c);
    img->gameObject().SetActive(true);
  }
}

void WinCelebration::MoveConfetti(float dt) {
  for (int i = 0; i < kConfetti; ++i) {
    Piece& p = pieces[static_cast<size_t>(i)];
    engine::Image* img = confetti[static_cast<size_t>(i)];
    if (!p.live || !img) continue;
    p.age += dt;
    if (p.age >= kConfettiLife) {
      p.live = false;
      img->gameObject().SetActive(false);
      continue;
    }
    p.velocity.y += kGravity * dt;
    // Held at zero, so a very long frame stops a piece instead of reversing it.
    p.velocity *= std::max(0.0f, 1.0f - 1.2f * dt);  // air: the pieces drift at the end
    p.position += p.velocity * dt;
    img->gameObject().GetComponent<engine::RectTransform>()->anchoredPosition(p.position);
    const float turn = std::cos(p.spin * p.age);  // a tumbling flake narrows and widens
    img->gameObject().localScale(glm::vec3(std::max(0.2f, std::fabs(turn)), 1.0f, 1.0f));
    glm::vec4 c = img->color();
    // Opaque for the first two thirds of its life, about 0.87 s, then fading to nothing.
    c.w = std::min(1.0f, 3.0f * (1.0f - p.age / kConfettiLife));
    img->color(c);
  }
}

void WinCelebration::Pop(engine::GameObject* o, float since) const {
  // The extra 0.1 s lets a frame after the end set the scale back to 1; later frames leave the
  // label alone.
  if (!o || since < 0.0f || since > kPopSeconds + 0.1f) return;
  const float t = std::min(1.0f, since / kPopSeconds);
  const float s = 1.0f + (kPopScale - 1.0f) * std::sin(3.14159265f * t);
  o->localScale(glm::vec3(s, s, 1.0f));
}
