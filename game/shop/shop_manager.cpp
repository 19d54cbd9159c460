// The shop screen's base.
#include "game/shop/shop_manager.h"

#include "engine/animation/animator.h"
#include "engine/core/log.h"
#include "engine/di/container.h"
#include "engine/engine.h"
#include "engine/prefs/preference_store.h"
#include "engine/ui/button.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/core/brenvo_utils.h"
#include "game/core/config.h"
#include "game/core/const.h"
#include "game/core/run_log.h"
#include "game/level/skin.h"
#include "game/services/ads_manager.h"
#include "game/shop/shop_item.h"
#include "game/shop/wallet.h"

#include <cmath>

using BrenvoLibs::Config;

// Runs a skin shop from grid to purchase: Init sizes the content and builds the cells, selection
// moves the marks and stores the skin's name, and an unlock charges the wallet and updates the
// cell. Awake must come before Init, which uses the layout components found there, and `skins`
// must be filled by then. `lockedItems` is the shared state: the draw picks from it, and the
// unlock control is enabled from it and the balance.
void ShopManager::Inject(engine::Container& c) {
  adsManager = c.Resolve<Brenvo::AdsManager>();
  wallet = c.Resolve<Wallet>();
  // The run log may be absent, so its use is guarded by a null check.
  runLog = c.TryResolve<RunLog>();
}

void ShopManager::Awake() {
  if (!itemHolder) return;
  contentRect = itemHolder->GetComponent<engine::RectTransform>();
  grid = itemHolder->GetComponent<engine::GridLayoutGroup>();
}

void ShopManager::Init(std::string_view sname) {
  shopName = std::string(sname);
  if (txtCoinPerUnlock) txtCoinPerUnlock->text(Brenvo::BrenvoUtils::IntToString(Config::CoinPerUnlock));
  if (txtCoinPerReward) txtCoinPerReward->text("+" + Brenvo::BrenvoUtils::IntToString(Config::CoinPerReward));

  // Two columns: half a row more than the cells need, so the last row clears the bottom of the view.
  if (contentRect && grid) {
    // With 5 skins, 2.5 rounds up to 3 rows; cells 100 high with spacing 10 then give 3 * 110 + 50
    // = 380.
    const float rows = std::ceil(static_cast<float>(skins.size()) * 0.5f);
    const float cellHeight = grid->cellSize().y;
    const float height = rows * (cellHeight + grid->spacing().y) + 0.5f * cellHeight;
    contentRect->sizeDelta({contentRect->sizeDelta().x, height});
  }
  CreateShop();
}

void ShopManager::CreateShop() {
  if (!cellTemplate || !itemHolder) {
    engine::Log::Get().Error("ShopManager " + shopName +
                             ": no cell template or item holder; the grid stays empty");
    return;
  }
  const engine::PreferenceStore& prefs = engine().prefs();
  // With nothing stored, the skin named "Default" is the one marked.
  const std::string selected = prefs.GetString(shopName, kDefaultSelection);
  for (Skin* skin : skins) {
    engine::GameObject& cell = engine().Instantiate(*cellTemplate, itemHolder);
    ShopItem* item = cell.GetComponent<ShopItem>();
    if (!item) {
      engine::Log::Get().Error("ShopManager " + shopName + ": the cell template carries no ShopItem");
      engine().Destroy(cell);
      // Each cell copies the same template, so the others would fail alike; stopping gives one
      // error line instead of one per skin.
      return;
    }
    item->Instantiate(*skin, *this);
    shopItems.push_back(item);
    // The call is virtual, so a derived shop's own selection work also runs while the grid is
    // built. A stored name that matches no skin selects nothing.
    if (selected == skin->name()) SelectSkin(*skin, cell);
    if (!skin->IsUnlocked(prefs)) lockedItems.push_back(item);
  }
}

void ShopManager::SelectSkin(Skin& skin, engine::GameObject& itemTransform) {
  // UI objects are placed by their rectangles: parenting puts the mark over the cell.
  if (selector) {
    selector->SetParent(&itemTransform, false);
    // Clears any offset from the new parent, so the mark sits at the cell's own origin.
    selector->localPosition(glm::vec3(0.0f));
  }
  if (selectorBG) {
    // The cell's first child is its slot for the background, so it draws behind the cell's contents.
    auto* item = itemTransform.GetComponent<ShopItem>();
    // A cell without a background slot takes the background itself.
    engine::GameObject* back = item && item->selectorBack ? item->selectorBack : &itemTransform;
    selectorBG->SetParent(back, false);
    selectorBG->localPosition(glm::vec3(0.0f));
  }
  engine().prefs().SetString(shopName, skin.name());
}

bool ShopManager::GetRandomSkin() {
  if (lockedItems.empty()) {
    engine::Log::Get().Info(std::string(kNoMoreLocked) + shopName);
    return false;
  }
  // Drawn before the balance is looked at, so the random sequence does not depend on the coins.
  const int index = engine().random().Range(0, static_cast<int>(lockedItems.size()));
  // A balance equal to the price is enough: 100 coins buy at a price of 100, 99 do not.
  if (!wallet || wallet->Money() < Config::CoinPerUnlock) return false;

  ShopItem* item = lockedItems[static_cast<size_t>(index)];
  Skin& skin = *item->Skin();
  const engine::GameObject* tmpl = skin.Template();
  // The purchase is named after the model template, or after the skin when it has none.
  wallet->Buy(tmpl ? tmpl->name() : skin.name(), Config::CoinPerUnlock);
  skin.IsUnlocked(engine().prefs(), true);
  // Must follow the stored mark, which the cell reads to swap its lock for its display.
  item->UpdateItem();
  // `index` still fits, as the list has not changed since the draw. Erasing before the refresh
  // matters for the last locked cell: the list is then empty and the unlock control goes off,
  // whatever the balance.
  lockedItems.erase(lockedItems.begin() + index);
  OnRefreshCoins();
  return true;
}

void ShopManager::OnItemUnlocked(ShopItem& item) {
  // Matches by address, so the cell must be the shop's own object and not a copy.
  std::erase(lockedItems, &item);
  OnRefreshCoins();
}

void ShopManager::OnRefreshCoins() {
  if (coinAnim) coinAnim->Play(kCoinState, 0, kCoinStateStart);
  if (butUnlock)
    butUnlock->interactable(!lockedItems.empty() && wallet && wallet->Money() >= Config::CoinPerUnlock);
}

void ShopManager::OnShow(bool show) {
  if (toggler) toggler->SetActive(show);
  if (moneyShop) moneyShop->SetActive(show);
  if (screenAnim) screenAnim->SetTrigger(show ? "Open" : "Close");
  // Closing ends here; the log entry, the control updates and the scroll reset belong to opening.
  if (!show) return;
  if (runLog) runLog->Add(RunEventType::Screen, 0, 0, 0, 0, runLog->Intern(shopName));
  // Readiness is looked up at this moment, and a missing ads manager leaves the control disabled.
  if (butRewarded) butRewarded->interactable(adsManager && adsManager->RewardAdAvailable());
  OnRefreshCoins();
  if (contentRect) contentRect->anchoredPosition({0.0f, 0.0f});
}

void ShopManager::OnVideoAdsClick() {
  if (adsManager) adsManager->ShowRewardedAd(std::string(Product::PlusCoin));
}
