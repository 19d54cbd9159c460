// The developer panel's picture export in the window: two presses of its PNG control write 0.png and
// 1.png into the data folder, each a picture of the running scene, with their "path = ..." log lines.
#include "tests/render/render_support.h"
#include "tests/support/temp_dir.h"
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

class DeveloperExport : public render_test::DisplayTest {};

TEST_F(DeveloperExport, TwoPressesWriteZeroAndOnePngWithTheirPaths) {
  TempDir data;
  std::ofstream(data.File("script.txt")) << "3.0 tap start\n3.5 tap dev_export_png\n4.0 tap dev_export_png\n";
  const std::string log = data.File("run.log");
  const testsupport::ProgramOutcome run = render_test::RunGame(
      {"--seed", "1", "--data-dir", data.path, "--dev", "--window-size", "270x480", "--script",
       data.File("script.txt"), "--log", log, "--screenshot", data.File("shot.png"), "--frames", "270"});
  ASSERT_EQ(run.status, 0) << run.Describe();
  std::stringstream text;
  text << std::ifstream(log).rdbuf();
  for (const char* name : {"0.png", "1.png"}) {
    const std::string path = data.File(name);
    EXPECT_NE(text.str().find("path = " + path), std::string::npos) << name << " in the log:\n" << text.str();
    render_test::Picture p;
    ASSERT_TRUE(render_test::LoadPng(path, &p)) << path;
    EXPECT_EQ(p.width, 270);
    EXPECT_EQ(p.height, 480);
    // The scene, not an empty picture: more than one colour across it.
    const glm::ivec3 corner = p.At(0, 0);
    EXPECT_GT(
        p.Count(0, 0, p.width, p.height, [&](glm::ivec3 c) { return !render_test::Near(c, corner, 12); }),
        p.width * p.height / 20)
        << name;
  }
  EXPECT_EQ(text.str().find("Test_ExportPNG:"), std::string::npos) << "no export failed";
}

}  // namespace
