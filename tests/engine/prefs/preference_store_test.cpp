// Preference store: values and their types, restarts, damaged and wrong-typed files, a writer killed
// mid-save, and a failure injected at every file operation of a save and of a load.
#include "engine/prefs/preference_store.h"

#include "engine/core/log.h"

#include "tests/engine/prefs/faulty_file_ops.h"
#include "tests/support/temp_dir.h"
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <memory>
#include <stdlib.h>
#include <string>
#include <utility>
#include <vector>

namespace engine {
namespace {

namespace fs = std::filesystem;
using Mode = FaultyFileOps::Mode;
using Source = PreferenceStore::Source;

// Saved states are told apart, and a mix of two is caught, by three keys that change together.
void Apply(PreferenceStore& store, int state) {
  store.DeleteAll();
  store.SetInt("Level", state);
  store.SetInt("Money", 100 * state);
  store.SetString("ShopKnife", "Knife" + std::to_string(state));
}

// The state `store` holds: 0 when it is empty, -1 when it is not one that Apply writes.
int StateOf(const PreferenceStore& store) {
  if (!store.HasKey("Level") && !store.HasKey("Money") && !store.HasKey("ShopKnife")) return 0;
  const int state = store.GetInt("Level", -1);
  if (state <= 0 || store.GetInt("Money", -1) != 100 * state ||
      store.GetString("ShopKnife") != "Knife" + std::to_string(state)) {
    return -1;
  }
  return state;
}

std::string Document(int state) {
  PreferenceStore store("unused");
  Apply(store, state);
  return store.Serialize();
}

// Whether a temp file of the store (any unique name) is left in `dir`.
bool HasTempFile(const std::string& dir) {
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename().string().rfind(PreferenceStore::kTempName, 0) == 0) return true;
  return false;
}

class PrefStoreTest : public ::testing::Test {
 protected:
  // A fresh, empty data folder.
  std::string NewFolder() {
    const std::string dir = root_ + "/" + std::to_string(++folders_);
    fs::create_directory(dir);
    return dir;
  }
  static std::string In(const std::string& dir, std::string_view name) {
    return dir + "/" + std::string(name);
  }
  static void Write(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // A folder where the store saved `previous` and then `latest`.
  std::string FolderWithSaves(int previous, int latest) {
    const std::string dir = NewFolder();
    PreferenceStore store(dir);
    store.Load();
    Apply(store, previous);
    EXPECT_TRUE(store.Save());
    Apply(store, latest);
    EXPECT_TRUE(store.Save());
    return dir;
  }

  // The state a newly started store reads from `dir`.
  static int Restart(const std::string& dir, Source* source = nullptr) {
    LogCapture quiet;
    PreferenceStore store(dir);
    const Source from = store.Load();
    if (source) *source = from;
    return StateOf(store);
  }
  // The state the backup alone would give, were prefs.json lost.
  int BackupState(const std::string& dir) {
    const std::string probe = NewFolder();
    std::error_code missing;
    fs::copy_file(In(dir, PreferenceStore::kBackupName), In(probe, PreferenceStore::kBackupName), missing);
    return Restart(probe);
  }

  TempDir tmp_;
  std::string root_ = tmp_.path;
  int folders_ = 0;
};

TEST_F(PrefStoreTest, KeyHoldsOneValueOfOneType) {
  PreferenceStore store(NewFolder());
  EXPECT_FALSE(store.HasKey("Money"));
  EXPECT_EQ(store.GetInt("Money", 7), 7);
  EXPECT_EQ(store.GetString("ShopKnife", "Default"), "Default");

  store.SetInt("Money", 120);
  store.SetString("ShopKnife", "Blue");
  EXPECT_TRUE(store.HasKey("Money"));
  EXPECT_EQ(store.GetInt("Money", 0), 120);
  EXPECT_EQ(store.GetString("Money", "none"), "none");  // wrong type reads the default
  EXPECT_EQ(store.GetInt("ShopKnife", -1), -1);

  store.SetString("Money", "lots");  // replaces the integer
  EXPECT_EQ(store.GetInt("Money", -1), -1);
  EXPECT_EQ(store.GetString("Money"), "lots");
  store.SetInt("Money", 5);  // and back
  EXPECT_EQ(store.GetInt("Money", -1), 5);
  EXPECT_EQ(store.GetString("Money", "none"), "none");

  store.DeleteAll();
  EXPECT_FALSE(store.HasKey("Money"));
  EXPECT_FALSE(store.HasKey("ShopKnife"));
}

TEST_F(PrefStoreTest, ValuesSurviveARestartAndOnlyExplicitSavesWrite) {
  constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
  constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
  const std::string dir = NewFolder();
  {
    PreferenceStore store(dir);
    EXPECT_EQ(store.Load(), Source::Defaults);
    store.SetInt("Min", kMin);
    store.SetInt("Max", kMax);
    store.SetInt("", 3);
    store.SetString("ShopKnife", "Default");
    store.SetString("Empty", "");
    store.SetString("Quote \"and\"\nnewline", "Ünïcödé ✓ \"\\\t");
    store.SetString("Long", std::string(100000, 'x'));
    store.SetString("BadUtf8",
                    "a\xff"
                    "b");
    ASSERT_TRUE(store.Save());
    store.SetInt("Unsaved", 1);  // the destructor must not write this
  }
  EXPECT_EQ(Read(In(dir, PreferenceStore::kMainName)).rfind(R"({"format":1,"values":{)", 0), 0u);
  EXPECT_FALSE(HasTempFile(dir));

  LogCapture capture;
  PreferenceStore store(dir);
  EXPECT_EQ(store.Load(), Source::Main);
  EXPECT_EQ(store.GetInt("Min", 0), kMin);
  EXPECT_EQ(store.GetInt("Max", 0), kMax);
  EXPECT_EQ(store.GetInt("", 0), 3);
  EXPECT_EQ(store.GetString("ShopKnife"), "Default");
  EXPECT_TRUE(store.HasKey("Empty"));
  EXPECT_EQ(store.GetString("Empty", "absent"), "");
  EXPECT_EQ(store.GetString("Quote \"and\"\nnewline"), "Ünïcödé ✓ \"\\\t");
  EXPECT_EQ(store.GetString("Long"), std::string(100000, 'x'));
  EXPECT_EQ(store.GetString("BadUtf8"),
            "a\xEF\xBF\xBD"
            "b");  // the bad byte becomes U+FFFD
  EXPECT_FALSE(store.HasKey("Unsaved"));
  EXPECT_TRUE(capture.Lines().empty());
}

TEST_F(PrefStoreTest, EachSaveKeepsThePreviousOneAsBackup) {
  const std::string dir = FolderWithSaves(1, 2);
  EXPECT_EQ(Restart(dir), 2);
  EXPECT_EQ(BackupState(dir), 1);
  {
    PreferenceStore store(dir);
    store.Load();
    Apply(store, 3);
    ASSERT_TRUE(store.Save());
  }
  EXPECT_EQ(Restart(dir), 3);
  EXPECT_EQ(BackupState(dir), 2);
}

TEST_F(PrefStoreTest, DocumentFormRoundTripsAndARefusedDocumentChangesNothing) {
  PreferenceStore web("unused");
  std::string error;
  ASSERT_TRUE(web.Deserialize(Document(4), &error)) << error;
  EXPECT_EQ(StateOf(web), 4);
  EXPECT_EQ(web.Serialize(), Document(4));

  EXPECT_FALSE(web.Deserialize(R"({"format":1,"values":{"Level":1)", &error));
  EXPECT_NE(error.find("not JSON"), std::string::npos) << error;
  EXPECT_EQ(StateOf(web), 4);
}

// A value kept elsewhere in memory reaches every save through its hook, until the hook is removed.
TEST_F(PrefStoreTest, BeforeSaveHooksPutTheirValuesInEverySave) {
  const std::string dir = NewFolder();
  PreferenceStore store(dir);
  store.Load();
  int balance = 100;
  const int id = store.AddBeforeSave([&] { store.SetInt("Money", balance); });
  int calls = 0;
  const int other = store.AddBeforeSave([&] { ++calls; });
  ASSERT_TRUE(store.Save());
  balance = 40;
  ASSERT_TRUE(store.Save());
  EXPECT_EQ(calls, 2);
  {
    PreferenceStore restarted(dir);
    restarted.Load();
    EXPECT_EQ(restarted.GetInt("Money"), 40);
  }
  store.RemoveBeforeSave(id);
  balance = 7;
  ASSERT_TRUE(store.Save());
  EXPECT_EQ(calls, 3);  // the other hook stays
  store.RemoveBeforeSave(other);
  PreferenceStore restarted(dir);
  restarted.Load();
  EXPECT_EQ(restarted.GetInt("Money"), 40);

  store.AddBeforeSave([&] { store.Save(); });
  EXPECT_DEATH(store.Save(), "called from a before-save hook");
}

// The frames' saves run the every-save hooks only; a save-only hook waits for Save, and what it wrote goes
// out with that save.
TEST_F(PrefStoreTest, SaveOnlyHooksRunAtSaveAndNotAtEachFramesPump) {
  const std::string dir = NewFolder();
  PreferenceStore store(dir);
  store.Load();
  int everyCalls = 0, saveOnlyCalls = 0;
  store.AddBeforeSave([&] { ++everyCalls; });
  store.AddBeforeSave(
      [&] {
        ++saveOnlyCalls;
        store.SetInt("BestScore", 12);
      },
      PreferenceStore::HookRuns::SaveOnly);
  for (int frame = 0; frame < 3; ++frame) store.Pump();
  EXPECT_EQ(everyCalls, 3);
  EXPECT_EQ(saveOnlyCalls, 0);
  EXPECT_FALSE(store.HasKey("BestScore"));
  ASSERT_TRUE(store.Save());
  EXPECT_EQ(everyCalls, 4);
  EXPECT_EQ(saveOnlyCalls, 1);
  PreferenceStore restarted(dir);
  restarted.Load();
  EXPECT_EQ(restarted.GetInt("BestScore"), 12);
}

// Each damaged main file is set aside, named in exactly one warning, and the backup (or, without one,
// the defaults) is loaded. The next save must not put the damaged file's place over the backup.
TEST_F(PrefStoreTest, DamagedMainFileIsKeptAsideReportedOnceAndTheBackupLoads) {
  const std::string huge = R"({"format":1,"values":{}})" + std::string(PreferenceStore::kMaxFileBytes, ' ');
  const struct {
    const char* what;
    std::string content;
    const char* fault;
  } cases[] = {
      {"empty", "", "empty"},
      {"truncated", Document(9).substr(0, Document(9).size() - 3), "not JSON"},
      {"not JSON", "Money=120\n", "not JSON"},
      {"binary", std::string("\0\x01\xff\xfe", 4), "not JSON"},
      {"deeply nested", std::string(200000, '['), "not JSON"},
      {"number overflow", R"({"format":1,"values":{"Money":1e999}})", "not JSON"},
      {"array", "[1,2,3]", "not a JSON object"},
      {"no format", R"({"values":{"Level":9}})", "no \"format\""},
      {"format as text", R"({"format":"1","values":{}})", "not an integer"},
      {"newer format", R"({"format":2,"values":{"Level":9}})", "format 2, expected 1"},
      {"no values", R"({"format":1})", "no \"values\" object"},
      {"values not an object", R"({"format":1,"values":[9]})", "no \"values\" object"},
      {"over 4 MiB", huge, "larger than 4 MiB"},
  };
  for (const auto& c : cases) {
    for (const bool withBackup : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (withBackup ? ", with backup" : ", no backup"));
      const std::string dir = NewFolder();
      if (withBackup) Write(In(dir, PreferenceStore::kBackupName), Document(1));
      Write(In(dir, PreferenceStore::kMainName), c.content);
      Write(In(dir, PreferenceStore::kDamagedName), "an earlier damaged file");

      LogCapture capture;
      PreferenceStore store(dir);
      EXPECT_EQ(store.Load(), withBackup ? Source::Backup : Source::Defaults);
      EXPECT_EQ(StateOf(store), withBackup ? 1 : 0);
      const auto lines = capture.Lines();
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0].level, LogLevel::Warning);
      EXPECT_NE(lines[0].text.find(In(dir, PreferenceStore::kMainName)), std::string::npos) << lines[0].text;
      EXPECT_NE(lines[0].text.find(c.fault), std::string::npos) << lines[0].text;
      EXPECT_EQ(lines[0].text.find('\n'), std::string::npos);
      EXPECT_FALSE(fs::exists(In(dir, PreferenceStore::kMainName)));
      EXPECT_TRUE(Read(In(dir, PreferenceStore::kDamagedName)) == c.content);  // the latest one is kept

      Apply(store, 5);
      ASSERT_TRUE(store.Save());
      EXPECT_EQ(Restart(dir), 5);
      if (withBackup) {
        EXPECT_EQ(BackupState(dir), 1);
      }
    }
  }
}

TEST_F(PrefStoreTest, DamagedMainAndBackupStartFromDefaultsWithOneLine) {
  const std::string dir = NewFolder();
  Write(In(dir, PreferenceStore::kMainName), "{");
  Write(In(dir, PreferenceStore::kBackupName), "");

  LogCapture capture;
  PreferenceStore store(dir);
  EXPECT_EQ(store.Load(), Source::Defaults);
  EXPECT_EQ(StateOf(store), 0);
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(capture.Count("prefs.json is damaged"), 1);
  EXPECT_EQ(capture.Count("the backup prefs.json.bak is damaged (empty)"), 1);
  EXPECT_EQ(Read(In(dir, PreferenceStore::kDamagedName)), "{");
  EXPECT_TRUE(fs::exists(In(dir, PreferenceStore::kBackupDamagedName)));
  EXPECT_FALSE(fs::exists(In(dir, PreferenceStore::kBackupName)));
}

// The writer of state 3 died somewhere in its save, over a folder holding state 2 (backup: state 1).
TEST_F(PrefStoreTest, WriterKilledMidSaveLeavesTheLastSavedState) {
  const struct {
    const char* when;
    std::string temp;
    bool mainMovedToBackup;
    Source source;
  } cases[] = {
      {"while creating the temp file", "", false, Source::Main},
      {"while writing the temp file", Document(3).substr(0, Document(3).size() / 2), false, Source::Main},
      {"after syncing the temp file", Document(3), false, Source::Main},
      {"between the two renames", Document(3), true, Source::Backup},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.when);
    const std::string dir = FolderWithSaves(1, 2);
    if (c.mainMovedToBackup)
      fs::rename(In(dir, PreferenceStore::kMainName), In(dir, PreferenceStore::kBackupName));
    Write(In(dir, PreferenceStore::kTempName), c.temp);

    LogCapture capture;
    PreferenceStore store(dir);
    EXPECT_EQ(store.Load(), c.source);
    EXPECT_EQ(StateOf(store), 2);
    EXPECT_FALSE(HasTempFile(dir));
    EXPECT_EQ(capture.Lines().size(), c.mainMovedToBackup ? 1u : 0u);
    if (c.mainMovedToBackup) {
      EXPECT_EQ(capture.Count("prefs.json is missing; loaded the backup prefs.json.bak"), 1);
    }

    Apply(store, 4);
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(Restart(dir), 4);
    EXPECT_EQ(BackupState(dir), 2);
  }
}

TEST_F(PrefStoreTest, WrongTypedValuesAreNamedOneByOneAndTheFileKeptBeforeTheSave) {
  const std::string dir = NewFolder();
  const std::string text = R"({"format":1,"values":{
      "Money":120, "Min":-2147483648, "Max":2147483647, "ShopKnife":"Default",
      "Whole":2.0, "Exponent":1e3, "NegativeZero":-0.0, "WholeMax":2147483647.0,
      "TooBig":2147483648, "TooSmall":-2147483649, "Huge":18446744073709551615, "FloatTooBig":2147483648.0,
      "Half":1.5, "Flag":true, "Nothing":null, "List":[1], "Map":{"a":1}}})";
  Write(In(dir, PreferenceStore::kMainName), text);

  LogCapture capture;
  PreferenceStore store(dir);
  EXPECT_EQ(store.Load(), Source::Main);
  // Whole numbers in range load, whatever their notation.
  const std::pair<const char*, std::int32_t> kept[] = {
      {"Money", 120},
      {"Min", std::numeric_limits<std::int32_t>::min()},
      {"Max", std::numeric_limits<std::int32_t>::max()},
      {"Whole", 2},
      {"Exponent", 1000},
      {"NegativeZero", 0},
      {"WholeMax", std::numeric_limits<std::int32_t>::max()}};
  for (const auto& [key, value] : kept) EXPECT_EQ(store.GetInt(key, -7), value) << key;
  EXPECT_EQ(store.GetString("ShopKnife"), "Default");
  // The rest is left out, each key named in a line of its own (the first eight, then a count).
  // In the file's key order; the ninth is only counted.
  const char* dropped[] = {"Flag", "FloatTooBig", "Half",   "Huge",    "List",
                           "Map",  "Nothing",     "TooBig", "TooSmall"};
  for (const char* key : dropped) EXPECT_FALSE(store.HasKey(key)) << key;
  const auto lines = capture.Lines();
  ASSERT_EQ(lines.size(), 9u);
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(lines[i].level, LogLevel::Warning);
    EXPECT_NE(lines[i].text.find(std::string("\"") + dropped[i] + "\" holds"), std::string::npos)
        << lines[i].text;
    EXPECT_NE(lines[i].text.find("kept as prefs.json.damaged"), std::string::npos) << lines[i].text;
  }
  EXPECT_NE(lines[8].text.find("1 more wrong-typed values left out"), std::string::npos) << lines[8].text;
  EXPECT_NE(lines[3].text.find("\"Huge\" holds a number beyond the 32-bit range"), std::string::npos)
      << lines[3].text;
  EXPECT_NE(lines[4].text.find("\"List\" holds a list"), std::string::npos) << lines[4].text;
  // A copy byte for byte, before any save; the main file is the loaded one until a save replaces it.
  EXPECT_EQ(Read(In(dir, PreferenceStore::kDamagedName)), text);
  ASSERT_TRUE(store.Save());
  EXPECT_EQ(Read(In(dir, PreferenceStore::kDamagedName)), text);
}

TEST_F(PrefStoreTest, AStringReadAsANumberWarnsOnceAndKeepsTheFileBeforeTheNextSave) {
  const std::string dir = NewFolder();
  const std::string text = R"({"format":1,"values":{"Level":40.0,"Money":"9000","ShopKnife":7}})";
  Write(In(dir, PreferenceStore::kMainName), text);
  PreferenceStore store(dir);
  LogCapture capture;
  EXPECT_EQ(store.Load(), Source::Main);
  EXPECT_EQ(store.GetInt("Level", 1), 40);
  EXPECT_TRUE(capture.Lines().empty()) << "the file itself is good";
  EXPECT_FALSE(fs::exists(In(dir, PreferenceStore::kDamagedName)));

  EXPECT_EQ(store.GetInt("Money", 0), 0);
  EXPECT_EQ(store.GetInt("Money", 0), 0);
  EXPECT_EQ(store.GetString("ShopKnife", "Default"), "Default");
  EXPECT_EQ(capture.Count("\"Money\" holds a string where a whole number is read"), 1);
  EXPECT_EQ(capture.Count("\"ShopKnife\" holds a whole number where a string is read"), 1);
  EXPECT_EQ(capture.Lines().size(), 2u);

  store.SetInt("Money", 0);  // the game writes its default back...
  ASSERT_TRUE(store.Save());
  // ...but the player's "9000" is still there to be found.
  EXPECT_EQ(Read(In(dir, PreferenceStore::kDamagedName)), text);
  PreferenceStore again(dir);
  again.Load();
  EXPECT_EQ(again.GetInt("Money", -1), 0);
}

// A link planted under a name the store reads or writes is never followed: the file it points at is not
// read, written or replaced, and the store writes plain files of its own.
TEST_F(PrefStoreTest, LinksInTheFolderAreNeverFollowed) {
  for (const char* name : {"prefs.json", "prefs.json.bak"}) {
    SCOPED_TRACE(name);
    const std::string dir = NewFolder();
    const std::string outside = NewFolder() + "/outside.json";
    const std::string outsideText = Document(5);
    Write(outside, outsideText);
    fs::create_symlink(outside, In(dir, name));
    PreferenceStore store(dir);
    LogCapture capture;
    EXPECT_EQ(store.Load(), Source::Defaults) << "nothing read through the link";
    EXPECT_EQ(capture.Count("is a link, which is not followed"), 1);
    Apply(store, 3);
    ASSERT_TRUE(store.Save());
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(Read(outside), outsideText);
    EXPECT_FALSE(fs::is_symlink(In(dir, PreferenceStore::kMainName)));
    EXPECT_EQ(Restart(dir), 3);
  }
}

TEST_F(PrefStoreTest, SaveIntoAMissingFolderFailsWithOneLineAndKeepsTheValues) {
  const std::string dir = NewFolder() + "/gone";
  PreferenceStore store(dir);
  LogCapture capture;
  store.Load();
  Apply(store, 3);
  EXPECT_FALSE(store.Save());
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(
      capture.Count("could not save " + In(dir, PreferenceStore::kMainName) + " (create prefs.json.tmp: "),
      1);
  EXPECT_EQ(StateOf(store), 3);
}

// The save of state 3 meets a fault at its Nth file operation, for every N of a clean save, starting from
// each kind of folder a save can find: an error (no space, I/O error) once or from then on (the process
// died there), writes cut short, a write that takes nothing. Whatever N: the outcome is exactly what the
// faulted calls imply (short writes are not errors; only the probe of the old main file may fail without
// failing the save), a failure is one log line and memory keeps state 3, a reported success means state 3
// is on disk, a restart reads the state from before the save or 3, and the next save, with the disk
// working again, lands and keeps a good backup.
TEST_F(PrefStoreTest, SaveFaultAtEveryStepKeepsTheLastOrPreviousState) {
  enum class Kind { Error, Short, Empty };
  const struct {
    const char* what;
    Kind kind;
    Mode mode;
    int error;
  } faults[] = {
      {"no space, once", Kind::Error, Mode::Once, ENOSPC},
      {"I/O error, once", Kind::Error, Mode::Once, EIO},
      {"no space from then on", Kind::Error, Mode::FromThenOn, ENOSPC},
      {"I/O error from then on", Kind::Error, Mode::FromThenOn, EIO},
      {"one short write", Kind::Short, Mode::Once, 0},
      {"short writes from then on", Kind::Short, Mode::FromThenOn, 0},
      {"a write that takes nothing", Kind::Empty, Mode::Once, 0},
      {"writes take nothing from then on", Kind::Empty, Mode::FromThenOn, 0},
  };
  enum class Start { MainAndBackup, Empty, BackupOnly, MainUnread };
  const struct {
    const char* what;
    Start start;
    int before;  // the state a restart reads before the save
  } setups[] = {
      {"over a main file and its backup", Start::MainAndBackup, 2},
      {"first save into an empty folder", Start::Empty, 0},
      {"over a lone backup (a save killed between its renames)", Start::BackupOnly, 2},
      {"after a load that could not read the main file", Start::MainUnread, 2},
  };
  // The folder, and a store on `ops` loaded from it the way `start` says, holding state 3.
  const auto prepare = [this](Start start, FaultyFileOps& ops) {
    const std::string dir = start == Start::Empty ? NewFolder() : FolderWithSaves(1, 2);
    if (start == Start::BackupOnly)
      fs::rename(In(dir, PreferenceStore::kMainName), In(dir, PreferenceStore::kBackupName));
    auto store = std::make_unique<PreferenceStore>(dir, ops);
    LogCapture quiet;
    if (start == Start::MainUnread) ops.FailAt(1, Mode::Once, EIO);
    store->Load();
    if (start == Start::MainUnread) {
      EXPECT_EQ(ops.Trace().at(0), "read prefs.json");
    }
    ops.Reset();
    Apply(*store, 3);
    return std::make_pair(dir, std::move(store));
  };
  const auto isRead = [](const std::string& call) { return call.rfind("read ", 0) == 0; };
  const auto isWrite = [](const std::string& call) { return call.rfind("write ", 0) == 0; };

  int cases = 0;
  for (const auto& setup : setups) {
    std::vector<std::string> clean;  // the calls of a clean save from this start
    {
      FaultyFileOps counter;
      auto [dir, store] = prepare(setup.start, counter);
      ASSERT_TRUE(store->Save());
      clean = counter.Trace();
      EXPECT_EQ(Restart(dir), 3);
    }
    ASSERT_FALSE(clean.empty());
    const int steps = static_cast<int>(clean.size());
    for (const auto& fault : faults) {
      for (int n = 1; n <= steps; ++n) {
        SCOPED_TRACE(std::string(setup.what) + ", " + fault.what + ", at step " + std::to_string(n) + " (" +
                     clean[n - 1] + ")");
        ++cases;
        FaultyFileOps ops;
        auto [dir, store] = prepare(setup.start, ops);
        // Does the fault reach a call the save cannot do without?
        bool mustFail = false;
        for (int s = n; s <= (fault.mode == Mode::Once ? n : steps); ++s) {
          const std::string& call = clean[s - 1];
          mustFail |=
              (fault.kind == Kind::Error && !isRead(call)) || (fault.kind == Kind::Empty && isWrite(call));
        }
        if (fault.kind == Kind::Error) {
          ops.FailAt(n, fault.mode, fault.error);
        } else {
          ops.ShortWritesAt(n, fault.mode, fault.kind == Kind::Short ? 7 : 0);
        }
        bool saved = false;
        std::size_t lines = 0;
        {
          LogCapture capture;
          saved = store->Save();
          lines = capture.Lines().size();
        }
        EXPECT_EQ(saved, !mustFail);
        EXPECT_EQ(lines, saved ? 0u : 1u);
        EXPECT_EQ(StateOf(*store), 3);
        const int restarted = Restart(dir);
        if (saved) {
          EXPECT_EQ(restarted, 3);  // a save reported as done must have landed
        } else {
          EXPECT_TRUE(restarted == setup.before || restarted == 3) << restarted;
        }
        EXPECT_FALSE(HasTempFile(dir));

        if (fault.mode == Mode::Once) {
          ops.Reset();
          ASSERT_TRUE(store->Save());  // the same store, its disk working again
        } else {
          PreferenceStore next(dir);  // the process that starts after the crash
          LogCapture quiet;
          next.Load();
          Apply(next, 3);
          ASSERT_TRUE(next.Save());
        }
        EXPECT_EQ(Restart(dir), 3);
        const int backup = BackupState(dir);
        EXPECT_TRUE(backup == setup.before || backup == 3) << backup;
      }
    }
  }
  std::cout << "[          ] " << cases << " faulted saves\n";
}

// The load over a good or a damaged main file (backup: state 1, a leftover temp file) fails at its Nth
// file operation. A failed read is not damage: no good file is changed or set aside. And the save that
// follows, with the disk working again, never puts a damaged file in the backup's place nor drops the
// newest good one.
TEST_F(PrefStoreTest, LoadFailingAtEveryStepLosesNoGoodFile) {
  const struct {
    const char* main;
    int mainState;  // what a working load then gives
  } setups[] = {{"good", 2}, {"damaged", 1}};
  for (const auto& setup : setups) {
    const auto prepare = [&] {
      const std::string dir = FolderWithSaves(1, 2);
      if (setup.mainState != 2) Write(In(dir, PreferenceStore::kMainName), "{\"format\":1,");
      Write(In(dir, PreferenceStore::kTempName), "torn");
      return dir;
    };
    int steps = 0;
    {
      FaultyFileOps counter;
      PreferenceStore store(prepare(), counter);
      LogCapture quiet;
      store.Load();
      steps = counter.Calls();
    }
    ASSERT_GT(steps, 0);
    for (const Mode mode : {Mode::Once, Mode::FromThenOn}) {
      for (int n = 1; n <= steps; ++n) {
        SCOPED_TRACE(std::string(setup.main) + (mode == Mode::Once ? ", once" : ", from then on") +
                     ", step " + std::to_string(n));
        const std::string dir = prepare();
        const std::string mainPath = In(dir, PreferenceStore::kMainName);
        const std::string mainBefore = Read(mainPath);
        const std::string backupBefore = Read(In(dir, PreferenceStore::kBackupName));
        FaultyFileOps ops;
        ops.FailAt(n, mode, EIO);
        PreferenceStore store(dir, ops);
        LogCapture capture;
        store.Load();
        const int loaded = StateOf(store);
        EXPECT_TRUE(loaded == setup.mainState || loaded == 1 || loaded == 0) << loaded;
        EXPECT_LE(capture.Lines().size(), 1u);
        EXPECT_EQ(Read(In(dir, PreferenceStore::kBackupName)), backupBefore);
        if (fs::exists(mainPath)) {
          EXPECT_EQ(Read(mainPath), mainBefore);
        } else {
          EXPECT_NE(setup.mainState, 2);  // only a damaged file may go aside
          EXPECT_EQ(Read(In(dir, PreferenceStore::kDamagedName)), mainBefore);
        }

        ops.Reset();
        ASSERT_TRUE(store.Save());
        EXPECT_EQ(Restart(dir), loaded);
        EXPECT_EQ(BackupState(dir), setup.mainState);
      }
    }
  }
}

}  // namespace
}  // namespace engine
