// A coin balance on screen (the menu's, the win screen's): the wallet's balance plus the coins still
// landing on it (`incoming`, which the win screen's flying coins add as they arrive). The label changes
// only when the shown number does; Bump swells the coin once.
#pragma once

#include "engine/scene/component.h"

#include <cstdint>

namespace engine {
class Text;
}
class Wallet;

class CoinCounter : public engine::ComponentOf<CoinCounter> {
 public:
  static constexpr int kFont = 56;
  static constexpr int kLongFont = 42;  // for balances of more than 7 characters ("1,234,567")
  static constexpr size_t kLongText = 7;
  static constexpr float kBumpSeconds = 0.25f;
  static constexpr float kBumpScale = 1.35f;  // the coin's size at the top of a bump

  // Scene settings.
  const Wallet* wallet = nullptr;
  engine::Text* label = nullptr;       // "N0"
  engine::GameObject* coin = nullptr;  // swells at each Bump
  int32_t incoming = 0;                // coins shown ahead of the wallet

  void Bump() { bumpLeft = kBumpSeconds; }
  int32_t Shown() const { return shown; }

  void OnEnable() override { shown = -1; }  // the label is set again on the next frame
  void LateUpdate() override;

 private:
  int32_t shown = -1;
  float bumpLeft = 0.0f;
};
