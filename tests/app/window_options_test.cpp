// The window's options on the command line: a screenshot needs the window and a frame count; the window
// size is checked before anything opens.
#include "app/options.h"

#include <gtest/gtest.h>

TEST(WindowOptions, ScreenshotAndWindowSizeAreCheckedUpFront) {
  const auto ok =
      app::ParseOptions({"--bot", "--screenshot", "a.png", "--frames", "300", "--window-size", "450x1050"});
  ASSERT_TRUE(ok.error.empty()) << ok.error;
  EXPECT_EQ(ok.options.screenshotFile, "a.png");
  EXPECT_EQ(ok.options.frames, 300);
  EXPECT_EQ(ok.options.windowWidth, 450);
  EXPECT_EQ(ok.options.windowHeight, 1050);
  EXPECT_EQ(app::ParseOptions({}).options.windowWidth, 540) << "portrait 9:16 by default";

  struct Case {
    std::vector<std::string> args;
    const char* error;  // a part of the one-line error
  };
  const Case bad[] = {
      {{"--screenshot", "a.png"}, "--screenshot needs --frames"},
      {{"--screenshot", "a.png", "--frames", "0"}, "--screenshot needs --frames"},
      {{"--headless", "--screenshot", "a.png", "--frames", "5"}, "needs the window"},
      {{"--screenshot"}, "--screenshot needs a file"},
      {{"--window-size", "540"}, "--window-size"},
      {{"--window-size", "540x"}, "--window-size"},
      {{"--window-size", "10x10"}, "--window-size"},
      {{"--window-size", "540x960x2"}, "--window-size"},
  };
  for (const Case& c : bad) {
    const auto r = app::ParseOptions(c.args);
    EXPECT_NE(r.error.find(c.error), std::string::npos) << "args[0] " << c.args[0] << ": '" << r.error << "'";
  }
}
