// Whole runs of the program in its window under Xvfb, photographed (--screenshot) at telling moments and
// checked for what a player must see. The pictures stay in build/screenshots for people to look at.
// Each moment is found from a first run's report (same seed, same frames), so changes to the screens
// before the run do not move the pictures off their moment.
#include "tests/render/render_support.h"
#include "tests/support/temp_dir.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <vector>

namespace {

using render_test::Picture;
using Json = nlohmann::json;

class Screenshots : public render_test::DisplayTest {
 protected:
  // Plays `frames` frames in a window of `size` and writes the last one to `png`; the run's report is
  // returned. `extra` are further options (--bot, --script FILE).
  Json Run(const std::string& png, int64_t frames, const std::vector<std::string>& extra,
           const std::string& size = "540x960") {
    TempDir data;
    std::vector<std::string> args = {"--seed",        "5",
                                     "--data-dir",    data.path,
                                     "--window-size", size,
                                     "--screenshot",  png,
                                     "--frames",      std::to_string(frames),
                                     "--report",      data.File("report.json")};
    args.insert(args.end(), extra.begin(), extra.end());
    const testsupport::ProgramOutcome run = render_test::RunGame(args);
    EXPECT_EQ(run.status, 0) << run.Describe();
    std::ifstream in(data.File("report.json"));
    Json report = Json::parse(in, nullptr, false);
    EXPECT_FALSE(report.is_discarded()) << "no report: " << run.Describe();
    return report;
  }
  static Picture Load(const std::string& png) {
    Picture p;
    EXPECT_TRUE(render_test::LoadPng(png, &p)) << png;
    return p;
  }
  static std::string Shot(const std::string& name) { return render_test::ScreenshotDir() + "/" + name; }

  // Frames (the report's frame numbers) of the cuts, with the combo each was made at.
  struct Cut {
    int64_t frame;
    int combo;
  };
  static std::vector<Cut> Cuts(const Json& report) {
    std::vector<Cut> cuts;
    for (const Json& e : report["events"])
      if (e["type"] == "cut") cuts.push_back({e["frame"].get<int64_t>(), e.value("combo", 0)});
    return cuts;
  }
  static int64_t FirstFrameOf(const Json& report, const std::string& type, const std::string& scene = "") {
    for (const Json& e : report["events"])
      if (e["type"] == type && (scene.empty() || e.value("scene", "") == scene))
        return e["frame"].get<int64_t>();
    return -1;
  }
  static double FirstTimeOf(const Json& report, const std::string& type, const std::string& scene = "") {
    for (const Json& e : report["events"])
      if (e["type"] == type && (scene.empty() || e.value("scene", "") == scene)) return e["t"].get<double>();
    return -1;
  }
};

std::vector<glm::ivec3> ThemeFogColours() {
  std::ifstream in(std::string(TWINCHOP_SOURCE_DIR) + "/assets/themes.json");
  const Json themes = Json::parse(in);
  std::vector<glm::ivec3> colours;
  for (const Json& t : themes["themes"])
    colours.push_back(render_test::Rgb(t["keys"][0]["color"].get<std::string>()));
  return colours;
}

bool White(glm::ivec3 c) {
  return c.x > 235 && c.y > 235 && c.z > 235;
}
bool Hot(glm::ivec3 c) {
  return c.x > 190 && c.y < 150 && c.z < 120;
}  // the badge at combo 4 and 5

// The heads-up display's boxes, in pixels, for a screen of w x h (the HUD's canvas matches half way between
// its width and its height against 1080 x 1920).
struct HudBox {
  int x0, y0, x1, y1;
};
float HudScale(int w, int h) {
  return std::sqrt(static_cast<float>(w) / 1080.0f * static_cast<float>(h) / 1920.0f);
}
HudBox ScoreBox(int w, int h) {
  const float s = HudScale(w, h);
  const int centreColumn = w / 2;  // the pixel column the HUD centres on
  const auto centre = static_cast<float>(centreColumn);
  return {static_cast<int>(centre - 300 * s), static_cast<int>(170 * s), static_cast<int>(centre + 300 * s),
          static_cast<int>(310 * s)};
}
HudBox ComboBox(int w, int h) {
  const float s = HudScale(w, h);
  const int cx = static_cast<int>(0.85f * static_cast<float>(w)), cy = static_cast<int>(220 * s),
            r = static_cast<int>(80 * s);
  return {cx - r, cy - r, cx + r, cy + r};
}

}  // namespace

TEST_F(Screenshots, ARunWithCutPiecesInTheAirAndARageRun) {
  // Cut pieces in the air: the autoplayer chops; photographed a few frames after one of its cuts.
  TempDir scratch;
  const Json probe = Run(scratch.File("probe.png"), 900, {"--bot"});
  const std::vector<Cut> cuts = Cuts(probe);
  ASSERT_GE(cuts.size(), 8u) << "the autoplayer should be chopping by then";
  const int64_t cutFrame = cuts[7].frame + 12;  // a fifth of a second later, the pieces are up
  const std::string runPng = Shot("run_cut_pieces.png");
  const Json run = Run(runPng, cutFrame + 1, {"--bot"});
  ASSERT_EQ(Cuts(run).size() >= 8, true);
  const Picture p = Load(runPng);
  ASSERT_EQ(p.width, 540);
  ASSERT_EQ(p.height, 960);

  // The horizon is the level's theme colour (the fog's), which the far track fades into.
  bool themed = false;
  for (glm::ivec3 c : ThemeFogColours()) themed = themed || render_test::Near(p.At(4, 4), c, 4);
  EXPECT_TRUE(themed) << "horizon " << p.At(4, 4).x << "," << p.At(4, 4).y << "," << p.At(4, 4).z;
  EXPECT_TRUE(render_test::Near(p.At(4, 4), p.At(p.width - 5, 4), 4)) << "the same fog on both sides";

  // The score shows, in white.
  const HudBox score = ScoreBox(p.width, p.height);
  EXPECT_GT(p.Count(score.x0, score.y0, score.x1, score.y1, White), 150);

  // Juice flies: drops in the fruit's light juice colours in the lower part of the view.
  const std::vector<glm::ivec3> juice = {render_test::Rgb("#ff8a80"), render_test::Rgb("#ffcc80"),
                                         render_test::Rgb("#ef6c00"), render_test::Rgb("#c62828")};
  EXPECT_GT(p.Count(0, p.height / 2, p.width, p.height,
                    [&](glm::ivec3 c) {
                      for (glm::ivec3 j : juice)
                        if (render_test::Near(c, j, 28)) return true;
                      return false;
                    }),
            30);

  // Rage: both knives held at level 1 from the start of the run, photographed once the combo is at 4.
  const double loaded = FirstTimeOf(probe, "scene_loaded", "Game");
  ASSERT_GE(loaded, 0.0);
  const std::string script = scratch.File("both.txt");
  std::ofstream(script) << loaded + 0.5 << " tap start\n"
                        << loaded + 1.0 << " press right\n"
                        << loaded + 1.0 << " press left\n";
  const Json rageProbe = Run(scratch.File("probe.png"), 2400, {"--script", script});
  int64_t rageFrame = -1;
  for (const Cut& c : Cuts(rageProbe))
    if (c.combo >= 4) {
      rageFrame = c.frame + 20;
      break;
    }
  ASSERT_GT(rageFrame, 0) << "holding both knives should reach combo 4";
  const int64_t over = FirstFrameOf(rageProbe, "game_over");
  ASSERT_TRUE(over < 0 || over > rageFrame) << "the run ended before the combo stood at 4";
  const std::string ragePng = Shot("rage_mode.png");
  Run(ragePng, rageFrame + 1, {"--script", script});
  const Picture rage = Load(ragePng);

  // The combo badge burns at combo 4 and more, where at combo 1 it is cool.
  const HudBox badge = ComboBox(rage.width, rage.height);
  const int area = (badge.x1 - badge.x0) * (badge.y1 - badge.y0);
  const int hotRage = rage.Count(badge.x0, badge.y0, badge.x1, badge.y1, Hot);
  const int hotCalm = p.Count(badge.x0, badge.y0, badge.x1, badge.y1, Hot);
  EXPECT_GT(hotRage - hotCalm, area / 5) << "hot pixels at rage " << hotRage << ", at combo 1 " << hotCalm;
  // Speed lines stream past the sides of the view, where the calm run has none.
  auto sides = [](const Picture& pic) {
    return pic.Count(0, pic.height / 4, 50, pic.height, White) +
           pic.Count(pic.width - 50, pic.height / 4, pic.width, pic.height, White);
  };
  EXPECT_GT(sides(rage), sides(p) + 15) << "white streaks at the sides";
}

TEST_F(Screenshots, ATallScreenKeepsBothLanesAndTheHudInView) {
  // 9:21, the tallest phones: the view widens so that the track keeps its width on screen.
  const std::string png = Shot("run_9x21.png");
  Run(png, 600, {"--bot"}, "450x1050");
  const Picture p = Load(png);
  ASSERT_EQ(p.width, 450);
  ASSERT_EQ(p.height, 1050);
  const int row = p.height * 3 / 4;  // below the knives, where the track is wide on screen
  const glm::ivec3 leftEdge = p.At(1, row), rightEdge = p.At(p.width - 2, row);
  EXPECT_TRUE(render_test::Near(leftEdge, rightEdge, 12)) << "backdrop on both sides, not the track";
  const glm::ivec3 lane = p.At(p.width / 4, row);
  EXPECT_GT(std::abs(lane.x - leftEdge.x) + std::abs(lane.y - leftEdge.y) + std::abs(lane.z - leftEdge.z), 40)
      << "the left lane stands out from the backdrop";
  const HudBox score = ScoreBox(p.width, p.height);
  EXPECT_GT(p.Count(score.x0, score.y0, score.x1, score.y1, White), 100) << "the score shows";
}
