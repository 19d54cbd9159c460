// Render test support: the display, pictures, child runs.
#include "tests/render/render_support.h"

#include "tools/xvfb_display.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <stb/stb_image.h>

// Mesa and the X libraries keep some allocations to the end of the process on purpose; the leak checker
// of sanitizer builds must not count them against us.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libGLX_mesa\nleak:libGLX\nleak:libGLdispatch\nleak:swrast_dri\nleak:libgallium\nleak:libLLVM\n"
         "leak:libEGL_mesa\nleak:libX11\nleak:libxcb\nleak:libdbus\nleak:libSDL2\n";
}

namespace render_test {

namespace {
std::unique_ptr<tools::XvfbDisplay> gDisplay;
std::string gDisplayError;

// Mesa unloads its driver when the last context goes, and the leak checker then cannot name the driver's
// own leftovers to leave them out. Pinned in memory, they keep their names.
void PinGlDriver() {
  void* glx = dlopen("libGLX_mesa.so.0", RTLD_NOW | RTLD_NODELETE);
  if (!glx) return;
  Dl_info info{};
  if (void* sym = dlsym(glx, "__glx_Main"); sym && dladdr(sym, &info) && info.dli_fname) {
    const std::string lib = info.dli_fname;
    const std::string dir = lib.substr(0, lib.rfind('/'));
    dlopen((dir + "/dri/swrast_dri.so").c_str(), RTLD_NOW | RTLD_NODELETE);
  }
}
}  // namespace

void DisplayTest::SetUp() {
  if (!gDisplay && gDisplayError.empty()) {
    PinGlDriver();
    gDisplay = std::make_unique<tools::XvfbDisplay>();
    if (!gDisplay->Start(2400, 2400, &gDisplayError)) gDisplay.reset();
  }
  if (!gDisplay) GTEST_SKIP() << "no display for the render tests: " << gDisplayError;
}

glm::ivec3 Picture::At(int x, int y) const {
  const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
  return {rgba[i], rgba[i + 1], rgba[i + 2]};
}

bool LoadPng(const std::string& path, Picture* out) {
  int w = 0, h = 0, n = 0;
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
  if (!data) return false;
  out->width = w;
  out->height = h;
  out->rgba.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  stbi_image_free(data);
  return true;
}

bool Near(glm::ivec3 a, glm::ivec3 b, int tolerance) {
  return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance &&
         std::abs(a.z - b.z) <= tolerance;
}

glm::ivec3 Rgb(const std::string& hex) {
  const unsigned v = static_cast<unsigned>(std::stoul(hex.substr(1), nullptr, 16));
  return {static_cast<int>((v >> 16) & 255), static_cast<int>((v >> 8) & 255), static_cast<int>(v & 255)};
}

testsupport::ProgramOutcome RunGame(const std::vector<std::string>& args,
                                    const testsupport::Environment& env) {
  testsupport::ProgramOptions options;
  // The program's own leak check would count the GL driver's leftovers, which it cannot name once the
  // driver has unloaded; the windowed code it runs is leak-checked in process by these tests instead.
  options.env = {{"LSAN_OPTIONS", "detect_leaks=0"}};
  options.env.insert(options.env.end(), env.begin(), env.end());
  options.mergeOutput = true;
  // Under the ctest limit (300 s), so that a hung run fails its test with what it printed.
  options.timeoutSeconds = 240;
  std::vector<std::string> argv = {TWINCHOP_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  return testsupport::RunProgram(argv, options);
}

std::string ScreenshotDir() {
  const std::string dir = TWINCHOP_SCREENSHOT_DIR;
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace render_test
