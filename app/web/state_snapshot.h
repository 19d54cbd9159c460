// A read-only account of the game for the page (window.twinchop.state()) and its browser tests: the scene,
// the screen on top, whether the page is paused, each knife down or up, the combo, level, score, coins,
// the settings, the pointers held, the last frame's fog colour, draw calls and triangles, each recent frame's
// time, the attempts played, and where each shown named control sits on the page (CSS pixels), so that a test
// can touch it as a finger would. It changes nothing. Beside it, the two page-level reads and acts the
// browser's own gestures need: the screen on top, and closing the open panel (the back gesture). The game's
// own values (knives, combo, score, level, coins, settings) are the game snapshot's, the same the state log
// writes.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <string>

namespace app {
class Session;
}

namespace platform::web {

struct PageFacts {
  bool paused = false;           // the page is hidden, or the back gesture paused the run
  bool contextLost = false;      // WebGL is gone until the browser gives it back
  float pixelsPerCss = 1.0f;     // canvas pixels per CSS pixel
  glm::vec2 canvasOrigin{0.0f};  // the canvas's top left on the page (CSS pixels)
  double frameMs = 0;            // what the last frames took to play and draw, on average (ms)
  double frameMsMax = 0;         // the longest of those frames (ms)
  static constexpr int kRecentFrames = 120;
  std::array<float, kRecentFrames>
      recentFrameMs{};  // each of the last frames (ms): frame n at [(n - 1) % kRecentFrames]
  int64_t frames = 0;   // frames played
  glm::vec4 fog{0.0f};  // the colour the last frame cleared to (its horizon), 0..1
  int drawCalls = 0;    // of the last frame
  int triangles = 0;    // of the last frame
};

// One JSON object; see the header comment for its keys.
std::string StateSnapshot(app::Session& session, const PageFacts& page);

// The screen a player sees on top: "boot", "ad", "rate_popup", "settings", "shop_knife", "shop_fruit",
// "lose", "win", "menu" or "run".
std::string ScreenOnTop(app::Session& session);

// Closes the open panel (rate popup, settings, a shop) as its own close control would; false when none
// is open or its control cannot be pressed now (still animating in).
bool CloseOpenPanel(app::Session& session);

}  // namespace platform::web
