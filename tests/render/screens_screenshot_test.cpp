// Every screen a player meets, photographed in the program's window under Xvfb and checked for what must be
// in it: the menu (also under a notch on a 9:21 phone), the win screen, the lose screen with and without a
// video for the revive, both shops, the settings panel and the rate popup; in the run, the first level's
// ghost thumbs, metal blocks near and far with the first one's LIFT! tag, and rage mode's glow; and on a
// mid-sized and a small phone the menu's coin balance, an unlock's reveal, the win's flying coins, pause
// and the test ad. The pictures stay in build/screenshots for people to look at.
//
// Each screen is reached the way a player reaches it (taps of named controls, both knives held, stored
// progress in the data folder), with the steps timed from the Game scene's start, which a first headless
// run finds. A screen is photographed at least a second after it opened, when its animation has settled.
#include "tests/render/render_support.h"
#include "tests/support/temp_dir.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using render_test::Near;
using render_test::Picture;
using render_test::Rgb;
using Json = nlohmann::json;

// --- where things are -------------------------------------------------------------------------------------

// The screens' canvas matches half way between width and height against 1080 x 1920; the safe area is in
// pixels, as TWINCHOP_SAFE_AREA gives it.
struct Geometry {
  int w = 0, h = 0;
  int left = 0, top = 0, right = 0, bottom = 0;  // safe-area insets, pixels
  float Scale() const { return std::sqrt(static_cast<float>(w) / 1080.0f * static_cast<float>(h) / 1920.0f); }
  float SafeCx() const { return (static_cast<float>(left) + static_cast<float>(w - right)) * 0.5f; }
  float SafeCy() const { return (static_cast<float>(top) + static_cast<float>(h - bottom)) * 0.5f; }
};

struct Box {
  int x0, y0, x1, y1;
  int Area() const { return (x1 - x0) * (y1 - y0); }
};

// A box of canvas size `size` whose centre is `x`, `y` canvas units from the safe area's centre (y up).
Box Centred(const Geometry& g, float x, float y, float width, float height) {
  const float s = g.Scale();
  const float cx = g.SafeCx() + x * s, cy = g.SafeCy() - y * s;
  return {static_cast<int>(cx - width * s * 0.5f), static_cast<int>(cy - height * s * 0.5f),
          static_cast<int>(cx + width * s * 0.5f), static_cast<int>(cy + height * s * 0.5f)};
}
// The same, from the safe area's top-left corner (x right, y down).
Box FromTopLeft(const Geometry& g, float x, float y, float width, float height) {
  const float s = g.Scale();
  const float cx = static_cast<float>(g.left) + x * s, cy = static_cast<float>(g.top) + y * s;
  return {static_cast<int>(cx - width * s * 0.5f), static_cast<int>(cy - height * s * 0.5f),
          static_cast<int>(cx + width * s * 0.5f), static_cast<int>(cy + height * s * 0.5f)};
}
// From the middle of the safe area's bottom edge (x right, y up).
Box FromBottom(const Geometry& g, float x, float y, float width, float height) {
  const float s = g.Scale();
  const float cx = g.SafeCx() + x * s, cy = static_cast<float>(g.h - g.bottom) - y * s;
  return {static_cast<int>(cx - width * s * 0.5f), static_cast<int>(cy - height * s * 0.5f),
          static_cast<int>(cx + width * s * 0.5f), static_cast<int>(cy + height * s * 0.5f)};
}
// Centred on the point at `ax`, `ay` (0..1, y up) of the safe area.
Box Anchored(const Geometry& g, float ax, float ay, float width, float height) {
  const float s = g.Scale();
  const float cx = static_cast<float>(g.left) + ax * static_cast<float>(g.w - g.left - g.right);
  const float cy = static_cast<float>(g.h - g.bottom) - ay * static_cast<float>(g.h - g.top - g.bottom);
  return {static_cast<int>(cx - width * s * 0.5f), static_cast<int>(cy - height * s * 0.5f),
          static_cast<int>(cx + width * s * 0.5f), static_cast<int>(cy + height * s * 0.5f)};
}
Box Shrunk(Box b, int by) {
  return {b.x0 + by, b.y0 + by, b.x1 - by, b.y1 - by};
}
// Half the safe area's width less `in`, canvas units: the centre of a button `in` from a side.
float FromSide(const Geometry& g, float in) {
  return static_cast<float>(g.w - g.left - g.right) / g.Scale() / 2 - in;
}

// --- what things look like --------------------------------------------------------------------------------

using Test = std::function<bool(glm::ivec3)>;
Test Like(const char* hex, int tolerance) {
  const glm::ivec3 want = Rgb(hex);
  return [want, tolerance](glm::ivec3 c) { return Near(c, want, tolerance); };
}
bool White(glm::ivec3 c) {
  return c.x > 235 && c.y > 235 && c.z > 235;
}
bool Ink(glm::ivec3 c) {
  return c.x < 70 && c.y < 70 && c.z < 90;
}  // dark text on a light card
const Test kAccent = Like("#ffc72e", 30);   // primary buttons
const Test kGreen = Like("#4dcc6b", 30);    // a rewarded-video offer that can be taken
const Test kCard = Like("#faf7f2", 8);      // popups
const Test kShopBack = Like("#1f1a33", 4);  // the shops' opaque backdrop
bool Gold(glm::ivec3 c) {
  return c.x > 230 && c.y > 150 && c.y < 240 && c.z < 120;
}  // a lit star
const Test kUnlit = Like("#ccced9", 16);  // an unlit star
bool CoolBadge(glm::ivec3 c) {
  return c.y > c.x + 5 && c.z > c.x + 15;
}  // the combo badge at combo 1
int Luma(glm::ivec3 c) {
  return (299 * c.x + 587 * c.y + 114 * c.z) / 1000;
}

int Count(const Picture& p, Box b, const Test& t) {
  return p.Count(b.x0, b.y0, b.x1, b.y1, t);
}
std::string Where(const Box& b) {
  std::ostringstream os;
  os << "[" << b.x0 << "," << b.y0 << " .. " << b.x1 << "," << b.y1 << ")";
  return os.str();
}
// At least `share` of the box is what `t` looks for.
void ExpectShare(const Picture& p, Box b, const Test& t, double share, const std::string& what) {
  const int n = Count(p, b, t);
  EXPECT_GE(n, static_cast<int>(share * b.Area()))
      << what << ": " << n << " of " << b.Area() << " pixels in " << Where(b);
}
void ExpectAtMost(const Picture& p, Box b, const Test& t, int most, const std::string& what) {
  const int n = Count(p, b, t);
  EXPECT_LE(n, most) << what << ": " << n << " pixels in " << Where(b);
}

std::vector<glm::ivec3> ThemeFogColours() {
  std::ifstream in(std::string(TWINCHOP_SOURCE_DIR) + "/assets/themes.json");
  const Json themes = Json::parse(in);
  std::vector<glm::ivec3> colours;
  for (const Json& t : themes["themes"]) colours.push_back(Rgb(t["keys"][0]["color"].get<std::string>()));
  return colours;
}

std::string Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[16];
  std::strftime(stamp, sizeof stamp, "%Y%m%d", &local);
  return stamp;
}

// --- the screens ------------------------------------------------------------------------------------------

// Checks of one screen's picture.
using Checks = std::function<void(const Picture&, const Geometry&)>;

void MenuChecks(const Picture& p, const Geometry& g) {
  bool themed = false;
  for (glm::ivec3 c : ThemeFogColours()) themed = themed || Near(p.At(4, g.top + 4), c, 4);
  EXPECT_TRUE(themed) << "the horizon shows the level's fog";
  EXPECT_GT(Count(p, Anchored(g, 0.5f, 0.68f, 1000, 200), White), 3000) << "the title";
  ExpectShare(p, Shrunk(Anchored(g, 0.5f, 0.42f, 760, 170), 4), kAccent, 0.5, "TAP TO PLAY");
  ExpectShare(p, FromTopLeft(g, 110, 110, 120, 120), kAccent, 0.3, "the settings gear");
  ExpectShare(p, FromBottom(g, -FromSide(g, 180), 360, 220, 200), kAccent, 0.5, "KNIVES");
  ExpectShare(p, FromBottom(g, FromSide(g, 180), 360, 220, 200), kAccent, 0.5, "FRUIT");
  ExpectShare(p, FromBottom(g, 0, 360, 280, 200), kGreen, 0.4, "RANDOM");
  // The combo badge at the HUD's top right, at combo 1 before the run.
  ExpectShare(p, FromTopLeft(g, 0.85f * static_cast<float>(g.w) / g.Scale(), 220, 120, 120), CoolBadge, 0.25,
              "the combo badge");
}

void NotchChecks(const Picture& p, const Geometry& g) {
  // Nothing of the HUD or the menu under the notch: only the sky.
  const Box notch{0, 0, g.w, g.top - 2};
  ExpectAtMost(p, notch, White, 0, "white under the notch");
  ExpectAtMost(p, notch, kAccent, 0, "buttons under the notch");
  MenuChecks(p, g);
  // The banner (light grey) sits above the bottom inset and stays below the shop buttons.
  const Test banner = [](glm::ivec3 c) {
    return Luma(c) > 200 && std::max({c.x, c.y, c.z}) - std::min({c.x, c.y, c.z}) < 20;
  };
  for (float side : {-1.0f, 1.0f})
    ExpectAtMost(p, FromBottom(g, side * FromSide(g, 180), 360, 220, 200), banner, 10,
                 "the banner over a shop button");
}

void WinChecks(const Picture& p, const Geometry& g) {
  EXPECT_GT(Count(p, Centred(g, 0, 650 - 100, 1000, 150), White), 1500) << "LEVEL COMPLETE!";
  EXPECT_GT(Count(p, Centred(g, 0, 650 - 330, 900, 240), White), 3000) << "the run's score";
  EXPECT_GT(Count(p, Centred(g, 0, 650 - 500, 900, 90), kAccent), 300) << "the best score";
  EXPECT_GT(Count(p, Centred(g, 0, 40, 520, 130), kAccent), 1000) << "the coins won, with the coin";
  ExpectShare(p, Shrunk(Centred(g, 0, -170, 720, 200), 4), kGreen, 0.5, "CLAIM EXTRA, a video being ready");
  ExpectShare(p, Shrunk(Centred(g, 0, -420, 620, 170), 4), kAccent, 0.5, "NEXT LEVEL");
  // The run behind is dimmed.
  EXPECT_LT(Luma(p.At(g.w / 2, g.h * 17 / 20)), 90) << "the backdrop dims the track";
}

void LoseChecks(const Picture& p, const Geometry& g) {
  EXPECT_GT(Count(p, Centred(g, 0, 550 - 120, 1000, 160), White), 1500) << "KNIFE BROKEN!";
  ExpectShare(p, Shrunk(Centred(g, 0, -240, 520, 130), 4), White, 0.5, "NO THANKS");
}

void ReviveOfferedChecks(const Picture& p, const Geometry& g) {
  LoseChecks(p, g);
  ExpectShare(p, Shrunk(Centred(g, 0, 40, 720, 200), 4), kGreen, 0.5, "REVIVE, a video being ready");
}

void ReviveDisabledChecks(const Picture& p, const Geometry& g) {
  LoseChecks(p, g);
  const Box revive = Shrunk(Centred(g, 0, 40, 720, 200), 4);
  ExpectAtMost(p, revive, kGreen, revive.Area() / 50, "REVIVE without a video keeps none of its green");
  // ... but it still shows, greyed: a pale grey face over the dark backdrop.
  ExpectShare(
      p, revive,
      [](glm::ivec3 c) {
        return Luma(c) > 90 && std::max({c.x, c.y, c.z}) - std::min({c.x, c.y, c.z}) < 60;
      },
      0.4, "REVIVE greyed out");
}

// The shop's grid: two columns of 380-unit cells 40 apart, from 360 units below the safe top.
Box Cell(const Geometry& g, int column, int row) {
  const float s = g.Scale();
  const float cx = g.SafeCx() + (column == 0 ? -210.0f : 210.0f) * s;
  const float cy = static_cast<float>(g.top) + (360.0f + 190.0f + 420.0f * static_cast<float>(row)) * s;
  return {static_cast<int>(cx - 190 * s), static_cast<int>(cy - 190 * s), static_cast<int>(cx + 190 * s),
          static_cast<int>(cy + 190 * s)};
}

void ShopChecks(const Picture& p, const Geometry& g) {
  const float s = g.Scale();
  // Opaque: where the menu's title, its start button and the HUD's level label are, only the backdrop.
  const Box gap{static_cast<int>(g.SafeCx()) - 3, Cell(g, 0, 0).y0, static_cast<int>(g.SafeCx()) + 3,
                Cell(g, 0, 2).y1};
  ExpectShare(p, gap, kShopBack, 1.0, "backdrop between the columns");
  const Box level = FromTopLeft(g, static_cast<float>(g.w) / s / 2, 120, 360, 60);
  ExpectShare(p, level, kShopBack, 1.0, "backdrop where the HUD's level label is");

  int locked = 0;
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 2; ++column) {
      const Box cell = Cell(g, column, row);
      const std::string name = "cell " + std::to_string(row * 2 + column);
      ASSERT_GE(cell.x0, 0) << name << " starts off the screen";
      ASSERT_LE(cell.x1, g.w) << name << " ends off the screen";
      // A locked cell is shaded dark, with the white lock in its top-right corner.
      const glm::ivec3 plain = p.At(cell.x0 + static_cast<int>(60 * s), cell.y1 - static_cast<int>(60 * s));
      const bool isLocked = Luma(plain) < 45;
      const Box lockBox{cell.x1 - static_cast<int>(130 * s), cell.y0, cell.x1,
                        cell.y0 + static_cast<int>(130 * s)};
      const int lockWhite = Count(p, lockBox, White);
      // The icon, in the middle of the cell, clear of the lock.
      const Box art = Shrunk(cell, static_cast<int>(50 * s));
      const Box nearLock{std::max(art.x0, lockBox.x0), art.y0, art.x1, std::min(art.y1, lockBox.y1)};
      const Test drawn = [&](glm::ivec3 c) { return !Near(c, plain, 20); };
      const int icon = Count(p, art, drawn) - Count(p, nearLock, drawn);
      locked += isLocked ? 1 : 0;
      if (isLocked) {
        EXPECT_GT(lockWhite, lockBox.Area() / 8) << name << " is shaded but shows no lock";
      }
      EXPECT_GT(icon, art.Area() / 100) << name << " shows its skin's icon";
      if (row == 0 && column == 0) {
        EXPECT_FALSE(isLocked) << "the selected skin is unlocked";
      }
    }
  EXPECT_GE(locked, 1) << "a fresh install has skins to unlock";

  // The selection mark frames the first cell, and no other.
  auto frame = [&](int column, int row) {
    const Box c = Cell(g, column, row);
    const int out = static_cast<int>(12 * s), in = static_cast<int>(4 * s);
    const Box outer{c.x0 - out, c.y0 - out, c.x1 + out, c.y1 + out};
    return Count(p, outer, White) - Count(p, Box{c.x0 + in, c.y0 + in, c.x1 - in, c.y1 - in}, White);
  };
  const int markPixels = 4 * static_cast<int>(380 * s) * std::max(2, static_cast<int>(8 * s));
  EXPECT_GT(frame(0, 0), markPixels * 3 / 4) << "the selection mark around the selected skin";
  EXPECT_LT(frame(1, 0), markPixels / 10) << "no mark around another skin";
  // The left side of the mark is on the screen too.
  const Box left = Cell(g, 0, 0);
  EXPECT_GT(Count(p, Box{left.x0 - static_cast<int>(12 * s), left.y0, left.x0 + 2, left.y1}, White),
            (left.y1 - left.y0) / 2)
      << "the mark's left edge shows";

  // The balance with its coin, the unlock price (greyed without the coins) and the video's offer.
  EXPECT_GT(Count(p, FromTopLeft(g, 105, 105, 90, 90), Gold), 300) << "the coin by the balance";
  const Box unlock = Shrunk(FromBottom(g, -225, 200, 400, 170), 4);
  const Box video = Shrunk(FromBottom(g, 225, 200, 400, 170), 4);
  ASSERT_GE(unlock.x0, 0) << "the unlock button starts off the screen";
  ASSERT_LE(video.x1, g.w) << "the video button ends off the screen";
  ExpectAtMost(p, unlock, kAccent, unlock.Area() / 20, "unlock with no coins is greyed");
  ExpectShare(p, video, kGreen, 0.5, "the video for coins");
}

void SettingsChecks(const Picture& p, const Geometry& g) {
  ExpectShare(p, Centred(g, -200, 0, 300, 700), kCard, 0.4, "the card");
  EXPECT_GT(Count(p, Centred(g, 0, 500 - 110, 600, 120), Ink), 1500) << "SETTINGS";
  for (int i = 0; i < 3; ++i) {
    const float y = -60.0f + 240.0f - 240.0f * static_cast<float>(i);
    ExpectShare(p, Shrunk(Centred(g, 250, y, 200, 100), 6), kGreen, 0.5,
                "switch " + std::to_string(i) + " on");
  }
  ExpectShare(p, Shrunk(Centred(g, 430 - 85, 500 - 85, 130, 130), 4), kAccent, 0.3, "the close button");
  // The menu behind is dimmed: its shop buttons have no bright yellow left.
  const Box knives = FromBottom(g, -FromSide(g, 180), 300, 200, 100);
  ExpectAtMost(p, knives, kAccent, knives.Area() / 20, "KNIVES under the backdrop");
}

void RateChecks(const Picture& p, const Geometry& g) {
  ExpectShare(p, Centred(g, -350, -150, 80, 300), kCard, 0.8, "the card");
  // Star 4 was tapped: the first four lit, the fifth still unlit.
  for (int i = 0; i < 5; ++i) {
    const Box star = Centred(g, (static_cast<float>(i) - 2.0f) * 155.0f, 80, 140, 140);
    const std::string name = "star " + std::to_string(i + 1);
    if (i < 4) {
      EXPECT_GT(Count(p, star, Gold), star.Area() / 5) << name << " is lit";
    } else {
      EXPECT_GT(Count(p, star, kUnlit), star.Area() / 5) << name << " is unlit";
      EXPECT_LT(Count(p, star, Gold), star.Area() / 50) << name << " is unlit";
    }
  }
  ExpectShare(p, Shrunk(Centred(g, 0, -140, 560, 160), 4), kAccent, 0.5, "RATE, once a star is given");
  ExpectShare(p, Shrunk(Centred(g, 0, -330, 400, 110), 4), Like("#d9d6e0", 10), 0.4,
              "LATER apart from the card");
}

// The coin balance at the menu's top right: the coin and the number in their pill.
void MenuCoinsChecks(const Picture& p, const Geometry& g) {
  const float right = static_cast<float>(g.w - g.left - g.right) / g.Scale();
  ExpectShare(p, FromTopLeft(g, right - 215 - 135, 70, 60, 60), Gold, 0.4, "the menu's coin");
  EXPECT_GT(Count(p, FromTopLeft(g, right - 215 + 50, 70, 200, 70), White), 200 * g.Scale()) << "the balance";
}

// A knife just unlocked in the shop: its card over the dimmed grid, with the icon, the name and the close.
void RevealChecks(const Picture& p, const Geometry& g) {
  ExpectShare(p, Centred(g, -340, -200, 40, 300), kCard, 0.9, "the reveal card");
  EXPECT_GT(Count(p, Centred(g, 0, 480 - 110, 600, 110), Ink), 1500 * g.Scale() * g.Scale()) << "NEW KNIFE!";
  // Every knife has a darker handle or a tinted blade, which neither the card nor its glow has.
  const Test knife = [](glm::ivec3 c) { return Luma(c) < 110 || c.z > c.x + 15; };
  EXPECT_GT(Count(p, Centred(g, 0, 40, 360, 360), knife), 400 * g.Scale() * g.Scale())
      << "the new knife's icon";
  EXPECT_GT(Count(p, Centred(g, 0, -480 + 250, 600, 100), Ink), 600 * g.Scale() * g.Scale()) << "its name";
  ExpectShare(p, Shrunk(Centred(g, 0, -480 + 110, 420, 140), 4), kAccent, 0.5, "GREAT!");
  ExpectAtMost(p, FromTopLeft(g, 105, 105, 90, 90), kAccent, 40, "the shop's coin under the backdrop");
}

// A second after the win screen opened: coins are flying from the reward up into the balance, over the
// title, and the balance is in the top right.
void WinCountUpChecks(const Picture& p, const Geometry& g) {
  const float s = g.Scale();
  EXPECT_GT(Count(p, Centred(g, 0, 590, 500, 420), Gold), static_cast<int>(90 * s * 90 * s * 0.3f))
      << "coins in flight";
  const float right = static_cast<float>(g.w - g.left - g.right) / s;
  ExpectShare(p, FromTopLeft(g, right - 225 - 135, 95, 60, 60), Gold, 0.4, "the balance's coin");
  ExpectShare(p, Shrunk(Centred(g, 0, -420, 620, 170), 4), kAccent, 0.5, "NEXT LEVEL");
}

void PausedChecks(const Picture& p, const Geometry& g) {
  EXPECT_GT(Count(p, Centred(g, 0, 350 - 120, 800, 160), White), 3000 * g.Scale() * g.Scale()) << "PAUSED";
  ExpectShare(p, Shrunk(Centred(g, 0, -120, 620, 170), 4), kAccent, 0.5, "RESUME");
  ExpectAtMost(p, FromTopLeft(g, 110, 110, 120, 120), kAccent, 20, "no pause button while paused");
  EXPECT_LT(Luma(p.At(g.w / 2, g.h * 17 / 20)), 90) << "the backdrop dims the run";
}

void ResumedChecks(const Picture& p, const Geometry& g) {
  ExpectShare(p, FromTopLeft(g, 110, 110, 120, 120), kAccent, 0.3, "the pause button during the run");
  const Box resume = Shrunk(Centred(g, 0, -120, 620, 170), 4);
  ExpectAtMost(p, resume, kAccent, resume.Area() / 20, "RESUME gone");
}

// The rewarded video's test screen hides the lose screen it was asked from.
void TestAdChecks(const Picture& p, const Geometry& g) {
  EXPECT_GT(Count(p, Centred(g, 0, 520, 800, 200), kAccent), 2000 * g.Scale() * g.Scale()) << "TEST AD";
  const Box revive = Centred(g, 0, 40, 720, 200);
  ExpectAtMost(p, revive, kGreen, 0, "the lose screen's REVIVE showing through");
  // The page is (8, 8, 13): a see-through one lets the track and the banner lift it.
  for (int y : {g.h * 3 / 4, g.h - 4}) EXPECT_LT(Luma(p.At(g.w / 4, y)), 12) << "an opaque page at y " << y;
}

// The first level of a fresh install: a ghost thumb over HOLD, on its dark pill, low on each half.
void HoldHintChecks(const Picture& p, const Geometry& g) {
  const float quarter = static_cast<float>(g.w - g.left - g.right) / g.Scale() / 4;
  for (float side : {-1.0f, 1.0f}) {
    const std::string half = side < 0 ? "left" : "right";
    ExpectShare(p, FromBottom(g, side * quarter, 610, 120, 160), White, 0.5,
                "the ghost thumb on the " + half);
    const Box pill = FromBottom(g, side * quarter, 370, 220, 80);
    ExpectShare(
        p, Box{pill.x0, pill.y0, pill.x1, pill.y0 + 3}, [](glm::ivec3 c) { return Luma(c) < 80; }, 0.6,
        "HOLD's dark pill on the " + half);
    EXPECT_GT(Count(p, pill, White), pill.Area() / 12) << "HOLD on the " + half;
  }
}

bool HazardYellow(glm::ivec3 c) {
  return c.x > 170 && c.y > 120 && c.z < 90 && c.x - c.y < 70;
}
// Hazard stripes: yellow with a black stripe just beside it. Fruit, wood and the track have no such pair.
int StripePairs(const Picture& p, Box b) {
  int n = 0;
  for (int y = std::max(0, b.y0); y < std::min(p.height, b.y1); ++y)
    for (int x = std::max(0, b.x0); x < std::min(p.width - 6, b.x1); ++x) {
      if (!HazardYellow(p.At(x, y))) continue;
      for (int k = 1; k <= 5; ++k)
        if (Luma(p.At(x + k, y)) < 60) {
          ++n;
          break;
        }
    }
  return n;
}

// Level 4, the right knife held, as the first metal blocks come up the lanes: the near one shows its
// stripes large, the far one still shows them through the fog, and the lane's LIFT! tag is up.
void MetalChecks(const Picture& p, const Geometry& g) {
  const int track0 = static_cast<int>(g.h * 0.2), knives = static_cast<int>(g.h * 0.55);
  const int middle = (track0 + knives) / 2;
  EXPECT_GT(StripePairs(p, Box{0, middle, g.w, knives}), 20) << "hazard stripes on a near block";
  EXPECT_GT(StripePairs(p, Box{0, track0, g.w, middle}), 4) << "hazard stripes on a far block, in the fog";
  const Test red = [](glm::ivec3 c) { return c.x > 170 && c.y < 70 && c.z < 80; };
  int lift = 0;
  for (float ax : {0.25f, 0.75f}) lift = std::max(lift, Count(p, Anchored(g, ax, 0.25f, 200, 160), red));
  EXPECT_GT(lift, Anchored(g, 0.25f, 0.25f, 200, 160).Area() / 3) << "the LIFT! tag's red card";
}

// Rage mode at combo 4: the screen's edges glow warm over the purple backdrop, and speed lines streak.
void RageChecks(const Picture& p, const Geometry& g) {
  const Test warm = [](glm::ivec3 c) {
    return c.x > 150 && c.x > c.z + 30;
  };  // the backdrop is bluer than red
  for (int x : {1, g.w - 2})
    ExpectShare(p, Box{x, g.h * 3 / 10, x + 1, g.h * 6 / 10}, warm, 0.8,
                "the glow at the edge x=" + std::to_string(x));
  const Box centre{g.w / 2 - 4, g.h * 3 / 10, g.w / 2 + 4, g.h * 6 / 10};
  ExpectAtMost(
      p, centre, [](glm::ivec3 c) { return c.x > 230 && c.y < 120 && c.z < 80; }, centre.Area() / 10,
      "no glow in the middle of the view");
}

struct Step {
  double at;  // seconds after the Game scene loads, or after the screen opened for `after` steps
  std::string action;
};

struct Screen {
  std::string name;         // the picture's file name, without ".png"
  std::string size;         // WxH
  std::vector<int> insets;  // safe area in pixels: left, top, right, bottom; empty for none
  std::string prefs;        // stored values (JSON members), "" for a fresh install
  std::string ads;          // --ads settings, "" for the defaults (a video is ready)
  std::vector<Step> steps;  // from the Game scene's start
  std::string opens;        // the "screen" event that shows it; "" for the menu or the run
  int64_t within = 0;       // the frame it is photographed at, a second or more after it opened; with no
                            // screen to open, frames after the Game scene's start (0: the menu settled)
  std::vector<Step> after;  // once it has opened
  Checks checks;
  std::string day = {};  // the date stamp the stored values were written for, when they hold one
};

std::vector<Screen> Screens() {
  const std::vector<Step> holdBoth = {{0.5, "tap start"}, {1.0, "press right"}, {1.0, "press left"}};
  const std::vector<Step> holdRight = {{0.5, "tap start"}, {1.0, "press right"}};
  const std::string today = Today();
  const std::string fourthWin =
      "\"PlayedDay\":\"" + today + "\",\"PlayedStartDay\":\"" + today + "\",\"WinCounterOnDay\":3";
  std::vector<Screen> screens = {
      {"menu", "540x960", {}, "", "", {}, "", 0, {}, MenuChecks},
      {"menu_9x21_notch", "450x1050", {0, 90, 0, 60}, "", "", {}, "", 0, {}, NotchChecks},
      // Level 1 has no metal: both knives held chop everything to the finish.
      {"win", "540x960", {}, "", "", holdBoth, "win", 1300, {}, WinChecks},
      // Level 4 has metal, which breaks a held knife (after the obstacle-free start of the run).
      {"lose_revive", "540x960", {}, "\"Level\":4", "", holdBoth, "lose", 3600, {}, ReviveOfferedChecks},
      {"lose_no_video",
       "540x960",
       {},
       "\"Level\":4",
       "fill=0",
       holdBoth,
       "lose",
       3600,
       {},
       ReviveDisabledChecks},
      {"shop_knife", "540x960", {}, "", "", {{0.4, "tap shop_knife_open"}}, "ShopKnife", 260, {}, ShopChecks},
      {"shop_fruit", "540x960", {}, "", "", {{0.4, "tap shop_fruit_open"}}, "ShopFruit", 260, {}, ShopChecks},
      {"shop_knife_9x21_notch",
       "450x1050",
       {0, 90, 0, 60},
       "",
       "",
       {{0.4, "tap shop_knife_open"}},
       "ShopKnife",
       260,
       {},
       ShopChecks},
      {"settings", "540x960", {}, "", "", {{0.4, "tap settings_open"}}, "settings", 260, {}, SettingsChecks},
      // Three wins counted today already: this one brings the popup.
      {"rate_popup",
       "540x960",
       {},
       fourthWin,
       "",
       holdBoth,
       "rate_popup",
       1300,
       {{0.8, "tap rate_star_4"}},
       RateChecks,
       today},
      // The run itself, at frames counted from the Game scene's start.
      {"hold_hint", "540x960", {}, "", "", {{0.5, "tap start"}}, "", 140, {}, HoldHintChecks},
      {"hold_hint_320", "320x568", {}, "", "", {{0.5, "tap start"}}, "", 140, {}, HoldHintChecks},
      {"metal_lift", "540x960", {}, "\"Level\":4", "", holdRight, "", 1000, {}, MetalChecks},
      {"metal_lift_320", "320x568", {}, "\"Level\":4", "", holdRight, "", 1000, {}, MetalChecks},
      {"rage_glow", "540x960", {}, "", "", holdBoth, "", 778, {}, RageChecks},
      {"rage_glow_320", "320x568", {}, "", "", holdBoth, "", 778, {}, RageChecks},
  };
  // Newer looks, each on a mid-sized and on a small phone.
  for (const std::string size : {"540x960", "320x568"}) {
    const std::string tag = size == "540x960" ? "" : "_320";
    const std::vector<Step> paused = {
        {0.5, "tap start"}, {1.0, "press right"}, {1.0, "press left"}, {3.0, "tap pause"}};
    screens.push_back({"menu_coins" + tag, size, {}, "\"Money\":123456", "", {}, "", 0, {}, MenuCoinsChecks});
    screens.push_back({"shop_reveal" + tag,
                       size,
                       {},
                       "\"Money\":700",
                       "",
                       {{0.4, "tap shop_knife_open"}},
                       "ShopKnife",
                       400,
                       {{0.2, "tap unlock"}},
                       RevealChecks});
    // Photographed as early as the harness allows: a second after the screen opened, coins still flying.
    screens.push_back({"win_count_up" + tag,
                       size,
                       {},
                       "",
                       "",
                       holdBoth,
                       "win",
                       1300,
                       {{0.0, "release left"}},
                       WinCountUpChecks});
    screens.push_back({"pause" + tag, size, {}, "", "", paused, "pause", 500, {}, PausedChecks});
    screens.push_back({"pause_resumed" + tag,
                       size,
                       {},
                       "",
                       "",
                       paused,
                       "pause",
                       500,
                       {{0.5, "tap resume"}},
                       ResumedChecks});
    screens.push_back({"test_ad" + tag,
                       size,
                       {},
                       "\"Level\":4",
                       "",
                       holdBoth,
                       "lose",
                       3600,
                       {{0.2, "tap revive"}},
                       TestAdChecks});
  }
  return screens;
}

// --- running them -----------------------------------------------------------------------------------------

void PrintTo(const Screen& sc, std::ostream* os) {
  *os << sc.name;
}

class ScreenShots : public render_test::DisplayTest, public ::testing::WithParamInterface<Screen> {
 protected:
  static constexpr int64_t kSettle = 60;  // frames after a screen opens: its slide and fade are over

  // One run of the program; the report, or null.
  static Json Run(const Screen& sc, const std::vector<Step>& script, int64_t frames, const std::string& png) {
    TempDir data;
    if (!sc.prefs.empty())
      std::ofstream(data.File("prefs.json")) << "{\"format\":1,\"values\":{" << sc.prefs << "}}";
    std::vector<std::string> args = {"--seed",     "5",
                                     "--data-dir", data.path,
                                     "--frames",   std::to_string(frames),
                                     "--report",   data.File("report.json")};
    if (png.empty()) {
      args.push_back("--headless");
    } else {
      args.insert(args.end(), {"--window-size", sc.size, "--screenshot", png});
    }
    if (!sc.ads.empty()) args.insert(args.end(), {"--ads", sc.ads});
    if (!script.empty()) {
      std::ofstream out(data.File("script.txt"));
      for (const Step& st : script) out << st.at << " " << st.action << "\n";
      args.insert(args.end(), {"--script", data.File("script.txt")});
    }
    testsupport::Environment env;
    if (sc.insets.size() == 4)
      env.push_back({"TWINCHOP_SAFE_AREA", std::to_string(sc.insets[0]) + "," + std::to_string(sc.insets[1]) +
                                               "," + std::to_string(sc.insets[2]) + "," +
                                               std::to_string(sc.insets[3])});
    const testsupport::ProgramOutcome run = render_test::RunGame(args, env);
    EXPECT_EQ(run.status, 0) << run.Describe();
    std::ifstream in(data.File("report.json"));
    Json report = Json::parse(in, nullptr, false);
    EXPECT_FALSE(report.is_discarded()) << "no report: " << run.Describe();
    return report;
  }

  // The first event of `type` (with `key` = `value`), or null.
  static const Json* Find(const Json& report, const std::string& type, const std::string& key,
                          const std::string& value) {
    if (!report.contains("events")) return nullptr;
    for (const Json& e : report["events"])
      if (e["type"] == type && e.value(key, "") == value) return &e;
    return nullptr;
  }
};

TEST_P(ScreenShots, ShowsWhatAPlayerMustSee) {
  const Screen& sc = GetParam();
  Geometry g;
  ASSERT_EQ(std::sscanf(sc.size.c_str(), "%dx%d", &g.w, &g.h), 2);
  if (sc.insets.size() == 4)
    g.left = sc.insets[0], g.top = sc.insets[1], g.right = sc.insets[2], g.bottom = sc.insets[3];

  // The steps count from the Game scene's start, which a first headless run finds.
  const Json boot = Run(sc, {}, 200, "");
  const Json* loaded = Find(boot, "scene_loaded", "scene", "Game");
  ASSERT_NE(loaded, nullptr) << "the Game scene never loaded";
  const double start = (*loaded)["t"].get<double>();
  const int64_t openFrame = (*loaded)["frame"].get<int64_t>();
  std::vector<Step> script;
  for (const Step& st : sc.steps) script.push_back({start + st.at, st.action});

  // A screen that stays as it is once open is photographed at `within`; one with steps after it opens is
  // found first by a headless run, and photographed once those steps have played.
  int64_t frames = openFrame + kSettle + 1;
  if (!sc.opens.empty()) frames = sc.within;
  if (sc.opens.empty() && sc.within > 0) frames = openFrame + sc.within;
  if (!sc.after.empty()) {
    const Json probe = Run(sc, script, sc.within, "");
    const Json* opened = Find(probe, "screen", "screen", sc.opens);
    ASSERT_NE(opened, nullptr) << "the screen \"" << sc.opens << "\" did not open within " << sc.within
                               << " frames";
    for (const Step& st : sc.after) script.push_back({(*opened)["t"].get<double>() + st.at, st.action});
    frames = (*opened)["frame"].get<int64_t>() + kSettle +
             static_cast<int64_t>(std::lround(sc.after.back().at * 60)) + 1;
  }
  const std::string png = render_test::ScreenshotDir() + "/" + sc.name + ".png";
  const Json shot = Run(sc, script, frames, png);
  if (!sc.opens.empty()) {
    const Json* opened = Find(shot, "screen", "screen", sc.opens);
    ASSERT_NE(opened, nullptr) << "the screen \"" << sc.opens << "\" did not open within " << frames
                               << " frames";
    ASSERT_LE((*opened)["frame"].get<int64_t>() + kSettle, frames)
        << "the screen opened too late to have settled";
  }
  if (!sc.day.empty() && Today() != sc.day) GTEST_SKIP() << "the day changed during the run";

  Picture p;
  ASSERT_TRUE(render_test::LoadPng(png, &p)) << png;
  ASSERT_EQ(p.width, g.w);
  ASSERT_EQ(p.height, g.h);
  sc.checks(p, g);
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenShots, ::testing::ValuesIn(Screens()),
                         [](const ::testing::TestParamInfo<Screen>& param) { return param.param.name; });

}  // namespace
