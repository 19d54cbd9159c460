// Developer tools: the frame-time overlay's numbers, the touch test panel's texts, and the developer
// panel's reset, coins, rate popup and picture export.
#include "engine/ui/rect_transform.h"
#include "game/core/const.h"
#include "game/screens/test_tools.h"

#include "tests/game/screens/screens_world.h"
#include "tests/support/temp_dir.h"

#include <filesystem>
#include <fstream>
#include <string>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace {

using screenstest::ScreensWorld;
using screenstest::WorldOptions;
using Tap = ControlRegistry::TapResult;

// Drives the developer tools inside a full screens world, each test with its own temporary
// directory for stored preferences and exported pictures. Input arrives as frames, as pointer
// events or as taps on named controls, and results are read back from label texts, the preference
// store, the log and the files on disk. Some effects, such as a scene change or a popup's
// animation state, are checked only after one more frame has run.
TEST(FPSDisplay, SettlesOnTheFrameTimeAndDrawsTwoHundredthsOfTheScreenHigh) {
  TempDir dir;
  ScreensWorld w(dir.path);
  const float first = w.fps->DeltaTime();
  EXPECT_GT(first, 0.0f);
  EXPECT_LT(first, screenstest::kFrame * 0.2f) << "one frame in, the average has barely moved";
  w.Frames(200);
  EXPECT_NEAR(w.fps->DeltaTime(), 1.0f / 60.0f, 1e-5f);
  engine::Text& label = *w.fps->label;
  EXPECT_EQ(label.text(), "16.7 ms (60 fps)");
  EXPECT_EQ(label.fontSize(), 38) << "1920 x 2 / 100, truncated";
  EXPECT_EQ(label.color(), glm::vec4(0, 0, 0.5f, 1));
  const engine::Rect r = label.gameObject().GetComponent<engine::RectTransform>()->canvasRect();
  // The y axis points up here: a bottom edge at 1920 - 38 = 1882 plus a height of 38 puts the
  // label's top at the screen's top edge.
  EXPECT_EQ(r.min, glm::vec2(0, 1920 - 38)) << "top left, in screen pixels";
  EXPECT_EQ(r.size, glm::vec2(1080, 38));

  // With scaled time the average would sink towards zero over these 200 frames instead of holding
  // at 1/60 s.
  w.eng->time().timeScale = 0.0f;  // paused game: the overlay still measures real frames
  w.Frames(200);
  EXPECT_NEAR(w.fps->DeltaTime(), 1.0f / 60.0f, 1e-5f);
  w.eng->input().ScreenSize(720, 1280);
  w.Frame();
  // 1280 x 2 / 100 is 25.6, cut to 25, so the size follows a screen change at the next frame.
  EXPECT_EQ(label.fontSize(), 25);
}

TEST(FPSDisplay, TextFormat) {
  EXPECT_EQ(FPSDisplay::FormatText(1.0f / 60.0f), "16.7 ms (60 fps)");
  EXPECT_EQ(FPSDisplay::FormatText(0.04f), "40.0 ms (25 fps)");
  EXPECT_EQ(FPSDisplay::FormatText(0.008f), "8.0 ms (125 fps)");
  EXPECT_EQ(FPSDisplay::FormatText(0.002f), "2.0 ms (500 fps)");
  EXPECT_EQ(FPSDisplay::FormatText(0.0f), "0.0 ms (\u221e fps)") << "no frame measured yet";
  EXPECT_EQ(FPSDisplay::FontSizeFor(1920), 38);
  // 49 x 2 / 100 is 0.98, which truncates to 0; 50 is the first height that gives a size of 1.
  EXPECT_EQ(FPSDisplay::FontSizeFor(49), 0);
}

TEST(TestEventTrigger, EachSideShowsItsLastEventAndClearsTheOther) {
  TempDir dir;
  ScreensWorld w(dir.path);
  TestEventTrigger& t = *w.touchTest;
  auto texts = [&t] { return t.textLeft->text() + "|" + t.textRight->text(); };
  t.OnLeftDown();
  EXPECT_EQ(texts(), "Down|");
  t.OnRightUp();
  EXPECT_EQ(texts(), "|Up");
  t.OnLeftUp();
  EXPECT_EQ(texts(), "Up|");
  t.OnRightDown();
  EXPECT_EQ(texts(), "|Down");

  engine::PointerEventData data(nullptr);
  struct Case {
    float x;
    bool down;
    const char* texts;
    const char* log;
  };
  // The delegates choose the side from the x position: 0 counts as left, while 1 is already right.
  // Their release text is "UP", unlike the "Up" of OnLeftUp and OnRightUp, and each call also logs
  // the position with one decimal.
  for (Case c :
       {Case{0.0f, true, "Down|", "Down (0.0, 500.0)"}, Case{0.0f, false, "UP|", "Up (0.0, 500.0)"},
        Case{1.0f, true, "|Down", "Down (1.0, 500.0)"}, Case{540.5f, false, "|UP", "Up (540.5, 500.0)"}}) {
    data.position = {c.x, 500.0f};
    w.log.Clear();
    if (c.down)
      t.OnPointerDownDelegate(data);
    else
      t.OnPointerUpDelegate(data);
    EXPECT_EQ(texts(), c.texts) << "x " << c.x;
    EXPECT_EQ(w.log.Count(c.log), 1) << c.log;
  }

  // The panel's own halves, pressed by a finger, once it is switched on.
  t.gameObject().SetActive(true);
  w.eng->input().PointerDown({1, 1}, engine::PointerButton::Left, {200, 900});
  w.Frame();
  EXPECT_EQ(texts(), "Down|");
  // The first finger lifts and a second one presses in the same frame. The press has to be handled
  // last, since it clears whatever the release wrote on the left.
  w.eng->input().PointerUp({1, 1}, {200, 900});
  w.eng->input().PointerDown({1, 2}, engine::PointerButton::Left, {900, 900});
  w.Frame();
  EXPECT_EQ(texts(), "|Down");
}

TEST(DeveloperPanel, ResetStoresLevelOneAndLoadsTheFirstScene) {
  TempDir dir;
  {
    engine::PreferenceStore before(dir.path);
    before.SetInt(Keys::Level, 7);
    ASSERT_TRUE(before.Save());
  }
  ScreensWorld w(dir.path);
  ASSERT_EQ(GameData::Level(), 7);
  ASSERT_EQ(w.Tap("dev_reset"), Tap::Done);
  // The default of -1 tells a stored level 1 from a missing key.
  EXPECT_EQ(w.prefs->GetInt(Keys::Level, -1), 1);
  w.Frame();
  EXPECT_EQ(w.scene().name(), "Boot");
}

TEST(DeveloperPanel, AddsTestCoinsAndOpensTheRatePopupEvenWhenItWouldNotShow) {
  TempDir dir;
  ScreensWorld w(dir.path);
  const int32_t before = w.wallet->Money();
  ASSERT_EQ(w.Tap("dev_add_coins"), Tap::Done);
  EXPECT_EQ(w.wallet->Money(), before + 10000);

  // Marking the game as rated makes CanShow false, so the popup opening below proves that the
  // developer button does not depend on it.
  w.prefs->SetInt(Keys::Rated, 1);
  ASSERT_FALSE(w.popup->CanShow());
  ASSERT_EQ(w.Tap("dev_rate"), Tap::Done);
  w.Frame();
  EXPECT_EQ(w.popup->popupAnim->CurrentStateName(), "Open");
  EXPECT_EQ(w.prefs->GetString(Keys::ShowRatePopupDay), "20260301") << "and stamps today";
}

TEST(DeveloperPanel, ExportWritesNumberedPicturesAndLogsTheirPaths) {
  TempDir dir;
  WorldOptions o;
  o.picture = true;
  ScreensWorld w(dir.path, o);
  // A directory in the way makes the second export fail after the first has written 0.png. The
  // counter stays at 1, so once the directory is gone the retry uses the same number and moves it
  // to 2.
  std::filesystem::create_directory(dir.File("1.png"));  // a name that cannot be replaced
  ASSERT_EQ(w.Tap("dev_export_png"), Tap::Done);
  EXPECT_FALSE(w.dev->Test_ExportPNG()) << "1.png cannot be replaced";
  EXPECT_EQ(w.dev->FileCounter, 1);
  EXPECT_EQ(w.log.Count("path = " + dir.File("0.png")), 1);
  EXPECT_EQ(w.log.Count("Test_ExportPNG: cannot replace"), 1);
  std::filesystem::remove(dir.File("1.png"));
  ASSERT_TRUE(w.dev->Test_ExportPNG());
  EXPECT_EQ(w.dev->FileCounter, 2);
  EXPECT_EQ(w.log.Count("path = " + dir.File("1.png")), 1);

  int width = 0, height = 0, channels = 0;
  // Asking for 4 channels makes the buffer 2 x 2 x 4 = 16 bytes whatever the file holds, which is
  // the length copied below before the pixels are freed.
  unsigned char* pixels = stbi_load(dir.File("1.png").c_str(), &width, &height, &channels, 4);
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(width, 2);
  EXPECT_EQ(height, 2);
  const std::vector<uint8_t> got(pixels, pixels + 16);
  stbi_image_free(pixels);
  EXPECT_EQ(got, screenstest::FakePictureSource::Pixels()) << "the picture as captured, top row first";
  // No temporary file may remain beside the finished picture.
  EXPECT_FALSE(std::filesystem::exists(dir.File("1.png.tmp")));
}

TEST(DeveloperPanel, ExportFailsWithoutARenderHookOrACaptureAndKeepsItsCounter) {
  for (int kind = 0; kind < 2; ++kind) {
    TempDir dir;
    WorldOptions o;
    // Round 0 has no render hook at all; round 1 has one whose capture fails. Each must log its
    // own reason, write no file and leave the counter at 0, so the next export would still be
    // 0.png.
    o.picture = kind == 1;
    ScreensWorld w(dir.path, o);
    w.pictures.fail = true;
    // Clearing here keeps messages from building the world out of the counts below.
    w.log.Clear();
    EXPECT_FALSE(w.dev->Test_ExportPNG());
    EXPECT_EQ(w.dev->FileCounter, 0);
    EXPECT_FALSE(std::filesystem::exists(dir.File("0.png")));
    EXPECT_EQ(w.log.Count("Test_ExportPNG: "), 1) << "one error line";
    EXPECT_EQ(w.log.Count(kind == 0 ? "cannot render a camera" : "no render target"), 1);
    EXPECT_EQ(w.log.Count("path = "), 0);
  }
}

}  // namespace
