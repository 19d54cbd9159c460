// A coin balance on screen.
#include "game/screens/coin_counter.h"

#include "engine/engine.h"
#include "engine/ui/text.h"
#include "game/core/brenvo_utils.h"
#include "game/core/saturating.h"
#include "game/shop/wallet.h"

// Writes the wallet's money plus the incoming coins to the label when the sum differs from
// `shown`, then runs down the timer that Bump fills.
void CoinCounter::LateUpdate() {
  const int32_t value = SatAdd(wallet ? wallet->Money() : 0, incoming);
  if (value != shown && label) {
    shown = value;
    label->text(Brenvo::BrenvoUtils::IntToString(value));                   // a short number: no heap use
    label->fontSize(label->text().size() > kLongText ? kLongFont : kFont);  // the pill holds it
  }
  if (coin && bumpLeft > 0.0f) {
    bumpLeft = std::max(0.0f, bumpLeft - engine().time().deltaTime);
    const float t = 1.0f - bumpLeft / kBumpSeconds;  // 0 .. 1
    // Rises over the first 40% of the bump and falls over the rest: t = 0.2 gives 1.175, t = 0.4
    // the peak of 1.35, and t = 1 ends at exactly 1.
    const float swell = 1.0f + (kBumpScale - 1.0f) * (t < 0.4f ? t / 0.4f : (1.0f - t) / 0.6f);
    coin->localScale(glm::vec3(swell, swell, 1.0f));
  }
}
