// The desktop's platform adapters: links reach the opener as data (also through SDL's own opener, never a
// shell), vibration patterns, reachability from routing tables, and the data folder.
#include "platform/sdl/adapters.h"

#include "tests/support/temp_dir.h"
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

using platform::DesktopPlatform;
using platform::DesktopPlatformOptions;

// Writes each call into the fixture's list with the fixture's time, so a test can compare order
// and timing at once. Both pointers are borrowed and must be set before Play or Stop runs.
struct FakeRumble : platform::Rumble {
  bool present = true;
  uint64_t* clock = nullptr;
  std::vector<std::string>* calls = nullptr;
  bool Available() override { return present; }
  void Play(uint32_t ms) override {
    calls->push_back("play " + std::to_string(ms) + " @" + std::to_string(*clock));
  }
  void Stop() override { calls->push_back("stop @" + std::to_string(*clock)); }
};

// A platform on a hand-driven clock, with a recording opener and rumble. The callbacks hold this
// object's address, so it must stay where it was built. `platform` is declared last and so
// destroyed first, while the clock and lists it reaches are still alive.
struct Fixture {
  uint64_t now = 0;
  std::vector<std::string> calls;
  std::vector<std::string> opened;
  std::unique_ptr<DesktopPlatform> platform;

  explicit Fixture(bool vibrator = true, std::string routes = "/nonexistent",
                   std::string routes6 = "/nonexistent") {
    DesktopPlatformOptions o;
    o.dataDir = "/tmp/twinchop-adapters/";
    // Reports success without starting anything; what arrived is kept in `opened`.
    o.openUrl = [this](const char* url) {
      opened.emplace_back(url);
      return true;
    };
    auto rumble = std::make_unique<FakeRumble>();
    rumble->present = vibrator;
    rumble->clock = &now;
    rumble->calls = &calls;
    o.rumble = std::move(rumble);
    o.clockMs = [this] { return now; };
    o.routeTable = std::move(routes);
    o.route6Table = std::move(routes6);
    std::string error;
    platform = DesktopPlatform::Create(std::move(o), &error);
  }
  // Frames every millisecond up to `until`.
  void RunTo(uint64_t until) {
    // Steps one millisecond at a time so that recorded times are exact. The Update after the loop
    // handles what is due at `until` itself, and `now` ends there; when `until` isn't ahead of
    // `now`, that is the only one.
    for (; now < until; ++now) platform->Update();
    platform->Update();
  }
};

TEST(DesktopPlatform, LinksReachTheOpenerByteForByte) {
  Fixture f;
  // Between them the links hold shell syntax, both kinds of quotes, a backslash, raw UTF-8 bytes
  // and a percent escape. None may be quoted, encoded or decoded on the way.
  const std::string urls[] = {
      "market://details?id=com.example.game",
      "https://example.com/a;b?q=$(touch /tmp/twinchop-pwned)&r=`id`|cat&s='x' \"y\" \\z",
      "https://example.com/\xc3\xa9t\xc3\xa9?%24HOME",
  };
  for (const std::string& url : urls) EXPECT_TRUE(f.platform->OpenURL(url));
  ASSERT_EQ(f.opened.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(f.opened[i], urls[i]);
  EXPECT_FALSE(f.platform->OpenURL(""));  // nothing to open; the opener isn't asked
  EXPECT_EQ(f.opened.size(), 3u);
  EXPECT_EQ(f.platform->TargetName(), "desktop");
  // The folder was given with a trailing slash and comes back without it.
  EXPECT_EQ(f.platform->DataPath(), "/tmp/twinchop-adapters");
}

// SDL's own opener starts the desktop's link handler (xdg-open) with the link as one argument. A stand-in
// handler early on PATH writes down what it was given; were a shell involved, the $(...) would run.
TEST(DesktopPlatform, SdlsOpenerPassesTheLinkAsOneArgumentWithoutAShell) {
  TempDir dir;
  const std::string got = dir.File("got.txt"), marker = dir.File("shell-ran");
  {
    // The inner block closes the script before it is started: its text must be flushed, and Linux
    // refuses to execute a file that is still open for writing.
    std::ofstream handler(dir.File("xdg-open"));
    // The script writes to a .part file and renames it, so the wait below can't find got.txt half
    // written.
    handler << "#!/bin/sh\nprintf '%s' \"$1\" > '" << got << ".part'\nmv '" << got << ".part' '" << got
            << "'\n";
  }
  std::filesystem::permissions(dir.File("xdg-open"), std::filesystem::perms::owner_all);
  // Copied into a string because setenv may invalidate the pointer from getenv. The old folders
  // stay on PATH behind the new one, since the script still needs mv.
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (dir.path + ":" + oldPath).c_str(), 1);

  // No openUrl is set here, which leaves the platform with its default opener.
  DesktopPlatformOptions o;
  o.dataDir = dir.path;
  std::string error;
  auto p = DesktopPlatform::Create(std::move(o), &error);
  ASSERT_NE(p, nullptr) << error;
  // Tries three ways to make a shell run touch: a semicolon, $(...) and backticks. Any of them
  // would create the marker file.
  const std::string url =
      "https://example.com/x;touch " + marker + "?a=$(touch " + marker + ")&b=`touch " + marker + "`";
  const bool ok = p->OpenURL(url);
  // PATH is restored before the assertion, which would leave the test on failure and pass the
  // changed PATH on to later tests.
  setenv("PATH", oldPath.c_str(), 1);
  ASSERT_TRUE(ok);

  // The handler runs on its own, after the opener returned.
  for (int i = 0; i < 500 && !std::filesystem::exists(got); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The wait lasts about 5 seconds at most. If the handler never wrote its file, the text stays
  // empty and the comparison fails.
  std::ifstream in(got);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), url);
  EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(DesktopPlatform, VibrationBuzzesOnceOrFollowsAPattern) {
  {
    Fixture none(false);
    EXPECT_FALSE(none.platform->HasVibrator());
    none.platform->Vibrate(40);
    none.platform->Vibrate({0, 100}, -1);
    none.RunTo(200);
    // Only calls beginning with "play" are ruled out; a stop without a vibrator is allowed.
    for (const std::string& c : none.calls) EXPECT_EQ(c.rfind("play", 0), std::string::npos) << c;
  }
  Fixture f;
  EXPECT_TRUE(f.platform->HasVibrator());
  // A single buzz starts inside the call, before any Update.
  f.platform->Vibrate(40);
  EXPECT_EQ(f.calls.back(), "play 40 @0");

  // Waits and buzzes alternate, starting with a wait; played once.
  f.calls.clear();
  // Wait 0, buzz 0 to 100, wait 50, buzz 150 to 350. The -1 means no repeat, so nothing follows up
  // to 1000. The leading stop belongs to the start of a pattern.
  f.platform->Vibrate({0, 100, 50, 200}, -1);
  f.RunTo(1000);
  EXPECT_EQ(f.calls,
            (std::vector<std::string>{"stop @0", "play 100 @0", "stop @100", "play 200 @150", "stop @350"}));

  // Repeating from index 2 until cancelled.
  f.calls.clear();
  f.now = 1000;
  // Wait to 1010, buzz to 1040, wait to 1060, buzz to 1100, then back to index 2: wait 20 and buzz
  // again at 1120.
  f.platform->Vibrate({10, 30, 20, 40}, 2);
  f.RunTo(1130);
  // Cuts short the buzz that would have lasted until 1160. Running on to 1500 shows that the
  // repeat is gone too.
  f.platform->CancelVibration();
  f.RunTo(1500);
  EXPECT_EQ(f.calls, (std::vector<std::string>{"stop @1000", "play 30 @1010", "stop @1040", "play 40 @1060",
                                               "stop @1100", "play 40 @1120", "stop @1130"}));

  // A repeating part that takes no time ends instead of spinning.
  f.calls.clear();
  f.platform->Vibrate({0, 0}, 0);
  f.RunTo(1510);
  EXPECT_EQ(f.calls.back().rfind("stop", 0), 0u);
}

TEST(DesktopPlatform, ReachabilityFollowsTheDefaultRoute) {
  TempDir dir;
  // The temporary stream closes at the end of its statement, so the table is complete on disk
  // before its path is returned.
  auto file = [&](const char* name, const std::string& text) {
    std::ofstream(dir.File(name)) << text;
    return dir.File(name);
  };
  const std::string header =
      "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
  // The first row is the default route, with destination and mask both zero; the second only
  // covers the local subnet.
  const std::string v4Default =
      file("v4default", header +
                            "eth0\t00000000\t0100A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
                            "eth0\t0000A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n");
  const std::string v4Local =
      file("v4local", header + "eth0\t0000A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n");
  const std::string zero = std::string(32, '0');
  const std::string v6Default = file("v6default", zero + " 00 " + zero +
                                                      " 00 fe800000000000000000000000000001 00000400 "
                                                      "00000001 00000000 00000003    wlan0\n");
  // Also has an all-zero destination, but it is a reject entry on the loopback interface. Matching
  // on the destination alone would take it for a way out.
  const std::string v6Unreachable = file(
      "v6none", zero + " 00 " + zero + " 00 " + zero + " ffffffff 00000001 00000000 00200200       lo\n");
  const std::string missing = dir.File("missing");

  struct Case {
    std::string v4, v6;
    engine::Reachability expected;
  };
  // A default route in either table is enough. With one table missing, the readable one decides.
  const Case cases[] = {
      {v4Default, v6Unreachable, engine::Reachability::ViaLocalAreaNetwork},
      {v4Local, v6Unreachable, engine::Reachability::NotReachable},
      {v4Local, v6Default, engine::Reachability::ViaLocalAreaNetwork},
      {v4Local, missing, engine::Reachability::NotReachable},
      {missing, missing, engine::Reachability::ViaLocalAreaNetwork},  // no table to read: assumed reachable
  };
  for (const Case& c : cases) {
    // The table paths are handed over at creation, so each case needs a platform of its own.
    Fixture f(true, c.v4, c.v6);
    EXPECT_EQ(f.platform->InternetReachability(), c.expected) << c.v4 << " + " << c.v6;
  }
}

TEST(DesktopPlatform, TheDataFolderIsSdlsPreferencePathUnlessGiven) {
  TempDir dir;
  const char* old = std::getenv("XDG_DATA_HOME");
  // Copied before setenv can invalidate it. `old` is afterwards used only to tell an unset
  // variable from an empty one.
  const std::string saved = old ? old : "";
  setenv("XDG_DATA_HOME", dir.path.c_str(), 1);
  DesktopPlatformOptions o;
  std::string error;
  auto p = DesktopPlatform::Create(std::move(o), &error);
  if (old)
    setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
  ASSERT_NE(p, nullptr) << error;
  // The variable is already restored here, so the folder must have been settled during Create. SDL
  // builds it from the data home, then organisation and application names.
  EXPECT_EQ(p->DataPath(), dir.path + "/twinchop/TwinChop");
  EXPECT_TRUE(std::filesystem::is_directory(p->DataPath()));
}

}  // namespace
