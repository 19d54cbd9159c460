// Builds the economy's part of the Game scene in code: the knife shop and the fruit shop screens, the
// coin balance they share, the wallet, and in the menu the two shop buttons and the random-unlock
// control. Sizes are canvas units of the 1080 x 1920 reference; every control sits inside the safe area.
//
// What the scene builder does with the result: binds the wallet and both shops in the scene's container
// (others receive them by injection), and binds the four open/close buttons to the game state controller.
// Everything else (cells, unlock, video, the random unlock) is bound here.
#pragma once

namespace engine {
class Button;
class GameObject;
class Scene;
}  // namespace engine
class ControlRegistry;
class FoodItems;
class FoodShopManager;
class KnifeItems;
class KnifeShopManager;
class RandomSkin;
class Wallet;

struct ShopScreenContent {
  const KnifeItems* knives = nullptr;
  FoodItems* food = nullptr;
  // Each knife's place for its model: the "Model/Whole" holder under the knife object.
  engine::GameObject* mainKnifePos = nullptr;
  engine::GameObject* secondKnifePos = nullptr;
};

// Everything the caller may bind or move; owned by the scene.
struct ShopScreens {
  Wallet* wallet = nullptr;
  KnifeShopManager* knifeShop = nullptr;
  FoodShopManager* foodShop = nullptr;
  RandomSkin* randomSkin = nullptr;
  engine::Button* knifeShopOpen = nullptr;   // "shop_knife_open", in the menu
  engine::Button* knifeShopClose = nullptr;  // "shop_knife_close", in the knife shop
  engine::Button* fruitShopOpen = nullptr;   // "shop_fruit_open", in the menu
  engine::Button* fruitShopClose = nullptr;  // "shop_fruit_close", in the fruit shop
  engine::Button* randomUnlock = nullptr;    // "random_unlock", in the menu
};

// Builds the screens under `canvas` (a full-screen UI root) and the menu's buttons under `menu` (a
// full-screen panel of the menu), and registers the controls "shop_knife_open", "shop_knife_close",
// "shop_fruit_open", "shop_fruit_close", "random_unlock", and "unlock" and "video" (those of whichever
// shop was opened last). Call while building the scene, before it goes live.
ShopScreens BuildShopScreens(engine::Scene& scene, engine::GameObject& canvas, engine::GameObject& menu,
                             const ShopScreenContent& content, ControlRegistry& controls);
