// The base of the two skin shops: one cell per skin of a catalogue in a scrolling two-column grid, the
// selected skin marked and remembered under the shop's name, a random locked skin unlocked for
// CoinPerUnlock coins, and CoinPerReward coins offered for a rewarded video.
//
// Lifecycle: Awake looks up the grid of `itemHolder`; the derived shop's Start sets `skins` and calls
// Init, which builds the grid once for the scene. The wallet may call OnRefreshCoins before that, when
// the unlock control is still disabled (no locked cells known yet).
//
// Every unlock of one of this shop's cells, whoever makes it, must leave `lockedItems` (OnItemUnlocked),
// so that the shop's own unlock never draws, and never charges for, a skin already unlocked.
#pragma once

#include "engine/scene/component.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Animator;
class Button;
class GameObject;
class GridLayoutGroup;
class RectTransform;
class Text;
}  // namespace engine
namespace Brenvo {
class AdsManager;
}
class RunLog;
class ShopItem;
class Skin;
class Wallet;

class ShopManager : public engine::Component {
 public:
  static constexpr std::string_view kDefaultSelection = "Default";  // the selection of a fresh install
  static constexpr std::string_view kCoinState = "Base Layer.ShopCoin";
  static constexpr float kCoinStateStart = 0.25f;  // normalised time the coin animation replays from
  static constexpr std::string_view kNoMoreLocked = "There are no more locked items in: ";

  // Scene settings.
  engine::GameObject* toggler = nullptr;       // the shop's panel
  engine::GameObject* moneyShop = nullptr;     // the coin balance panel shown with it
  engine::GameObject* cellTemplate = nullptr;  // carries a ShopItem
  engine::GameObject* selector = nullptr;      // the selection mark, moved into the selected cell
  engine::GameObject* selectorBG = nullptr;    // its background, moved behind the selected cell's contents
  engine::GameObject* itemHolder = nullptr;    // the cells' parent: grid layout group and scrolled content
  engine::Animator* coinAnim = nullptr;        // the coin icon; state "Base Layer.ShopCoin"
  engine::Button* butUnlock = nullptr;
  engine::Button* butRewarded = nullptr;
  engine::Text* txtCoinPerUnlock = nullptr;
  engine::Text* txtCoinPerReward = nullptr;
  engine::Animator* screenAnim = nullptr;  // optional: the screen's "Open" and "Close" triggers

  // Set by the derived shop before Init; catalogue items, which outlive the scene.
  std::vector<Skin*> skins;

  // Opens (true) or closes the shop's panels; opening also enables the video button when a rewarded
  // video is ready, refreshes the coin controls and scrolls the grid back to its start. The screen's
  // animator, when set, takes the "Open" or "Close" trigger; the panels switch at once all the same.
  void OnShow(bool show);
  // Marks the cell, stores the skin's asset name under the shop's name. The knife shop adds its models.
  virtual void SelectSkin(Skin& skin, engine::GameObject& itemTransform);
  // The shop's unlock: a random cell of `lockedItems` for CoinPerUnlock coins; true when one was unlocked.
  bool GetRandomSkin();
  // Replays the coin animation and enables the unlock control exactly when a locked cell is left and
  // the balance covers the price.
  void OnRefreshCoins();
  // Asks for a rewarded video "PlusCoin"; the wallet credits the coins when it is rewarded.
  void OnVideoAdsClick();
  // A cell of this shop was unlocked elsewhere (the random-unlock control): it leaves `lockedItems` and
  // the coin controls are refreshed. A cell that is not in the list changes nothing.
  void OnItemUnlocked(ShopItem& item);

  const std::string& ShopName() const { return shopName; }
  const std::vector<ShopItem*>& ShopItems() const { return shopItems; }
  const std::vector<ShopItem*>& LockedItems() const { return lockedItems; }

  void Inject(engine::Container& c) override;
  void Awake() override;

 protected:
  ShopManager() = default;
  ShopManager(const ShopManager& other) = default;

  void Init(std::string_view sname);
  Wallet* GetWallet() const { return wallet; }

 private:
  void CreateShop();

  // Injected.
  Brenvo::AdsManager* adsManager = nullptr;
  Wallet* wallet = nullptr;
  RunLog* runLog = nullptr;  // optional: the session's time line, which notes each opening

  // Cells are made and owned by this shop's grid; they live as long as the scene.
  std::vector<ShopItem*> shopItems;
  std::vector<ShopItem*> lockedItems;  // locked when the grid was built, less those unlocked since
  engine::RectTransform* contentRect = nullptr;
  std::string shopName;
  engine::GridLayoutGroup* grid = nullptr;
};
