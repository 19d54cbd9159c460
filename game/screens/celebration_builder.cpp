// Coin balances and the win screen's show.
#include "game/screens/celebration_builder.h"

#include "engine/engine.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/screens/coin_counter.h"
#include "game/screens/ui_builder.h"
#include "game/screens/ui_gameplay.h"
#include "game/screens/win_celebration.h"

namespace {
namespace ui = UiBuilder;

// Assembles the coin pill and wires the win show onto screens that are already built.
// BuildWinCelebration looks up the objects it needs by name, gives up if one is missing, and calls
// BuildCoinCounter for the balance in the win panel's safe area. The components get plain pointers
// to the wallet, label and coin and go on using them every frame, so those objects must outlive
// them.
struct CoinPill {
  static constexpr glm::vec2 kSize{380.0f, 100.0f};
  static constexpr glm::vec2 kCoinSize{80.0f, 80.0f};
  static constexpr float kCoinX = 55.0f;
  static constexpr glm::vec2 kLabelSize{280.0f, 100.0f};
  // Coin and label are placed by their centres from the pill's left edge: the coin covers 15 to 95
  // (55 ± 40), the label 100 to 380 (240 ± 140), which is exactly the pill's right edge. A wider
  // coin needs the label moved too.
  static constexpr float kLabelX = 240.0f;
};
constexpr glm::vec4 kPillBack{0.05f, 0.04f, 0.10f, 0.55f};  // readable over every theme's sky
// With a pill of 380 x 100 this leaves 35 units to the right edge (225 - 190) and 45 to the top
// (95 - 50).
constexpr glm::vec2 kWinCounterOffset{-225.0f, -95.0f};

}  // namespace

CoinCounter& BuildCoinCounter(engine::Scene& s, engine::GameObject& parent, const Wallet& wallet,
                              glm::vec2 offset) {
  engine::Image& back = ui::Panel(s, "Coins", parent, kPillBack);
  back.sprite("rounded");
  back.raycastTarget(false);
  engine::GameObject& pill = back.gameObject();
  auto& rt = engine::RectTransform::Ensure(pill);
  rt.anchorMin({1.0f, 1.0f});
  rt.anchorMax({1.0f, 1.0f});
  rt.sizeDelta(CoinPill::kSize);
  rt.anchoredPosition(offset);
  auto& coin = ui::Object(s, "Coin", pill, {0.0f, 0.5f}, CoinPill::kCoinSize, {CoinPill::kCoinX, 0})
                   .AddComponent<engine::Image>();
  coin.sprite("coin");
  coin.raycastTarget(false);
  engine::Text& label = ui::Label(s, "Balance", pill, {0.0f, 0.5f}, CoinPill::kLabelSize, CoinCounter::kFont,
                                  {CoinPill::kLabelX, 0}, "0");
  label.alignment(engine::TextAnchor::MiddleLeft);
  auto& counter = pill.AddComponent<CoinCounter>();
  counter.wallet = &wallet;
  counter.label = &label;
  counter.coin = &coin.gameObject();
  return counter;
}

WinCelebration* BuildWinCelebration(engine::Scene& s, UIGameplay& screens, const Wallet& wallet,
                                    const LevelTheme* theme) {
  engine::GameObject& root = screens.gameObject();
  engine::GameObject* panel = root.FindChild("WinPanel");
  engine::GameObject* safe = panel ? panel->FindChild("Safe") : nullptr;
  engine::GameObject* rewardCoin = safe ? safe->FindDescendant("Card/Reward/Coin") : nullptr;
  // Checked before anything is added, so a null return leaves the screens as they were. bestScore
  // is not required: without it the show simply gets a null bestLabel.
  if (!panel || !safe || !rewardCoin || !screens.currentScore) return nullptr;

  auto& show = root.AddComponent<WinCelebration>();
  show.winPanel = panel;
  show.scoreLabel = screens.currentScore;
  show.bestLabel = screens.bestScore ? &screens.bestScore->gameObject() : nullptr;
  show.coinsFrom = rewardCoin->GetComponent<engine::RectTransform>();
  show.counter = &BuildCoinCounter(s, *safe, wallet, kWinCounterOffset);
  show.theme = theme;
  engine::GameObject& fx = ui::Fill(s, "Fx", *panel);  // over the card; the pieces come at the first win
  show.fx = &engine::RectTransform::Ensure(fx);
  return &show;
}
