// The renderer in a real GL ES 3 context (Xvfb + Mesa): the window opens; fog, backdrop, fruit and their
// pieces, particles and the UI's looks land on screen where and how they should; many fruit cost no more
// draw calls than one; a lost context is rebuilt to the same picture.
#include "platform/gles/renderer.h"

#include "engine/engine.h"
#include "engine/particles/particle_system.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/render_settings.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/core/const.h"
#include "game/level/level_templates.h"
#include "game/level/sliceable_data.h"
#include "game/view/game_view.h"
#include "platform/gles/scene_renderer.h"
#include "platform/gles/scene_shaders.h"
#include "platform/sdl/sdl_window.h"

#include "tests/render/render_support.h"
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace render_test {
// Read only as a difference: the allocation test takes it before and after a run of frames, so its
// starting value does not matter.
long long Allocations();  // alloc_counter.cpp
}

namespace {

using render_test::Picture;

// The pixel positions written out in the UI tests assume this size. Canvas y 420 is row 60 only
// because the window is 480 high, so a new size means working those numbers out again.
constexpr int kWidth = 320, kHeight = 480;
const glm::vec4 kFog{0.2f, 0.4f, 0.8f, 1.0f};   // the theme's far colour
const glm::vec4 kNear{0.9f, 0.8f, 0.3f, 1.0f};  // and its near one

// Rounds each channel to the nearest byte and drops alpha: kFog gives (51, 102, 204). A half
// rounds up, so 0.5 gives 127.5 and then 128, where the driver may settle on 127; comparisons with
// the result therefore allow a small tolerance.
glm::ivec3 Bytes(glm::vec4 c) {
  return {static_cast<int>(std::lround(c.x * 255)), static_cast<int>(std::lround(c.y * 255)),
          static_cast<int>(std::lround(c.z * 255))};
}

// Each test gets its own window, engine and renderer, while the X display is shared by the whole
// test program. A test hands a scene builder to Show, which ticks the engine and then draws; Draw
// alone renders the same scene again with no time passing, which is what makes two pictures
// comparable.
class RendererTest : public render_test::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    // GTEST_SKIP in the base SetUp only returns from that function, so the skip has to be asked
    // for here before a window is opened without a display.
    if (IsSkipped()) return;
    platform::sdl::WindowOptions o;
    o.width = kWidth;
    o.height = kHeight;
    o.multisample = 0;  // exact colours at edges for the checks
    std::string error;
    ASSERT_TRUE(window.Open(o, &error)) << error;
    eng.input().ScreenSize(kWidth, kHeight);
    // The fruit is filled in before the template is built from it. Skin and flesh are far apart in
    // hue so that Reddish and Greenish can tell them apart under lighting.
    fruit.shape = FruitShape::Sphere;
    fruit.size = glm::vec3(1.0f);
    fruit.pieces = 2;
    fruit.bodyColor = {0.85f, 0.1f, 0.1f, 1};
    fruit.colorA = fruit.colorB = {0.1f, 0.85f, 0.1f, 1};  // green flesh under a red skin
    fruitTemplate = &BuildFruitTemplate(eng.assets(), fruit);
    eng.container().BindNew<engine::SceneView>(
        std::make_unique<GameView>());  // as the game's session binds it
    ASSERT_TRUE(renderer.Init(eng, &error)) << error;
  }
  // GoogleTest calls this even when SetUp skipped or failed, possibly with no window. The renderer
  // is released here while the window's context still exists, before the members are destroyed.
  void TearDown() override {
    if (window.open()) renderer.Release();
  }

  // Loads a scene built by `build` and draws its first frame.
  Picture Show(const std::function<void(engine::Scene&)>& build) {
    // Later calls in a test use the same scene name again, so they rely on the new builder taking
    // the old one's place. Builders that capture by reference see the caller's changed variables
    // on the next call.
    eng.RegisterScene("Test", build);
    eng.LoadScene("Test");
    eng.Tick(1.0f / 60.0f);  // switches at the end of a frame when a scene is already there
    eng.Tick(1.0f / 60.0f);
    return Draw();
  }
  // Renders without ticking and reads the pixels back at once, with no buffer swap in between,
  // since a swap would leave the back buffer's contents undefined. The read is checked with EXPECT
  // because ASSERT cannot be used in a function that returns a value.
  Picture Draw() {
    renderer.Render(eng, kWidth, kHeight);
    Picture p;
    p.width = kWidth;
    p.height = kHeight;
    EXPECT_TRUE(gles::Renderer::ReadPixels(kWidth, kHeight, &p.rgba));
    return p;
  }

  // The theme: fog and the gradient line, as the game's scene has them.
  static void Theme(engine::Scene& s) {
    // The gradient starts at the fog colour, so the backdrop's far end and fully fogged objects
    // meet without a seam. Fog begins 8 units away and is complete at 20: a fruit 4 units off
    // keeps its colour, one 30 units off loses it.
    engine::GameObject& t = s.CreateObject("Theme");
    auto& fog = t.AddComponent<engine::RenderSettings>();
    fog.fogColor = kFog;
    fog.fogStartDistance = 8.0f;
    fog.fogEndDistance = 20.0f;
    auto& line = t.AddComponent<engine::LineRenderer>();
    line.colorGradient = engine::Gradient({{kFog, 0.0f}, {kNear, 1.0f}});
  }
  static void Camera(engine::Scene& s, glm::vec3 at, float pitchDegrees) {
    engine::GameObject& c = s.CreateObject("MainCamera");
    c.position(at);
    // glm takes Euler angles in radians. A positive pitch turns the view down, and at 0 the camera
    // looks along +z, which is why the tests place things at positive z.
    c.rotation(glm::quat(glm::radians(glm::vec3(pitchDegrees, 0, 0))));
    c.AddComponent<engine::Camera>();
  }
  engine::GameObject& Fruit(engine::Scene&, glm::vec3 at) {
    // glm's quaternion constructor takes w first, so this is the identity and the fruit stands
    // unrotated.
    return eng.Instantiate(*fruitTemplate, at, glm::quat(1, 0, 0, 0));
  }

  SliceableData fruit{"TestFruit"};  // outlives the engine whose template points at it
  // Members are destroyed in reverse order: the renderer and the engine go before the window that
  // owns the GL context. Keep the window declared ahead of them.
  platform::sdl::Window window;
  engine::Engine eng;
  gles::Renderer renderer;
  engine::GameObject* fruitTemplate = nullptr;
};

// Compares channels with each other instead of with fixed levels, so dimmer light does not matter:
// the skin (217, 26, 26) at half brightness still leads by about 95. Along the whole gradient red
// leads green by at most 26, so the backdrop never counts.
bool Reddish(glm::ivec3 c) {
  return c.x > c.y + 60 && c.x > c.z + 60;
}
// Both margins are needed. The fog colour (51, 102, 204) passes the one against red, 102 > 101,
// and is ruled out only by the one against blue.
bool Greenish(glm::ivec3 c) {
  return c.y > c.x + 50 && c.y > c.z + 50;
}

}  // namespace

TEST_F(RendererTest, TheWindowHasAGlEs3ContextOfTheAskedSize) {
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  // glGetString returns null when no context is current, and building a std::string from null is
  // undefined, so the test must stop here.
  ASSERT_NE(version, nullptr);
  // rfind with position 0 can match only at the start, so it gives 0 for a version string with
  // this prefix and npos for one without it, such as desktop GL's.
  EXPECT_EQ(std::string(version).rfind("OpenGL ES 3", 0), 0u) << version;
  EXPECT_EQ(window.drawableSize(), glm::ivec2(kWidth, kHeight));
}

TEST_F(RendererTest, TheHorizonIsTheFogColourAndTheNearBackdropTheGradientsOtherEnd) {
  // The run camera: above and behind, looking down.
  const Picture p = Show([&](engine::Scene& s) {
    Theme(s);
    Camera(s, {0, 3.4f, -3.6f}, 28.0f);
  });
  EXPECT_TRUE(render_test::Near(p.At(kWidth / 2, 1), Bytes(kFog), 3)) << "at the horizon";
  EXPECT_TRUE(render_test::Near(p.At(2, kHeight - 2), Bytes(kNear), 3)) << "near the camera";
  // The stat is compared exactly, as floats: the colour should reach the renderer unchanged,
  // without a trip through bytes.
  EXPECT_EQ(renderer.stats().scene.fogColor, kFog);
}

TEST_F(RendererTest, TheBackdropUnderATrackIsLeftOutWithoutOpeningGapsAtItsEdges) {
  // A track segment ahead of the run camera: the backdrop's cells wholly under its top are not drawn, and
  // no sample beside or along its edges is left at the clear colour.
  engine::RenderSettings fog;
  fog.fogColor = kFog;
  fog.fogStartDistance = 8.0f;
  fog.fogEndDistance = 20.0f;
  const engine::Gradient sky({{kFog, 0.0f}, {kNear, 1.0f}});
  engine::ModelDesc track;
  track.kind = engine::ModelKind::TrackSegment;
  track.size = {2.4f, 0.3f, 40.0f};
  // This test drives a scene renderer of its own, with its own state tracker, so that it can hand
  // over a draw list directly; the fixture's renderer draws nothing here.
  gles::GlState gl;
  gles::SceneRenderer scene(gl);
  scene.SyncModels(std::span<const engine::ModelDesc>(&track, 1));
  std::string error;
  ASSERT_TRUE(scene.InitGL(&error)) << error;
  engine::SceneDraw draw;
  draw.hasCamera = true;
  // The same pose as the Camera helper gives for the run camera: rotated first, then moved into
  // place.
  draw.cameraWorld = glm::translate(glm::mat4(1.0f), glm::vec3(0, 3.4f, -3.6f)) *
                     glm::mat4_cast(glm::quat(glm::radians(glm::vec3(28.0f, 0, 0))));
  // The draw list holds pointers to these locals, so they must outlive both calls of drawn().
  draw.fog = &fog;
  draw.backdrop = &sky;
  // Captures the draw list by reference, so the track added after the first call is part of the
  // second.
  const auto drawn = [&] {
    gles::DrawCounter counter;
    scene.Render(draw, kWidth, kHeight, counter);
    Picture p;
    p.width = kWidth;
    p.height = kHeight;
    EXPECT_TRUE(gles::Renderer::ReadPixels(kWidth, kHeight, &p.rgba));
    return p;
  };
  // Drawn for its cell count only. The number is copied before the track is added, because the
  // next render replaces the stats.
  drawn();
  const int open = scene.stats().backdropCells;
  draw.items.push_back({glm::mat4(1.0f), glm::vec4(1.0f), 0, 0, engine::kDrawAlwaysInView});
  const Picture p = drawn();
  const int covered = scene.stats().backdropCells;
  EXPECT_GT(open, 0);
  // The count must fall by more than half a cell per backdrop row on average, so leaving out a few
  // stray cells is not enough.
  EXPECT_LT(covered, open - gles::kBackdropRows / 2) << "cells under the track are still drawn";
  // Near the camera nothing is at the far colour: neither the backdrop there nor the track.
  const int gaps = p.Count(0, kHeight * 2 / 3, kWidth, kHeight,
                           [](glm::ivec3 c) { return render_test::Near(c, Bytes(kFog), 4); });
  EXPECT_EQ(gaps, 0) << "the clear colour shows through";
  // Only the track can be this bright in all three channels: where the gradient's blue is above
  // 200, its red is still near 51. The bound is 7680 pixels, 15% of the 51200 in the bottom third.
  EXPECT_GT(p.Count(0, kHeight * 2 / 3, kWidth, kHeight,
                    [](glm::ivec3 c) { return c.x > 200 && c.y > 200 && c.z > 200; }),
            kWidth * kHeight / 20)
      << "the track is drawn";
  // TearDown releases only the fixture's renderer, so this one gives up its GL objects itself
  // while the context is there.
  scene.ReleaseGL();
}

TEST_F(RendererTest, NearFruitShowsItsColourFarFruitIsLostInTheFog) {
  glm::vec3 at(0, 0, 4);
  auto build = [&](engine::Scene& s) {
    Theme(s);
    Camera(s, {0, 0.5f, 0}, 0.0f);
    Fruit(s, at);
  };
  const Picture near = Show(build);
  EXPECT_TRUE(Reddish(near.At(kWidth / 2, kHeight / 2))) << "the fruit's skin, lit";
  EXPECT_GT(renderer.stats().scene.shadows, 0);
  // The builder captured this position by reference, so changing it is enough to move the fruit in
  // the next Show.
  at = {0, 0, 30};  // past the fog's end
  const Picture far = Show(build);
  EXPECT_TRUE(render_test::Near(far.At(kWidth / 2, kHeight / 2), Bytes(kFog), 3));
}

TEST_F(RendererTest, ACutPieceLeavesItsFleshShowing) {
  bool cut = false;
  auto build = [&](engine::Scene& s) {
    Theme(s);
    Camera(s, {0, 0.5f, -1.0f}, 0.0f);
    engine::GameObject& f = Fruit(s, {0, 0, 3});
    if (cut) {
      // The front piece flies up: its cut face looks back at the camera.
      engine::GameObject& front = *f.children()[1];
      front.tag(Const::TagSliced);
      // Relative to the fruit, which is not rotated, so the piece ends 0.9 straight above the
      // fruit's origin.
      front.localPosition({0, 0.9f, 0});
    }
  };
  const Picture whole = Show(build);
  cut = true;
  const Picture sliced = Show(build);
  const auto green = [](glm::ivec3 c) { return Greenish(c); };
  EXPECT_LT(whole.Count(0, 0, kWidth, kHeight, green), 10) << "a whole fruit shows only its skin";
  EXPECT_GT(sliced.Count(0, 0, kWidth, kHeight, green), 400) << "the cut face in the juice's colour";
  EXPECT_GT(sliced.Count(0, 0, kWidth, kHeight, [](glm::ivec3 c) { return Reddish(c); }), 400)
      << "and the skin";
}

TEST_F(RendererTest, ParticlesShowInTheirColour) {
  const Picture p = Show([&](engine::Scene& s) {
    Theme(s);
    Camera(s, {0, 0.5f, 0}, 0.0f);
    engine::GameObject& o = s.CreateObject("Juice");
    o.position({0, 0.5f, 3});
    auto& ps = o.AddComponent<engine::ParticleSystem>();
    // All 40 must still be there when counted: with no speed and a 10 second life, the two ticks
    // of Show, 1/30 s together, neither spread nor end them.
    ps.burstCount = 40;
    ps.startColor = {0.0f, 0.9f, 0.9f, 1.0f};
    ps.startSpeed = 0.0f;
    ps.startLifetime = 10.0f;
    ps.startSize = 0.25f;
    ps.radius = 0.4f;
  });
  EXPECT_EQ(renderer.stats().scene.particles, 40);
  // No backdrop pixel passes: the gradient's green reaches 150 only where its red is already above
  // 90.
  EXPECT_GT(p.Count(0, 0, kWidth, kHeight, [](glm::ivec3 c) { return c.x < 90 && c.y > 150 && c.z > 150; }),
            300);
}

TEST_F(RendererTest, ManyFruitOfAKindCostNoMoreDrawCallsThanOne) {
  int count = 1;
  auto build = [&](engine::Scene& s) {
    Theme(s);
    Camera(s, {0, 3.4f, -3.6f}, 28.0f);
    // Two columns at x -0.5 and 0.5, running from z 2 to 15.3 for 20 fruit, so that they spread
    // over distances and may use several levels of detail.
    for (int i = 0; i < count; ++i)
      Fruit(s, {static_cast<float>(i % 2) - 0.5f, 0, 2.0f + static_cast<float>(i) * 0.7f});
  };
  Show(build);
  // A copy, since the next Show overwrites the renderer's stats.
  const gles::FrameStats one = renderer.stats();
  count = 20;
  Show(build);
  const gles::FrameStats twenty = renderer.stats();
  EXPECT_EQ(twenty.scene.meshInstances, 40) << "20 fruit of 2 pieces";
  // Each piece at most once per level of detail, however many fruit there are.
  EXPECT_LE(twenty.drawCalls, one.drawCalls + 2 * (gles::kFruitDetailLevels - 1))
      << "one draw per piece and level at most";
}

TEST_F(RendererTest, UiImagesTextAndControlLooks) {
  engine::Button* pressed = nullptr;
  const glm::vec4 magenta{1, 0, 1, 1};
  auto build = [&](engine::Scene& s) {
    engine::GameObject& canvas = s.CreateObject("Canvas");
    engine::RectTransform::Ensure(canvas);
    canvas.AddComponent<engine::Canvas>();  // one canvas unit per pixel
    // Places a control by its centre, measured from the canvas's bottom left. A centre of (60,
    // 420) and a size of 80 x 80 cover columns 20 to 100 and rows 20 to 100 of the picture.
    auto box = [&](const char* name, glm::vec2 centre, glm::vec2 size) -> engine::GameObject& {
      engine::GameObject& o = s.CreateObject(name, &canvas);
      auto& rt = engine::RectTransform::Ensure(o);
      rt.anchorMin({0, 0});
      rt.anchorMax({0, 0});
      rt.anchoredPosition(centre);  // canvas units from the bottom left
      rt.sizeDelta(size);
      return o;
    };
    box("Plain", {60, 420}, {80, 80}).AddComponent<engine::Image>().color(magenta);
    auto& half = box("Half", {200, 420}, {160, 80}).AddComponent<engine::Image>();
    half.color(magenta);
    half.sprite("rounded");
    half.type(engine::Image::Type::Filled);
    // The image spans x 120 to 280, so half filled it ends at x 200; the checks sample 160 and
    // 240, the middle of each half.
    half.fillAmount(0.5f);
    engine::GameObject& off = box("Disabled", {60, 300}, {80, 80});
    off.AddComponent<engine::Image>().color(magenta);
    off.AddComponent<engine::Button>().interactable(false);
    engine::GameObject& on = box("Pressed", {200, 300}, {80, 80});
    on.AddComponent<engine::Image>().color(magenta);
    // Points into the loaded scene, so it may be used only until another scene is loaded.
    pressed = &on.AddComponent<engine::Button>();
    // A mask 40 wide around a child 100 wide: only the middle shows.
    engine::GameObject& mask = box("Mask", {270, 60}, {40, 40});
    mask.AddComponent<engine::RectMask>();
    engine::GameObject& inside = s.CreateObject("Inside", &mask);
    engine::RectTransform::Ensure(inside).sizeDelta({100, 100});
    inside.AddComponent<engine::Image>().color(magenta);
    auto& glow = box("Glow", {160, 245}, {160, 20}).AddComponent<engine::Image>();  // screen x 80 .. 240
    glow.color(magenta);
    glow.sprite("edge_glow_left");
    auto& label = box("Label", {160, 150}, {300, 100}).AddComponent<engine::Text>();
    label.text("88");
    label.fontSize(80);
    label.alignment(engine::TextAnchor::MiddleCenter);
  };
  // Screen rows run down: canvas y 420 is row 480 - 420.
  const Picture p = Show(build);
  EXPECT_TRUE(render_test::Near(p.At(60, 60), {255, 0, 255}, 2)) << "a plain image is its colour";
  EXPECT_TRUE(render_test::Near(p.At(160, 60), {255, 0, 255}, 2)) << "the filled part";
  EXPECT_FALSE(render_test::Near(p.At(240, 60), {255, 0, 255}, 80)) << "the part still to fill";
  const glm::ivec3 grey = p.At(60, 180);
  EXPECT_LT(std::abs(grey.x - grey.y), 60) << "a disabled control is greyed out";
  const glm::ivec3 normal = p.At(200, 180);
  EXPECT_TRUE(render_test::Near(normal, {255, 0, 255}, 2));
  EXPECT_GT(p.Count(10, 280, 310, 380, [](glm::ivec3 c) { return c.x > 230 && c.y > 230 && c.z > 230; }), 300)
      << "white text";
  // The glow fades as (1 - u)^1.6 from its left side (u = 0) to its right (u = 1), over what is under it.
  const glm::ivec3 under = p.At(300, 235);
  // Blends magenta over the background by hand. At u = 0.5 the alpha is about 0.33, so red over
  // black would be 84. The added 0.5 turns the truncating conversion to integers into rounding.
  const auto faded = [&](float u) {
    const float a = std::pow(1.0f - u, 1.6f);
    return glm::ivec3(glm::vec3(under) + (glm::vec3(255, 0, 255) - glm::vec3(under)) * a + 0.5f);
  };
  for (const float u : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
    // u = 1 would land on x 240, one past the image, hence the limit of 239. The expected colour
    // uses the u of the pixel's centre: 0.003 at x 80 and 0.997 at x 239.
    const int x = std::min(80 + static_cast<int>(u * 160.0f), 239);
    EXPECT_TRUE(render_test::Near(p.At(x, 235), faded((static_cast<float>(x) + 0.5f - 80.0f) / 160.0f), 3))
        << "the glow at u = " << u;
  }
  EXPECT_TRUE(render_test::Near(p.At(270, 420), {255, 0, 255}, 2)) << "inside the mask";
  // x 300 is inside the child, which is 100 wide, but outside the mask, which ends at x 290.
  EXPECT_FALSE(render_test::Near(p.At(300, 420), {255, 0, 255}, 80)) << "clipped by the mask";

  engine::PointerEventData press(nullptr);
  press.button = engine::PointerButton::Left;
  pressed->OnPointerDown(press);
  const Picture down = Draw();
  EXPECT_LT(down.At(200, 180).x, normal.x - 25) << "pressed, it darkens";
  // The button covers x 160 to 240, so 239 is its last column, uncovered when the pressed look
  // shrinks.
  EXPECT_FALSE(render_test::Near(down.At(200 + 39, 180), {255, 0, 255}, 60)) << "and sinks inwards";
}

TEST_F(RendererTest, TheRowsAnOpaqueBandAcrossTheScreenCoversAreLeftOutOfThe3DView) {
  // A camera looking down on the backdrop's gradient, so that no row is at the clear colour, and one UI
  // rectangle; canvas y runs up from the bottom.
  struct Case {
    const char* what;
    glm::vec2 centre, size;
    float alpha;
    const char* sprite;
    // Rows of the 3D view still expected to be drawn. A row may be left out only when the band
    // covers all of it: a band 79.5 high hides 79 rows and leaves 401.
    int drawnRows;
  };
  const Case cases[] = {
      {"opaque across the bottom", {160, 40}, {320, 80}, 1.0f, "", kHeight - 80},
      {"its top edge inside a row: that row still drawn",
       {160, 39.75f},
       {320, 79.5f},
       1.0f,
       "",
       kHeight - 79},
      {"opaque across the top", {160, 440}, {320, 80}, 1.0f, "", kHeight - 80},
      {"see-through", {160, 40}, {320, 80}, 0.5f, "", kHeight},
      {"short of the width", {150, 40}, {300, 80}, 1.0f, "", kHeight},
      {"rounded corners", {160, 40}, {320, 80}, 1.0f, "rounded", kHeight},
  };
  const glm::vec4 grey{0.5f, 0.5f, 0.5f, 1.0f};
  const auto scene = [&](const Case* c) {
    // Copies the case pointer and the colour, because the builder outlives this call; a null case
    // gives the scene without a band.
    return [this, c, grey](engine::Scene& s) {
      Theme(s);
      Camera(s, {0, 3.4f, -3.6f}, 70.0f);
      if (!c) return;
      engine::GameObject& canvas = s.CreateObject("Canvas");
      engine::RectTransform::Ensure(canvas);
      canvas.AddComponent<engine::Canvas>();
      engine::GameObject& band = s.CreateObject("Band", &canvas);
      auto& rt = engine::RectTransform::Ensure(band);
      rt.anchorMin({0, 0});
      rt.anchorMax({0, 0});
      rt.anchoredPosition(c->centre);
      rt.sizeDelta(c->size);
      auto& image = band.AddComponent<engine::Image>();
      image.color(glm::vec4(glm::vec3(grey), c->alpha));
      image.sprite(c->sprite);
    };
  };
  const Picture without = Show(scene(nullptr));
  // Rows left out of the 3D view could keep the clear colour. Were the backdrop that colour too,
  // the comparison below could not notice a row missing by mistake.
  for (int y : {0, kHeight - 1})
    ASSERT_FALSE(render_test::Near(without.At(kWidth / 2, y), Bytes(kFog), 3)) << y;
  for (const Case& c : cases) {
    const Picture p = Show(scene(&c));
    EXPECT_EQ(renderer.stats().scene.drawnRows, c.drawnRows) << c.what;
    if (c.alpha < 1.0f || c.size.x < kWidth || *c.sprite) continue;
    // Every row the band leaves is the picture without it; the band's rows are its colour.
    const int bandTop = static_cast<int>(std::floor(kHeight - (c.centre.y + c.size.y * 0.5f)));
    // For the band 79.5 high, bandTop is floor(400.5) = 400 and bandBottom is 480. For the one
    // across the top they are 0 and 80.
    const int bandBottom = kHeight - static_cast<int>(std::ceil(c.centre.y - c.size.y * 0.5f));
    int differ = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const bool inBand = y >= bandTop && y < bandBottom;
        if (!inBand && p.At(x, y) != without.At(x, y)) ++differ;
        // The band's first row is left out of both checks, since its edge may fall inside that row
        // and mix the two pictures: row 400 in the 79.5 case.
        if (inBand && y > bandTop && !render_test::Near(p.At(x, y), Bytes(grey), 1)) ++differ;
      }
    EXPECT_EQ(differ, 0) << c.what;
  }
}

TEST_F(RendererTest, StateSetByOthersBetweenFramesDoesNotReachTheNextFrame) {
  // The renderer skips state it set itself already: what another caller set meanwhile must not stay.
  auto build = [&](engine::Scene& s) {
    Theme(s);
    Camera(s, {0, 0.5f, 0}, 0.0f);
    Fruit(s, {0, 0, 4});
  };
  const Picture first = Show(build);
  ASSERT_TRUE(Reddish(first.At(kWidth / 2, kHeight / 2)));
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);  // a frame that drew nothing would read black
  // If the renderer trusted its memory of what was bound, it would skip binding again and draw
  // with no program or vertex array.
  glUseProgram(0);
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  // glClear obeys the depth mask and the scissor box. Left as they are here, the next frame would
  // keep its old depth and clear a single pixel.
  glDepthMask(GL_FALSE);
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, 1, 1);
  glViewport(0, 0, kWidth / 4, kHeight / 4);
  const Picture second = Draw();
  // Exact equality is fair because Draw does not tick, so both frames show the same moment.
  EXPECT_EQ(second.rgba, first.rgba);
}

TEST_F(RendererTest, ALostContextIsRebuiltToTheSamePicture) {
  auto build = [&](engine::Scene& s) {
    Theme(s);
    Camera(s, {0, 0.5f, 0}, 0.0f);
    Fruit(s, {0, 0, 4});
  };
  const Picture before = Show(build);
  std::string error;
  ASSERT_TRUE(window.RecreateContext(&error)) << error;  // every GL object is gone now
  // Called in place of Release: the renderer's object names belonged to the old context and mean
  // nothing in the new one. Init then builds everything again, and the scene itself is left alone.
  renderer.ContextLost();
  ASSERT_TRUE(renderer.Init(eng, &error)) << error;
  const Picture after = Draw();
  // The average below could hide a small missing fruit, so the fruit is looked for first.
  ASSERT_TRUE(Reddish(after.At(kWidth / 2, kHeight / 2)));
  long diff = 0;
  for (size_t i = 0; i < before.rgba.size(); ++i) diff += std::abs(before.rgba[i] - after.rgba[i]);
  // The mean difference per byte over 614400 bytes, alpha included, which leaves room for slight
  // rounding but not for a changed picture.
  EXPECT_LT(static_cast<double>(diff) / static_cast<double>(before.rgba.size()), 0.5);
}

TEST_F(RendererTest, DrawingAFrameAllocatesNothingOnceTheSceneIsKnown) {
  Show([&](engine::Scene& s) {
    Theme(s);
    Camera(s, {0, 3.4f, -3.6f}, 28.0f);
    for (int i = 0; i < 12; ++i)
      Fruit(s, {static_cast<float>(i % 2) - 0.5f, 0, 2.0f + static_cast<float>(i)});
    engine::GameObject& juice = s.CreateObject("Juice");
    juice.position({0, 0.5f, 3});
    juice.AddComponent<engine::ParticleSystem>().startLifetime = 10.0f;
    engine::GameObject& canvas = s.CreateObject("Canvas");
    engine::RectTransform::Ensure(canvas);
    canvas.AddComponent<engine::Canvas>();
    engine::GameObject& label = s.CreateObject("Label", &canvas);
    engine::RectTransform::Ensure(label).sizeDelta({300, 100});
    label.AddComponent<engine::Text>().text("SCORE 123");
    engine::GameObject& bar = s.CreateObject("Bar", &canvas);
    engine::RectTransform::Ensure(bar);
    auto& fill = bar.AddComponent<engine::Image>();
    fill.type(engine::Image::Type::Filled);
    fill.fillAmount(0.4f);
  });
  // These frames are not counted, so buffers that grow on first use can reach their size. No tick
  // runs between frames, so the count covers drawing alone.
  for (int i = 0; i < 3; ++i) renderer.Render(eng, kWidth, kHeight);  // the driver settles its state
  const long long before = render_test::Allocations();
  for (int i = 0; i < 5; ++i) renderer.Render(eng, kWidth, kHeight);
  EXPECT_EQ(render_test::Allocations() - before, 0);
  // Guards against passing with an empty frame: 12 fruit of 2 pieces give up to 24 instances, and
  // most must really have been drawn.
  EXPECT_GT(renderer.stats().scene.meshInstances, 20);
  EXPECT_GT(renderer.stats().ui.texts, 0);
}
