// Test support for the economy: small knife and fruit catalogues built in code, and an engine with a
// Game-like scene that holds both knives (their "Model/Whole" places and broken variants) and the shop
// screens exactly as the game builds them, with a real analytics logger writing its journal to a temp
// folder and the ads facade with no ad service attached.
#pragma once

#include "engine/engine.h"
#include "engine/prefs/preference_store.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "game/core/config.h"
#include "game/core/controls.h"
#include "game/core/signals.h"
#include "game/level/food_items.h"
#include "game/level/knife_items.h"
#include "game/level/knife_model.h"
#include "game/level/level_templates.h"
#include "game/level/sliceable_data.h"
#include "game/run/player.h"
#include "game/screens/shop_screen_builder.h"
#include "game/services/ads_manager.h"
#include "game/services/analytics_helper.h"
#include "game/shop/food_shop_manager.h"
#include "game/shop/knife_shop_manager.h"
#include "game/shop/random_skin.h"
#include "game/shop/shop_item.h"
#include "game/shop/wallet.h"
#include "sdk/analytics/analytics.h"
#include "sdk/dispatch/clock.h"
#include "sdk/dispatch/main_thread_queue.h"
#include "sdk/dispatch/worker.h"

#include "tests/support/temp_dir.h"
#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace shoptest {

// The analytics journal's events of one name, oldest first.
inline std::vector<nlohmann::json> JournalEvents(const std::string& file, const std::string& name) {
  std::vector<nlohmann::json> out;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    nlohmann::json e = nlohmann::json::parse(line, nullptr, false);
    if (!e.is_discarded() && e.value("name", "") == name) out.push_back(e["params"]);
  }
  return out;
}

class ShopWorld {
 public:
  // Declared first, destroyed last: the engine's teardown writes into the store.
  TempDir dir;
  std::unique_ptr<engine::PreferenceStore> store = std::make_unique<engine::PreferenceStore>(dir.path);
  KnifeItems knives;
  FoodItems food;

  sdk::SimClock clock;
  sdk::MainThreadQueue mainThread;
  std::unique_ptr<sdk::analytics::Analytics> analytics;
  std::unique_ptr<BrenvoLibs::AnalyticsHelper> analyticsHelper;
  std::unique_ptr<engine::Engine> eng;

  // Of the scene now loaded.
  std::unique_ptr<ControlRegistry> controls;
  ShopScreens ui;
  Knife* mainKnife = nullptr;
  Knife* secondKnife = nullptr;
  engine::GameObject* mainPos = nullptr;
  engine::GameObject* secondPos = nullptr;
  std::function<void()> afterBuild;  // runs when the scene is built, before it goes live

  KnifeSkin& AddKnife(const std::string& asset, bool preunlocked) {
    auto k = std::make_unique<KnifeSkin>(asset);
    k->isPreunlocked = preunlocked;
    k->icon = "knife_" + asset;
    return knives.Add(std::move(k));
  }
  SliceableData& AddFruit(const std::string& asset, bool preunlocked) {
    auto f = std::make_unique<SliceableData>(asset);
    f->isPreunlocked = preunlocked;
    f->distance = 1.0f;
    f->icon = "fruit_" + asset;
    return food.Add(std::move(f));
  }

  // Builds the engine and templates once, then loads the scene and runs its first frame.
  void Load(uint64_t seed = 1) {
    if (!eng) {
      sdk::analytics::AnalyticsOptions options;
      options.dataDir = dir.path;
      analytics = std::make_unique<sdk::analytics::Analytics>(options, sdk::MakeWorker("analytics", clock),
                                                              mainThread);
      analyticsHelper = std::make_unique<BrenvoLibs::AnalyticsHelper>(*analytics);
      eng = std::make_unique<engine::Engine>(engine::EngineOptions{seed});
      eng->SetPrefs(store.get());
      DeclareGameSignals(eng->signals());  // the installer's work
      eng->container().BindInstance<BrenvoLibs::AnalyticsHelper>(analyticsHelper.get());
      // The ads facade with no ad service: rewards are granted at once, no video is ever "ready".
      auto& ads = eng->projectScene().CreateObject("Modules").AddComponent<Brenvo::AdsManager>();
      eng->container().BindInstance<Brenvo::AdsManager>(&ads);
      for (Skin* k : knives.Items()) BuildKnifeTemplate(eng->assets(), *static_cast<KnifeSkin*>(k));
      for (SliceableData* f : food.Items()) BuildFruitTemplate(eng->assets(), *f);
      eng->RegisterScene("Game", [this](engine::Scene& s) { Build(s); });
    }
    food.Init(*store);  // the level generator's work at every level load
    // A scene replaces the running one at the end of a frame, and runs its first frame on the next.
    const bool replacing = eng->activeScene() != nullptr;
    eng->LoadScene("Game");
    Frame();
    if (replacing) Frame();
  }
  void Frame() { eng->Tick(1.0f / 60.0f); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }

  ControlRegistry::TapResult Tap(std::string_view name) { return controls->Tap(name); }
  // Opens a shop through its menu button and lets the screen's animator show it.
  void Open(std::string_view openControl) {
    controls->Tap(openControl);
    Frame();
  }

  std::vector<nlohmann::json> Earned() {
    return JournalEvents(dir.File("analytics.jsonl"), "earn_virtual_currency");
  }
  std::vector<nlohmann::json> Spent() {
    return JournalEvents(dir.File("analytics.jsonl"), "spend_virtual_currency");
  }

  std::vector<std::string> UnlockedFood() const {
    std::vector<std::string> out;
    for (SliceableData* f : food.UnlockedFood()) out.push_back(f->name());
    return out;
  }
  int LockedCount(const ShopManager& shop) const {
    int n = 0;
    for (ShopItem* item : shop.ShopItems()) n += item->Skin()->IsUnlocked(*store) ? 0 : 1;
    return n;
  }
  ShopItem* Cell(const ShopManager& shop, std::string_view asset) const {
    for (ShopItem* item : shop.ShopItems())
      if (item->Skin()->name() == asset) return item;
    return nullptr;
  }

 private:
  Knife& BuildKnife(engine::Scene& s, const char* name, engine::GameObject*& pos) {
    engine::GameObject& k = s.CreateObject(name);
    engine::GameObject& model = s.CreateObject("Model", &k);
    Knife& knife = model.AddComponent<Knife>();
    engine::GameObject& whole = s.CreateObject("Whole", &model);
    engine::GameObject& broken = s.CreateObject("Broken", &model);
    broken.AddComponent<KnifeModel>().broken = true;
    broken.SetActive(false);
    knife.whole = &whole;
    knife.broken = &broken;
    pos = &whole;
    return knife;
  }

  void Build(engine::Scene& s) {
    controls = std::make_unique<ControlRegistry>();
    mainKnife = &BuildKnife(s, "MainKnife", mainPos);
    secondKnife = &BuildKnife(s, "SecondKnife", secondPos);
    engine::GameObject& canvas = s.CreateObject("Canvas");
    engine::RectTransform::Ensure(canvas);
    canvas.AddComponent<engine::Canvas>();
    canvas.AddComponent<engine::CanvasScaler>();
    engine::GameObject& menu = s.CreateObject("Menu", &canvas);
    engine::RectTransform::Ensure(menu).Stretch();

    ShopScreenContent content;
    content.knives = &knives;
    content.food = &food;
    content.mainKnifePos = mainPos;
    content.secondKnifePos = secondPos;
    ui = BuildShopScreens(s, canvas, menu, content, *controls);
    s.container().BindInstance<Wallet>(ui.wallet);
    s.container().BindInstance<KnifeShopManager>(ui.knifeShop);
    s.container().BindInstance<FoodShopManager>(ui.foodShop);
    // What the game state controller does for these controls.
    ui.knifeShopOpen->AddListener([this] { ui.knifeShop->OnShow(true); });
    ui.knifeShopClose->AddListener([this] { ui.knifeShop->OnShow(false); });
    ui.fruitShopOpen->AddListener([this] { ui.foodShop->OnShow(true); });
    ui.fruitShopClose->AddListener([this] { ui.foodShop->OnShow(false); });
    if (afterBuild) afterBuild();
  }
};

}  // namespace shoptest
