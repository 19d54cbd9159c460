// Saves as the game goes: the per-frame snapshot, its cadence in frames and in wall time, the writer
// thread's coalescing, explicit saves that overtake it, failures, and the document form the snapshot
// writes byte for byte as the JSON writer would.
#include "engine/core/log.h"
#include "engine/prefs/preference_store.h"

#include "tests/engine/prefs/faulty_file_ops.h"
#include "tests/support/temp_dir.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdlib.h>
#include <string>
#include <thread>

namespace engine {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

class BackgroundSaveTest : public ::testing::Test {
 protected:
  // "Level" as prefs.json holds it now; 0 when there is no file. A save moves the old file to the backup
  // just before the new one takes its name, so a read that falls in that moment (even between seeing the
  // file and opening it) waits the few microseconds and reads again.
  int StoredLevel() const {
    const std::string path = dir_ + "/prefs.json";
    for (int i = 0; i < 2000; ++i) {
      std::ifstream in(path, std::ios::binary);
      if (in) {
        const std::string text(std::istreambuf_iterator<char>(in), {});
        PreferenceStore probe("unused");
        if (probe.Deserialize(text, nullptr)) return probe.GetInt("Level", 0);
      }
      if (!fs::exists(path + ".bak")) return 0;  // nothing saved yet
      std::this_thread::sleep_for(1ms);
    }
    return 0;
  }
  int Saves(const FaultyFileOps& ops) const {
    const auto& t = ops.Trace();
    return static_cast<int>(std::count(t.begin(), t.end(), "rename prefs.json.tmp prefs.json"));
  }
  static PreferenceStore::SaveCadence Headless() {
    PreferenceStore::SaveCadence c;
    c.gapFrames = 6;
    c.gapWall = 1h;  // frames alone decide
    c.waitAfterFrames = 9;
    return c;
  }
  TempDir tmp_;
  std::string dir_ = tmp_.path;
};

// A change made at frame f is on disk by frame f + 15; a change every frame makes about one save per gap,
// and the disk never goes back.
TEST_F(BackgroundSaveTest, ChangesReachTheDiskWithinFifteenFramesCoalesced) {
  FaultyFileOps ops;
  PreferenceStore store(dir_, ops);
  store.Load();
  store.StartBackgroundSaves(Headless());
  const Clock::time_point t0 = Clock::now();
  int lastStored = 0;
  for (int frame = 1; frame <= 80; ++frame) {
    if (frame <= 60) store.SetInt("Level", frame);
    store.Pump(t0);
    const int stored = StoredLevel();
    EXPECT_GE(stored, std::min(frame, 60) - 15) << "frame " << frame;
    EXPECT_GE(stored, lastStored) << "frame " << frame;
    lastStored = stored;
  }
  EXPECT_TRUE(store.Flush());
  EXPECT_EQ(StoredLevel(), 60);
  EXPECT_LE(Saves(ops), 60 / 6 + 2) << "many changes, few saves";
  EXPECT_GE(Saves(ops), 2);

  // Nothing changes: nothing is written, however many frames pass.
  ops.Reset();
  for (int frame = 0; frame < 100; ++frame) store.Pump(t0);
  store.Flush();
  EXPECT_EQ(ops.Calls(), 0);
  // Setting a value it already holds is not a change either.
  store.SetInt("Level", 60);
  for (int frame = 0; frame < 20; ++frame) store.Pump(t0);
  store.Flush();
  EXPECT_EQ(ops.Calls(), 0);
}

// In the window frames come at the display's pace: the wall-time gap snapshots a change even when the
// frames are few.
TEST_F(BackgroundSaveTest, TheWallTimeGapSnapshotsWhenFramesAreSlow) {
  PreferenceStore store(dir_);
  store.Load();
  PreferenceStore::SaveCadence window;
  window.gapFrames = 1000;
  window.gapWall = 100ms;
  store.StartBackgroundSaves(window);
  const Clock::time_point t0 = Clock::now();
  store.SetInt("Level", 1);
  store.Pump(t0);  // the first change after a quiet spell goes at once
  store.Flush();
  EXPECT_EQ(StoredLevel(), 1);
  store.SetInt("Level", 2);
  store.Pump(t0 + 50ms);
  store.Flush();
  EXPECT_EQ(StoredLevel(), 1) << "within the gap: coalescing";
  store.Pump(t0 + 100ms);
  store.Flush();
  EXPECT_EQ(StoredLevel(), 2);
}

// A value that lives elsewhere (a scene's coin balance) reaches the store through its before-save hook at
// each frame, so a change of it is saved like any other.
TEST_F(BackgroundSaveTest, HookValuesAreSavedAsTheyChange) {
  PreferenceStore store(dir_);
  store.Load();
  store.StartBackgroundSaves(Headless());
  int balance = 10;
  store.AddBeforeSave([&] { store.SetInt("Level", balance); });
  const Clock::time_point t0 = Clock::now();
  for (int frame = 0; frame < 16; ++frame) store.Pump(t0);
  EXPECT_EQ(StoredLevel(), 10);
  balance = 25;
  for (int frame = 0; frame < 16; ++frame) store.Pump(t0);
  EXPECT_EQ(StoredLevel(), 25);
}

// Save means now, and an older snapshot still queued never lands after it.
TEST_F(BackgroundSaveTest, AnExplicitSaveOvertakesTheQueuedSnapshot) {
  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE(round);
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
    fs::create_directory(dir_);
    PreferenceStore store(dir_);
    store.Load();
    store.StartBackgroundSaves(Headless());
    store.SetInt("Level", 1);
    store.Pump(Clock::now());  // snapshot of 1, handed to the writer
    store.SetInt("Level", 2);
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(StoredLevel(), 2);
    store.Flush();
    EXPECT_EQ(StoredLevel(), 2);
  }
}

// A disk that fails: one log line for the whole run of failures, the values kept, and a later try once the
// disk works again.
TEST_F(BackgroundSaveTest, FailedBackgroundWritesAreLoggedOnceAndRetried) {
  FaultyFileOps ops;
  PreferenceStore store(dir_, ops);
  store.Load();
  PreferenceStore::SaveCadence c = Headless();
  c.retryFrames = 30;
  store.StartBackgroundSaves(c);
  const Clock::time_point t0 = Clock::now();
  ops.FailAt(1, FaultyFileOps::Mode::FromThenOn, ENOSPC);
  LogCapture capture;
  for (int frame = 1; frame <= 100; ++frame) {
    store.SetInt("Level", frame);
    store.Pump(t0);
  }
  EXPECT_FALSE(store.Flush());
  EXPECT_EQ(capture.Count("could not save"), 1);
  EXPECT_EQ(StoredLevel(), 0);
  ops.Reset();
  for (int frame = 0; frame < 40; ++frame) store.Pump(t0);  // no change: the retry alone saves
  EXPECT_TRUE(store.Flush());
  EXPECT_EQ(StoredLevel(), 100);
}

// The snapshot's hand-made document is the JSON writer's, byte for byte, for any key and value,
// bad UTF-8 included (replaced when stored), so every save reads back as it was written.
TEST(PreferenceDocument, TheSnapshotFormIsTheJsonWritersForAnyText) {
  std::mt19937 random(7);
  const std::string tricky[] = {"",
                                "\"",
                                "\\",
                                "\b\f\n\r\t",
                                std::string("\0\x01\x1f\x7f", 4),
                                "caf\xc3\xa9",
                                "\xe2\x82\xac\xf0\x9f\x8d\x8e",
                                "\xc0\xaf",
                                "\xed\xa0\x80",
                                "\xf4\x90\x80\x80",
                                "\xe2\x82",
                                "\xff",
                                "ok\xc3"};
  std::vector<std::string> texts(std::begin(tricky), std::end(tricky));
  for (int i = 0; i < 2000; ++i) {
    std::string t(random() % 12, '\0');
    for (char& ch : t) ch = static_cast<char>(random() % 256);
    texts.push_back(t);
  }
  for (const std::string& text : texts) {
    PreferenceStore store("unused");
    store.SetString(text, text);
    store.SetInt(text + "n", -2147483647 - 1);
    const std::string doc = store.Serialize();
    nlohmann::json values = nlohmann::json::object();
    values[text] = text;
    values[text + "n"] = -2147483647 - 1;
    nlohmann::json expected = {{"format", 1}, {"values", values}};
    ASSERT_EQ(doc, expected.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace))
        << nlohmann::json(text).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
    PreferenceStore back("unused");
    ASSERT_TRUE(back.Deserialize(doc, nullptr));
    ASSERT_EQ(back.Serialize(), doc);
  }
}

}  // namespace
}  // namespace engine
