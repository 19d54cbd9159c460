// The page's state snapshot.
#include "app/web/state_snapshot.h"

#include "app/session.h"
#include "engine/engine.h"
#include "engine/scene/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "game/core/const.h"
#include "game/core/controls.h"
#include "game/core/run_log.h"
#include "game/flow/game_snapshot.h"
#include "game/services/ads_manager.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace platform::web {

namespace {

using nlohmann::json;

// The screen a player sees on top, told by the controls it shows.
std::string ScreenName(const engine::Scene& scene, const ControlRegistry* controls, bool showingAd) {
  // In any other scene the controls are not looked at.
  if (scene.name() != Const::SceneGame) return "boot";
  // The test-ad page is open while its close control's parent shows (the close itself may wait for an
  // interstitial's countdown); the ad service stays "showing" a while after a close, so that says less.
  engine::Selectable* adClose = controls ? controls->Find("ad_close") : nullptr;
  const engine::GameObject* adPage = adClose ? adClose->gameObject().parent() : nullptr;
  // When the close control has a parent, that parent alone decides; the ad service's flag is used
  // only when the control or its parent cannot be found.
  if (adPage ? adPage->activeInHierarchy() : showingAd) return "ad";
  // A missing registry or an unregistered control counts as not shown, so the checks below need no
  // null tests.
  auto shown = [&](std::string_view name) {
    engine::Selectable* c = controls ? controls->Find(name) : nullptr;
    return c && c->isActiveAndEnabled();
  };
  // The order is the priority, because several of these controls can be shown at once: with both
  // rate_later and start shown, the answer is rate_popup. A new screen that covers others must be
  // tested before them.
  if (shown("rate_later")) return "rate_popup";
  if (shown("settings_close")) return "settings";
  if (shown("shop_knife_close")) return "shop_knife";
  if (shown("shop_fruit_close")) return "shop_fruit";
  if (shown("resume")) return "pause";
  if (shown("revive") || shown("lose_next")) return "lose";
  if (shown("next_level") || shown("claim_extra")) return "win";
  if (shown("start")) return "menu";
  // No known control is shown, so play itself is on screen.
  return "run";
}

// Maps each shown control's name to its rectangle in page units, so a caller can aim a pointer at
// it.
json Controls(const ControlRegistry& controls, const PageFacts& page) {
  json out = json::object();
  for (const std::string& name : controls.Names()) {
    engine::Selectable* c = controls.Find(name);
    // Hidden controls are left out, but a shown one that cannot be pressed stays in, with
    // interactable false.
    if (!c || !c->isActiveAndEnabled()) continue;
    auto* rect = c->gameObject().GetComponent<engine::RectTransform>();
    engine::Canvas* canvas = rect ? rect->rootCanvas() : nullptr;
    // Without a rect or a root canvas there is no way to work out a screen position.
    if (!canvas) continue;
    const engine::Rect r = rect->canvasRect();
    // Canvas units have y up; the page's y goes down.
    const glm::vec2 a = canvas->CanvasToScreen(r.min), b = canvas->CanvasToScreen(r.max());
    // Screen pixels are divided by the pixel ratio, then moved by the canvas's place on the page:
    // at ratio 2 and origin (10, 0), pixel (200, 100) becomes (110, 50). Taking min and max again
    // restores the corner order after the y flip.
    const glm::vec2 lo = glm::min(a, b) / page.pixelsPerCss + page.canvasOrigin;
    const glm::vec2 hi = glm::max(a, b) / page.pixelsPerCss + page.canvasOrigin;
    out[name] = {{"x", lo.x},
                 {"y", lo.y},
                 {"w", hi.x - lo.x},
                 {"h", hi.y - lo.y},
                 {"interactable", c->IsInteractable()}};
  }
  return out;
}

}  // namespace

std::string ScreenOnTop(app::Session& session) {
  engine::Engine& eng = session.engine();
  engine::Scene* scene = eng.activeScene();
  if (!scene) return "";
  // The ad service is looked up in the engine's container, the controls in the active scene's.
  auto* ads = eng.container().TryResolve<Brenvo::AdsManager>();
  return ScreenName(*scene, scene->container().TryResolve<ControlRegistry>(), ads && ads->IsShowingAds());
}

// Closes at most one panel per call by tapping its own close control, so stacked panels take
// several calls. Win, lose and ad screens are not in the list and give false.
bool CloseOpenPanel(app::Session& session) {
  engine::Scene* scene = session.engine().activeScene();
  ControlRegistry* controls = scene ? scene->container().TryResolve<ControlRegistry>() : nullptr;
  if (!controls) return false;
  // The topmost first: the rate popup can show over the menu.
  for (std::string_view close :
       {"rate_later", "settings_close", "shop_knife_close", "shop_fruit_close", "resume"}) {
    engine::Selectable* c = controls->Find(close);
    // Returns even when the tap is refused, so a panel underneath is never closed in place of the
    // top one.
    if (c && c->isActiveAndEnabled()) return controls->Tap(close) == ControlRegistry::TapResult::Done;
  }
  return false;
}

std::string StateSnapshot(app::Session& session, const PageFacts& page) {
  engine::Engine& eng = session.engine();
  const GameSnapshot game = TakeGameSnapshot(eng);
  // This JSON type sorts its keys, unlike the state log's, so the order of the assignments below
  // does not affect the output.
  json s = json::object();
  engine::Scene* scene = eng.activeScene();
  ControlRegistry* controls = scene ? scene->container().TryResolve<ControlRegistry>() : nullptr;
  s["scene"] = std::string(game.scene);
  s["screen"] = ScreenOnTop(session);
  s["paused"] = page.paused;
  s["context_lost"] = page.contextLost;

  s["knives"] = {{"left", game.leftKnifeDown}, {"right", game.rightKnifeDown}};
  s["combo"] = game.combo;  // 0 outside a run, as in the state log
  s["score"] = game.score;
  // The stored level, where the state log's line writes the snapshot's own level.
  s["level"] = game.stored.level;
  s["money"] = game.money;
  s["stored_money"] = game.stored.money;
  s["settings"] = {{std::string(Keys::Vibration), game.stored.vibration},
                   {std::string(Keys::Music), game.stored.music},
                   {std::string(Keys::Sounds), game.stored.sounds}};
  s["pointers"] = eng.input().HeldPointerCount();
  // A list of plain numbers becomes a JSON array, width then height; the name and value pairs
  // above become objects.
  s["size"] = {eng.input().width(), eng.input().height()};
  s["time"] = eng.time().time;
  s["frames"] = page.frames;
  s["frame_ms"] = page.frameMs;
  s["frame_ms_max"] = page.frameMsMax;
  // Oldest first; the last one is frame `frames`.
  json recent = json::array();
  // Frame n sits in ring slot (n - 1) % kRecentFrames. If the ring held 60 and 100 frames had run,
  // n would go from 41 to 100, reading slots 40 to 59 and then 0 to 39. The lower bound of 1 skips
  // slots not yet filled, and no frames give an empty array. Times keep two decimals: 16.667
  // becomes 16.67.
  for (int64_t n = std::max<int64_t>(1, page.frames - PageFacts::kRecentFrames + 1); n <= page.frames; ++n)
    recent.push_back(
        std::round(page.recentFrameMs[static_cast<size_t>((n - 1) % PageFacts::kRecentFrames)] * 100.0f) /
        100.0f);
  s["frame_ms_recent"] = std::move(recent);
  s["draw_calls"] = page.drawCalls;
  s["triangles"] = page.triangles;
  // Scales each channel from 0..1 to 0..255 and rounds: 0.5 gives 127.5, then 128.
  s["fog"] = {std::lround(page.fog.x * 255.0f), std::lround(page.fog.y * 255.0f),
              std::lround(page.fog.z * 255.0f)};

  json attempts = json::array();
  for (const AttemptSummary& a : session.log().attempts()) {
    // A result that is neither a win nor a loss is written as none.
    const char* result = a.result == AttemptSummary::Result::Win    ? "win"
                         : a.result == AttemptSummary::Result::Lose ? "lose"
                                                                    : "none";
    attempts.push_back(
        {{"level", a.level}, {"result", result}, {"score", a.score}, {"max_combo", a.maxCombo}});
  }
  s["attempts"] = std::move(attempts);
  // Without a registry the key still holds an empty object, so a reader can index it either way.
  s["controls"] = controls ? Controls(*controls, page) : json::object();
  // Invalid UTF-8 in a string is written as the replacement character; the default handler would
  // throw and lose the whole snapshot.
  return s.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace platform::web
