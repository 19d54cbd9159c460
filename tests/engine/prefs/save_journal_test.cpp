// Save journal: each document a save puts in place is journaled, synced, before its rename; nothing else is;
// an entry cut short never merges into the next; a journal that cannot be written fails the save.
#include "engine/prefs/save_journal.h"

#include "engine/core/log.h"
#include "engine/prefs/preference_store.h"

#include "tests/engine/prefs/faulty_file_ops.h"
#include "tests/support/temp_dir.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdlib.h>
#include <string>

namespace engine {
namespace {

namespace fs = std::filesystem;

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class SaveJournalTest : public ::testing::Test {
 protected:
  TempDir tmp_;
  std::string dir_ = tmp_.path;
};

TEST_F(SaveJournalTest, EachSavedDocumentIsJournaledBeforeItsRename) {
  const std::string journal = dir_ + "/journal";
  FaultyFileOps disk;  // under the journal, to see the order of the calls
  JournalingFileOps ops(journal, disk);
  PreferenceStore store(dir_, ops);
  store.Load();
  std::string expected;
  for (int level = 1; level <= 3; ++level) {
    store.SetInt("Level", level);
    disk.Reset();
    ASSERT_TRUE(store.Save());
    expected += "\n" + store.Serialize() + "\n";
    // The entry was complete before the temp file took the main name.
    EXPECT_EQ(Read(journal), expected);
    const auto& trace = disk.Trace();
    const auto rename = std::find(trace.begin(), trace.end(), "rename prefs.json.tmp prefs.json");
    ASSERT_NE(rename, trace.end());
    const auto journalSync = std::find(trace.begin(), trace.end(), "fsync");
    EXPECT_LT(std::find(journalSync + 1, trace.end(), "fsync"),
              rename);  // the temp file's, then the journal's
  }
  EXPECT_EQ(Read(dir_ + "/prefs.json"), store.Serialize());

  // A save that fails before its rename is not journaled; a torn entry stays on a line of its own.
  std::ofstream(journal, std::ios::app) << "{\"format\":1,\"val";
  store.SetInt("Level", 4);
  disk.FailAt(1, FaultyFileOps::Mode::Once, ENOSPC);
  {
    LogCapture quiet;
    EXPECT_FALSE(store.Save());
  }
  ASSERT_TRUE(store.Save());
  EXPECT_EQ(Read(journal), expected + "{\"format\":1,\"val\n" + store.Serialize() + "\n");
}

TEST_F(SaveJournalTest, AJournalThatCannotBeWrittenFailsTheSaveAndKeepsTheFile) {
  // A missing folder, and a link planted under the journal's name (never written through).
  std::ofstream(dir_ + "/outside") << "keep";
  fs::create_symlink(dir_ + "/outside", dir_ + "/linked");
  for (const std::string& journal : {dir_ + "/no such folder/journal", dir_ + "/linked"}) {
    SCOPED_TRACE(journal);
    JournalingFileOps ops(journal);
    PreferenceStore store(dir_, ops);
    store.Load();
    store.SetInt("Level", 2);
    LogCapture capture;
    EXPECT_FALSE(store.Save());
    EXPECT_EQ(capture.Count("could not save"), 1);
    EXPECT_EQ(capture.Lines().size(), 1u);
    EXPECT_FALSE(fs::exists(dir_ + "/prefs.json"));
  }
  EXPECT_EQ(Read(dir_ + "/outside"), "keep");
}

TEST(SaveJournalEnvironment, OnlyANamedFileTurnsItOn) {
  unsetenv(JournalingFileOps::kEnvironmentVariable);
  EXPECT_EQ(JournalingFileOps::FromEnvironment(), nullptr);
  setenv(JournalingFileOps::kEnvironmentVariable, "", 1);
  EXPECT_EQ(JournalingFileOps::FromEnvironment(), nullptr);
  setenv(JournalingFileOps::kEnvironmentVariable, "/tmp/journal", 1);
  EXPECT_NE(JournalingFileOps::FromEnvironment(), nullptr);
  unsetenv(JournalingFileOps::kEnvironmentVariable);
}

}  // namespace
}  // namespace engine
