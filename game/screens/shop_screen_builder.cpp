// The shop screens, built in code.
//
// Under the canvas, per shop (KnifeShop, FruitShop), with the animator of its "Open"/"Close" states on the
// always-active root:
//   <Shop>/Panel (CanvasGroup, backdrop)/Safe (SafeArea)/Card   the toggler: title, close, grid, buttons
//   <Shop>/Templates (inactive): the cell template, and the selection mark and its background until a
//   cell is selected
// and after both shops, ShopCoins/Safe: the coin icon and the balance the wallet shows (both shops'
// second panel, over either of them).
#include "game/screens/shop_screen_builder.h"

#include "engine/animation/animator.h"
#include "engine/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/safe_area.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "game/audio/sound_manager.h"
#include "game/core/brenvo_utils.h"
#include "game/core/config.h"
#include "game/core/controls.h"
#include "game/screens/screen_animations.h"
#include "game/screens/scroll_bar.h"
#include "game/screens/ui_builder.h"
#include "game/screens/unlock_reveal.h"
#include "game/shop/food_shop_manager.h"
#include "game/shop/knife_shop_manager.h"
#include "game/shop/random_skin.h"
#include "game/shop/shop_item.h"
#include "game/shop/wallet.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using engine::GameObject;
using engine::Scene;

// Canvas units inside the safe area of the 1080 x 1920 reference. The canvas matches half way between width
// and height, so the tallest phones (9:21) give only ~940 units of width: everything here fits in that.
struct ShopLayout {
  static constexpr float kEdge = 50.0f;  // the grid's distance from the safe area's sides
  // The top row (close, coins) keeps 40 units from the safe area's top and sides.
  static constexpr glm::vec2 kTopRowOffset{0.0f, -105.0f};
  static constexpr float kCloseX = 105.0f;
  static constexpr glm::vec2 kCloseSize{130.0f, 130.0f};
  static constexpr glm::vec2 kTitleSize{800.0f, 110.0f};
  static constexpr float kTitleY = -250.0f;
  static constexpr int kTitleFont = 76;
  static constexpr glm::vec2 kCoinIconSize{90.0f, 90.0f};
  static constexpr float kCoinIconX = 105.0f;
  static constexpr glm::vec2 kBalanceSize{360.0f, 100.0f};
  static constexpr float kBalanceX = 350.0f;
  static constexpr int kBalanceFont = 64;
  // The grid's view: between the title and the buttons.
  static constexpr float kViewTop = 340.0f;
  static constexpr float kViewBottom = 330.0f;
  // The reveal card.
  static constexpr glm::vec2 kRevealCard{760.0f, 960.0f};
  static constexpr glm::vec2 kRevealIcon{400.0f, 400.0f};
  static constexpr glm::vec2 kRevealGlow{620.0f, 620.0f};
  static constexpr int kRevealTitleFont = 84;
  static constexpr int kRevealNameFont = 64;
  static constexpr float kBarInset = 24.0f;  // the scroll bar's centre from the safe area's side
  static constexpr float kBarWidth = 14.0f;
  static constexpr glm::vec2 kCellSize{380.0f, 380.0f};
  static constexpr glm::vec2 kCellSpacing{40.0f, 40.0f};
  static constexpr float kGridPadding = 20.0f;
  static constexpr glm::vec2 kCellIconSize{260.0f, 260.0f};
  static constexpr glm::vec2 kLockSize{100.0f, 100.0f};
  static constexpr glm::vec2 kLockOffset{-70.0f, -70.0f};  // in the top-right corner, clear of the icon
  static constexpr float kSelectorOutset = 12.0f;          // the mark frames the cell
  // Unlock and video, side by side at the bottom.
  static constexpr glm::vec2 kButtonSize{400.0f, 170.0f};
  static constexpr float kButtonX = 225.0f;
  static constexpr float kButtonY = 200.0f;
  static constexpr glm::vec2 kButtonIconSize{90.0f, 90.0f};
  static constexpr float kButtonIconX = 90.0f;
  static constexpr glm::vec2 kButtonLabelSize{280.0f, 120.0f};
  static constexpr int kButtonFont = 64;
  // The menu's buttons, along its bottom.
  static constexpr glm::vec2 kMenuShopSize{240.0f, 240.0f};
  static constexpr float kMenuShopX = 180.0f;
  static constexpr float kMenuY = 360.0f;
  static constexpr glm::vec2 kMenuRandomSize{300.0f, 240.0f};
  static constexpr int kMenuFont = 44;
};

constexpr glm::vec4 kClear{1, 1, 1, 0};
constexpr glm::vec4 kShopBackdrop{0.12f, 0.10f, 0.20f,
                                  1};  // opaque: the menu and the HUD stay out of the grid
constexpr glm::vec4 kCell{0.98f, 0.97f, 0.95f, 0.16f};
constexpr glm::vec4 kLockShade{0.05f, 0.05f, 0.08f, 0.6f};
constexpr glm::vec4 kRevealGlow{1.0f, 0.78f, 0.18f, 0.8f};
constexpr const char* kNewKnife = "NEW KNIFE!";
constexpr const char* kNewFruit = "NEW FRUIT!";
constexpr glm::vec4 kBarTrack{1.0f, 1.0f, 1.0f, 0.12f};
constexpr glm::vec4 kBarThumb{1.0f, 1.0f, 1.0f, 0.75f};
constexpr glm::vec4 kSelectorBack{1.0f, 0.78f, 0.18f, 0.45f};

// Registers its controls under their names each time its object is shown, so that a name shared by the
// two shops ("unlock", "video") taps the shop on screen.
// The shop's cells go by "shop_cell_1", "shop_cell_2", ... in catalogue order.
class ControlNames : public engine::ComponentOf<ControlNames> {
 public:
  static constexpr size_t kNamedCells = 12;  // as many as KnownNames lists
  ControlRegistry* registry = nullptr;
  const ShopManager* shop = nullptr;
  std::vector<std::pair<std::string, engine::Ref<engine::Selectable>>> controls;

  void OnEnable() override {
    if (!registry) return;
    for (auto& [name, control] : controls)
      if (engine::Selectable* c = control.get()) registry->Register(name, *c);
    if (!shop) return;
    const auto& cells = shop->ShopItems();
    for (size_t i = 0; i < cells.size() && i < kNamedCells; ++i)
      if (cells[i]->selectButton)
        registry->Register("shop_cell_" + std::to_string(i + 1), *cells[i]->selectButton);
  }
};

// States "Idle" (default) and "ShopCoin": the coin swells once and settles.
std::shared_ptr<const engine::AnimatorController> CoinController() {
  auto idle = std::make_shared<engine::AnimationClip>("Idle", 1.0f, true);
  idle->LocalScale("", {{0, glm::vec3(1)}});
  auto pulse = std::make_shared<engine::AnimationClip>("ShopCoin", 0.4f, false);
  pulse->LocalScale("", {{0, glm::vec3(1)}, {0.15f, glm::vec3(1.35f)}, {0.4f, glm::vec3(1)}});
  auto c = std::make_shared<engine::AnimatorController>("ShopCoin");
  c->AddState("Idle", idle).Default();
  c->AddState("ShopCoin", pulse);
  c->AddTransition("ShopCoin", "Idle").ExitTime(1.0f);
  return c;
}

engine::Image& Sprite(Scene& s, const std::string& name, GameObject& parent, glm::vec2 anchor, glm::vec2 size,
                      glm::vec2 offset, const std::string& sprite) {
  auto& img = UiBuilder::Object(s, name, parent, anchor, size, offset).AddComponent<engine::Image>();
  img.sprite(sprite);
  img.raycastTarget(false);
  return img;
}

// A safe-area panel filling a full-screen parent.
GameObject& SafePanel(Scene& s, GameObject& parent) {
  GameObject& safe = UiBuilder::Fill(s, "Safe", parent);
  safe.AddComponent<engine::SafeArea>();
  return safe;
}

// A button with an icon on its left and a label: the label is returned.
engine::Text& IconButton(Scene& s, engine::Button& button, const std::string& icon) {
  GameObject& o = button.gameObject();
  Sprite(s, "Icon", o, {0.0f, 0.5f}, ShopLayout::kButtonIconSize, {ShopLayout::kButtonIconX, 0}, icon);
  return UiBuilder::Label(s, "Label", o, {0.5f, 0.5f}, ShopLayout::kButtonLabelSize, ShopLayout::kButtonFont,
                          {ShopLayout::kButtonIconSize.x * 0.5f, 0}, {}, UiBuilder::kInk);
}

// The cell template: [SelectorBack] [Icon] [Display: the press] [Locker: shade and lock].
ShopItem& BuildCellTemplate(Scene& s, GameObject& holder) {
  GameObject& cell = UiBuilder::Object(s, "Cell", holder, {0.5f, 0.5f}, ShopLayout::kCellSize);
  auto& bg = cell.AddComponent<engine::Image>();
  bg.sprite("rounded");
  bg.color(kCell);
  bg.raycastTarget(false);
  auto& item = cell.AddComponent<ShopItem>();
  item.selectorBack = &UiBuilder::Fill(s, "SelectorBack", cell);
  item.iconImage = &Sprite(s, "Icon", cell, {0.5f, 0.5f}, ShopLayout::kCellIconSize, {0, 0}, "");
  GameObject& display = UiBuilder::Fill(s, "Display", cell);
  display.AddComponent<engine::Image>().color(kClear);  // takes the press
  item.selectButton = &display.AddComponent<engine::Button>();
  item.display = &display;
  GameObject& locker = UiBuilder::Fill(s, "Locker", cell);
  auto& shade = locker.AddComponent<engine::Image>();
  shade.sprite("rounded");
  shade.color(kLockShade);
  shade.raycastTarget(false);
  // The lock keeps to a corner: under the shade the player still sees what there is to unlock.
  Sprite(s, "Lock", locker, {1.0f, 1.0f}, ShopLayout::kLockSize, ShopLayout::kLockOffset, "lock");
  item.locker = &locker;
  return item;
}

struct ShopParts {
  GameObject* card = nullptr;
  engine::Button* close = nullptr;
  engine::Button* unlock = nullptr;
  engine::Button* video = nullptr;
};

// One shop screen; the shop component sits on the screen's root.
template <class Shop>
ShopParts BuildShop(Scene& s, const std::string& title, Shop& shop,
                    const std::shared_ptr<const engine::AnimatorController>& panelController) {
  ShopParts parts;
  GameObject& root = shop.gameObject();
  auto& screenAnim = root.AddComponent<engine::Animator>(panelController);
  shop.screenAnim = &screenAnim;

  GameObject& panel = UiBuilder::Fill(s, "Panel", root);
  panel.AddComponent<engine::CanvasGroup>();
  panel.AddComponent<engine::Image>().color(kShopBackdrop);  // the backdrop also stops presses below
  panel.SetActive(false);
  GameObject& card = UiBuilder::Fill(s, "Card", SafePanel(s, panel));
  card.SetActive(false);
  shop.toggler = &card;
  parts.card = &card;

  UiBuilder::Label(s, "Title", card, {0.5f, 1.0f}, ShopLayout::kTitleSize, ShopLayout::kTitleFont,
                   {0, ShopLayout::kTitleY}, title);
  parts.close = &UiBuilder::Button(s, "Close", card, {1.0f, 1.0f}, ShopLayout::kCloseSize,
                                   {-ShopLayout::kCloseX, ShopLayout::kTopRowOffset.y}, "X");

  // The grid: a masked view that scrolls the cells' holder.
  GameObject& view = s.CreateObject("View", &card);
  engine::RectTransform::Ensure(view).Stretch(ShopLayout::kEdge, ShopLayout::kViewBottom, ShopLayout::kEdge,
                                              ShopLayout::kViewTop);
  view.AddComponent<engine::Image>().color(kClear);  // takes the drags
  view.AddComponent<engine::RectMask>();
  auto& scroll = view.AddComponent<engine::ScrollRect>();
  GameObject& items = s.CreateObject("Items", &view);
  auto& itemsRect = engine::RectTransform::Ensure(items);
  itemsRect.anchorMin({0.0f, 1.0f});
  itemsRect.anchorMax({1.0f, 1.0f});
  itemsRect.pivot({0.5f, 1.0f});
  itemsRect.sizeDelta({0.0f, 0.0f});  // the shop sets the height for its cells
  auto& grid = items.AddComponent<engine::GridLayoutGroup>();
  grid.constraint(engine::GridLayoutGroup::Constraint::FixedColumnCount);
  grid.constraintCount(2);
  grid.cellSize(ShopLayout::kCellSize);
  grid.spacing(ShopLayout::kCellSpacing);
  grid.padding({0, 0, ShopLayout::kGridPadding, 0});
  grid.childAlignment(engine::TextAnchor::UpperCenter);
  scroll.content(&itemsRect);
  shop.itemHolder = &items;

  // Beside the grid, in the margin: the bar that shows there is more below.
  GameObject& track = s.CreateObject("ScrollBar", &card);
  auto& trackRect = engine::RectTransform::Ensure(track);
  trackRect.anchorMin({1.0f, 0.0f});
  trackRect.anchorMax({1.0f, 1.0f});
  trackRect.offsetMin({-ShopLayout::kBarInset - ShopLayout::kBarWidth * 0.5f, ShopLayout::kViewBottom});
  trackRect.offsetMax({-ShopLayout::kBarInset + ShopLayout::kBarWidth * 0.5f, -ShopLayout::kViewTop});
  auto& trackImage = track.AddComponent<engine::Image>();
  trackImage.sprite("rounded");
  trackImage.color(kBarTrack);
  trackImage.raycastTarget(false);
  engine::Image& thumb = UiBuilder::Panel(s, "Thumb", track, kBarThumb);
  thumb.sprite("rounded");
  thumb.raycastTarget(false);
  auto& bar = card.AddComponent<ScrollBar>();
  bar.scroll = &scroll;
  bar.thumb = &engine::RectTransform::Ensure(thumb.gameObject());
  bar.track = &track;

  parts.unlock = &UiBuilder::Button(s, "Unlock", card, {0.5f, 0.0f}, ShopLayout::kButtonSize,
                                    {-ShopLayout::kButtonX, ShopLayout::kButtonY}, "");
  shop.butUnlock = parts.unlock;
  shop.txtCoinPerUnlock = &IconButton(s, *parts.unlock, "coin");
  parts.video = &UiBuilder::Button(s, "Video", card, {0.5f, 0.0f}, ShopLayout::kButtonSize,
                                   {ShopLayout::kButtonX, ShopLayout::kButtonY}, "", UiBuilder::kGreen);
  shop.butRewarded = parts.video;
  shop.txtCoinPerReward = &IconButton(s, *parts.video, "video");

  // Hidden parts: the cell template and, until a cell is selected, the selection mark.
  GameObject& templates = s.CreateObject("Templates", &root);
  engine::RectTransform::Ensure(templates).Stretch();
  templates.SetActive(false);
  shop.cellTemplate = &BuildCellTemplate(s, templates).gameObject();
  GameObject& selector = s.CreateObject("Selector", &templates);
  engine::RectTransform::Ensure(selector).Stretch(-ShopLayout::kSelectorOutset, -ShopLayout::kSelectorOutset,
                                                  -ShopLayout::kSelectorOutset, -ShopLayout::kSelectorOutset);
  auto& mark = selector.AddComponent<engine::Image>();
  mark.sprite("selector");
  mark.raycastTarget(false);  // the cell's press lies below it
  shop.selector = &selector;
  auto& back = UiBuilder::Panel(s, "SelectorBG", templates, kSelectorBack);
  back.sprite("rounded");  // inside the mark's rounded frame, corners and all
  back.raycastTarget(false);
  shop.selectorBG = &back.gameObject();

  return parts;
}

template <class Shop>
Shop& ShopRoot(Scene& s, GameObject& canvas, const std::string& name) {
  GameObject& root = UiBuilder::Fill(s, name, canvas);
  return root.AddComponent<Shop>();
}

// Plays the purchase sound when `locked` shrank over `press`, the refusal when skins were left but none
// was bought; a bought skin is then revealed.
template <class Press>
void WithPurchaseSound(Scene& s, ShopManager& shop, UnlockReveal& reveal, const char* title, Press press) {
  const std::vector<ShopItem*> before = shop.LockedItems();  // a press, not a frame: the copy is fine
  press();
  ShopItem* bought = nullptr;
  for (ShopItem* item : before)
    if (std::find(shop.LockedItems().begin(), shop.LockedItems().end(), item) == shop.LockedItems().end())
      bought = item;
  if (bought) reveal.Show(shop, *bought, title);
  auto* sound = s.container().TryResolve<SoundManager>();
  if (!sound) return;
  if (bought)
    sound->PlayBuy();
  else if (!before.empty())
    sound->PlayNotEnoughtMoney();
}

// The reveal card, over the shops and the menu; a tap anywhere or its button closes it.
UnlockReveal& BuildReveal(Scene& s, GameObject& canvas, ControlRegistry& controls) {
  GameObject& root = UiBuilder::Fill(s, "UnlockReveal", canvas);
  auto& reveal = root.AddComponent<UnlockReveal>();
  GameObject& panel = UiBuilder::Fill(s, "Panel", root);
  auto& backdrop = panel.AddComponent<engine::Image>();
  backdrop.color(UiBuilder::kPanel);
  auto& tapAway = panel.AddComponent<engine::Button>();
  GameObject& safe = SafePanel(s, panel);
  engine::Image& card = UiBuilder::Panel(s, "Card", safe, UiBuilder::kCard);
  card.sprite("rounded");
  auto& cardRect = engine::RectTransform::Ensure(card.gameObject());
  cardRect.anchorMin({0.5f, 0.5f});
  cardRect.anchorMax({0.5f, 0.5f});
  cardRect.sizeDelta(ShopLayout::kRevealCard);
  reveal.card = &card.gameObject();
  reveal.titleLabel = &UiBuilder::Label(s, "Title", card.gameObject(), {0.5f, 1.0f}, {700, 120},
                                        ShopLayout::kRevealTitleFont, {0, -110}, "", UiBuilder::kInk);
  auto& glow = Sprite(s, "Glow", card.gameObject(), {0.5f, 0.5f}, ShopLayout::kRevealGlow, {0, 40}, "glow");
  glow.color(kRevealGlow);
  reveal.icon = &Sprite(s, "Icon", card.gameObject(), {0.5f, 0.5f}, ShopLayout::kRevealIcon, {0, 40}, "");
  reveal.nameLabel = &UiBuilder::Label(s, "Name", card.gameObject(), {0.5f, 0.0f}, {700, 110},
                                       ShopLayout::kRevealNameFont, {0, 250}, "", UiBuilder::kInk);
  engine::Button& ok = UiBuilder::Button(s, "OkButton", card.gameObject(), {0.5f, 0.0f}, {420, 140}, {0, 110},
                                         "GREAT!", UiBuilder::kAccent, 60);
  panel.SetActive(false);
  reveal.panel = &panel;
  ok.AddListener([&reveal] { reveal.Close(); });
  tapAway.AddListener([&reveal] { reveal.Close(); });
  controls.Register("reveal_close", ok);
  return reveal;
}

}  // namespace

ShopScreens BuildShopScreens(Scene& s, GameObject& canvas, GameObject& menu, const ShopScreenContent& content,
                             ControlRegistry& controls) {
  ShopScreens out;
  const auto panelController = ScreenAnimations::Panel("Panel", "Panel/Safe/Card");

  auto& knifeShop = ShopRoot<KnifeShopManager>(s, canvas, "KnifeShop");
  knifeShop.knifeItems = content.knives;
  knifeShop.mainKnifePos = content.mainKnifePos;
  knifeShop.secondKnifePos = content.secondKnifePos;
  ShopParts knife = BuildShop(s, "KNIFE SHOP", knifeShop, panelController);

  auto& foodShop = ShopRoot<FoodShopManager>(s, canvas, "FruitShop");
  foodShop.foodItems = content.food;
  ShopParts fruit = BuildShop(s, "FRUIT SHOP", foodShop, panelController);

  // The balance, over whichever shop is open.
  GameObject& coins = UiBuilder::Fill(s, "ShopCoins", canvas);
  coins.SetActive(false);
  GameObject& coinsSafe = SafePanel(s, coins);
  engine::Image& coinIcon = Sprite(s, "Coin", coinsSafe, {0.0f, 1.0f}, ShopLayout::kCoinIconSize,
                                   {ShopLayout::kCoinIconX, ShopLayout::kTopRowOffset.y}, "coin");
  auto& coinAnim = coinIcon.gameObject().AddComponent<engine::Animator>(CoinController());
  engine::Text& balance =
      UiBuilder::Label(s, "Balance", coinsSafe, {0.0f, 1.0f}, ShopLayout::kBalanceSize,
                       ShopLayout::kBalanceFont, {ShopLayout::kBalanceX, ShopLayout::kTopRowOffset.y}, "0");
  balance.alignment(engine::TextAnchor::MiddleLeft);
  for (ShopManager* shop : {static_cast<ShopManager*>(&knifeShop), static_cast<ShopManager*>(&foodShop)}) {
    shop->moneyShop = &coins;
    shop->coinAnim = &coinAnim;
  }

  Wallet& wallet = s.CreateObject("Wallet").AddComponent<Wallet>();
  wallet.moneyText = &balance;
  UnlockReveal& reveal = BuildReveal(s, canvas, controls);

  // Presses.
  knife.unlock->AddListener([&s, &knifeShop, &reveal] {
    WithPurchaseSound(s, knifeShop, reveal, kNewKnife, [&] { knifeShop.GetRandomSkin(); });
  });
  fruit.unlock->AddListener([&s, &foodShop, &reveal] {
    WithPurchaseSound(s, foodShop, reveal, kNewFruit, [&] { foodShop.GetRandomSkin(); });
  });
  knife.video->AddListener([&knifeShop] { knifeShop.OnVideoAdsClick(); });
  fruit.video->AddListener([&foodShop] { foodShop.OnVideoAdsClick(); });

  // The menu's buttons.
  out.knifeShopOpen = &UiBuilder::Button(s, "KnifeShopButton", menu, {0.0f, 0.0f}, ShopLayout::kMenuShopSize,
                                         {ShopLayout::kMenuShopX, ShopLayout::kMenuY}, "KNIVES",
                                         UiBuilder::kAccent, ShopLayout::kMenuFont);
  out.fruitShopOpen = &UiBuilder::Button(s, "FruitShopButton", menu, {1.0f, 0.0f}, ShopLayout::kMenuShopSize,
                                         {-ShopLayout::kMenuShopX, ShopLayout::kMenuY}, "FRUIT",
                                         UiBuilder::kAccent, ShopLayout::kMenuFont);
  engine::Button& random =
      UiBuilder::Button(s, "RandomUnlockButton", menu, {0.5f, 0.0f}, ShopLayout::kMenuRandomSize,
                        {0.0f, ShopLayout::kMenuY}, "", UiBuilder::kGreen);
  UiBuilder::Label(s, "Caption", random.gameObject(), {0.5f, 1.0f}, {280, 80}, ShopLayout::kMenuFont,
                   {0, -60}, "RANDOM", UiBuilder::kInk);
  Sprite(s, "Coin", random.gameObject(), {0.5f, 0.0f}, {70, 70}, {-70, 70}, "coin");
  UiBuilder::Label(s, "Price", random.gameObject(), {0.5f, 0.0f}, {180, 80}, ShopLayout::kMenuFont, {45, 70},
                   Brenvo::BrenvoUtils::IntToString(BrenvoLibs::Config::CoinPerUnlock), UiBuilder::kInk);
  auto& randomSkin = random.gameObject().AddComponent<RandomSkin>();
  randomSkin.foodItems = content.food;
  randomSkin.shopManager = &foodShop;
  random.AddListener([&s, &foodShop, &randomSkin, &reveal] {
    WithPurchaseSound(s, foodShop, reveal, kNewFruit, [&] { randomSkin.GetRandomSkin(); });
  });

  // Named controls; "unlock" and "video" follow the shop on screen.
  controls.Register("shop_knife_open", *out.knifeShopOpen);
  controls.Register("shop_knife_close", *knife.close);
  controls.Register("shop_fruit_open", *out.fruitShopOpen);
  controls.Register("shop_fruit_close", *fruit.close);
  controls.Register("random_unlock", random);
  for (auto [parts, shop] : {std::pair<const ShopParts*, const ShopManager*>{&fruit, &foodShop},
                             std::pair<const ShopParts*, const ShopManager*>{&knife, &knifeShop}}) {
    auto& names = parts->card->AddComponent<ControlNames>();
    names.registry = &controls;
    names.shop = shop;
    names.controls = {{"unlock", parts->unlock}, {"video", parts->video}};
    for (auto& [name, control] : names.controls) controls.Register(name, *control.get());
  }

  out.wallet = &wallet;
  out.knifeShop = &knifeShop;
  out.foodShop = &foodShop;
  out.randomSkin = &randomSkin;
  out.knifeShopClose = knife.close;
  out.fruitShopClose = fruit.close;
  out.randomUnlock = &random;
  return out;
}
