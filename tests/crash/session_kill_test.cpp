// Kills the real game (SIGKILL) at random moments of its sessions, hundreds of times over one data folder,
// and checks after every kill that the stored progress opens, is a state the game saved, never goes back,
// and holds everything the game held 300 ms (wall) before the kill. The game runs with a save journal
// (JournalingFileOps): every document a save was about to put in place, synced before its rename, so the
// checker knows exactly which states were saved and in what order; and with a change journal: every state
// of the stored values it held, with the time it held it from.
//
// TWINCHOP_CRASH_KILLS (default 80) sets the number of sessions killed, TWINCHOP_CRASH_SEED (default 1) the
// seed of the kill moments; a failure prints both, the kill's number, and keeps the data folder.
#include "engine/core/log.h"
#include "engine/prefs/preference_store.h"
#include "engine/prefs/save_journal.h"

#include "tests/crash/folder_watch.h"
#include "tests/support/temp_dir.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <stdlib.h>
#include <string>
#include <thread>
#include <vector>

namespace crash {
namespace {

namespace fs = std::filesystem;
using engine::PreferenceStore;

std::uint64_t EnvNumber(const char* name, std::uint64_t def) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return def;
  return std::strtoull(text, nullptr, 10);
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The journal's documents in order, read as it grows. An entry cut short by a kill is not a document (its
// rename never ran); the next entry starts on a line of its own after it.
class Journal {
 public:
  explicit Journal(std::string path) : path_(std::move(path)) {}
  const std::vector<std::string>& Read() {
    std::ifstream in(path_, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset_));
    const std::string added(std::istreambuf_iterator<char>(in), {});
    const std::size_t end = added.rfind('\n');
    if (end == std::string::npos) return docs_;
    offset_ += end + 1;
    std::istringstream lines(added.substr(0, end));
    PreferenceStore probe("unused");
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty() && probe.Deserialize(line, nullptr)) docs_.push_back(line);
    }
    return docs_;
  }

 private:
  std::string path_;
  std::size_t offset_ = 0;
  std::vector<std::string> docs_;
};

// The change journal's states in order: "<steady ns> <document>" lines (TWINCHOP_CHANGE_JOURNAL). A line
// cut short by a kill is left for the next read; the next session's lines follow it.
class ChangeJournal {
 public:
  static constexpr const char* kEnvironmentVariable = "TWINCHOP_CHANGE_JOURNAL";
  struct Entry {
    Clock::time_point since;
    std::string doc;
  };
  explicit ChangeJournal(std::string path) : path_(std::move(path)) {}
  const std::vector<Entry>& Read() {
    std::ifstream in(path_, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset_));
    const std::string added(std::istreambuf_iterator<char>(in), {});
    std::size_t at = 0;
    for (std::size_t end; (end = added.find('\n', at)) != std::string::npos; at = end + 1) {
      const std::string line = added.substr(at, end - at);
      const std::size_t space = line.find(' ');
      if (space == std::string::npos) continue;  // the rest of a line a kill cut short
      Entry e;
      e.since = Clock::time_point(std::chrono::nanoseconds(std::strtoll(line.c_str(), nullptr, 10)));
      e.doc = line.substr(space + 1);
      entries_.push_back(std::move(e));
    }
    offset_ += at;
    return entries_;
  }

 private:
  std::string path_;
  std::size_t offset_ = 0;
  std::vector<Entry> entries_;
};

// What the next launch finds: the store loaded from a copy of the data folder (the folder itself stays as
// the kill left it, for the game to recover from).
struct Opened {
  PreferenceStore::Source source = PreferenceStore::Source::Defaults;
  std::string doc;  // the loaded values in document form
  std::vector<std::string> warnings;
  bool setAside = false;  // a file was found damaged and kept aside
  int level = 1;
  int bestScore = 0;
  std::set<std::string> unlocks;
};

Opened OpenCopy(const std::string& dir, const std::string& copy) {
  std::error_code ignored;
  fs::remove_all(copy, ignored);
  fs::create_directories(copy);
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().filename().string().rfind("prefs.json", 0) == 0)
      fs::copy(entry.path(), copy + "/" + entry.path().filename().string());
  }
  Opened o;
  engine::LogCapture capture;
  PreferenceStore store(copy);
  o.source = store.Load();
  for (const auto& line : capture.Lines()) o.warnings.push_back(line.text);
  o.setAside = fs::exists(copy + "/" + std::string(PreferenceStore::kDamagedName)) ||
               fs::exists(copy + "/" + std::string(PreferenceStore::kBackupDamagedName));
  o.doc = store.Serialize();
  o.level = store.GetInt("Level", 1);
  o.bestScore = store.GetInt("BestScore", 0);
  const nlohmann::json values = nlohmann::json::parse(o.doc)["values"];
  for (const auto& [key, value] : values.items()) {
    if (key.size() > 10 && key.compare(key.size() - 10, 10, "IsUnlocked") == 0) o.unlocks.insert(key);
  }
  return o;
}

// A session that changes much at once: on the menu it adds coins, buys in both shops and flips a setting;
// then the bot plays its levels while the developer panel opens the rate popup (which saves at once) twice.
// Headless play runs several hundred times faster than the clock, so the popups come well over 300 ms
// (wall) after the menu's changes: a game that waited for them (or for its exit) to save would be caught.
std::string SessionScript() {
  std::string text =
      "2.05 tap dev_add_coins\n2.1 tap shop_knife_open\n2.15 tap unlock\n2.2 tap shop_knife_close\n"
      "2.25 tap shop_fruit_open\n2.3 tap unlock\n2.35 tap shop_fruit_close\n"
      "2.4 tap settings_open\n2.45 tap settings_music\n2.5 tap settings_close\n";
  text += "45 tap dev_rate\n100 tap dev_rate\n";
  return text;
}

std::vector<std::string> SessionArgs(const std::string& dir, const std::string& script, std::uint64_t seed) {
  // Long enough in wall time (several levels) that most kills come well over 300 ms after the session's
  // first changes: a quicker session would leave the question nothing to ask.
  return {TWINCHOP_BINARY, "--headless", "--bot", "--dev",  "--levels",           "12",       "--max-seconds",
          "600",           "--data-dir", dir,     "--seed", std::to_string(seed), "--script", script};
}

// The temp files in the folder (every save's has a name of its own).
std::set<std::string> TempFilesOf(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(PreferenceStore::kTempName, 0) == 0) names.insert(name);
  }
  return names;
}

// When a session is killed, chosen by the seed.
struct KillMoment {
  enum class Kind { None, After, IntoSave } kind = Kind::None;
  std::chrono::microseconds delay{0};  // After: from the start; IntoSave: from the temp file's creation
  int save = 0;                        // IntoSave: which save of the session, from 1
  std::string text;
};

KillMoment ChooseMoment(std::mt19937_64& random, double sessionSeconds, int savesPerSession) {
  KillMoment m;
  const auto within = [&](double seconds) {
    return std::chrono::microseconds(
        static_cast<std::int64_t>(static_cast<double>(random() % 1000000) * seconds));
  };
  // 1 in 11 plays on to the end (so the progress moves on), 2 boot, 4 anywhere, 4 into a save.
  const int pick = static_cast<int>(random() % 11);
  if (pick == 0) {
    m.text = "not killed";
  } else if (pick < 3) {
    m.kind = KillMoment::Kind::After;
    m.delay = within(sessionSeconds * 0.15);
    m.text = "during boot, after " + std::to_string(m.delay.count()) + " us";
  } else if (pick < 7) {
    m.kind = KillMoment::Kind::After;
    m.delay = within(sessionSeconds * 1.05);
    m.text = "after " + std::to_string(m.delay.count()) + " us";
  } else {
    m.kind = KillMoment::Kind::IntoSave;
    m.save = 1 + static_cast<int>(random() % static_cast<std::uint64_t>(std::max(savesPerSession, 1)));
    m.delay = std::chrono::microseconds(random() % 1500);  // a save takes about 1.5 ms here
    m.text = std::to_string(m.delay.count()) + " us into save " + std::to_string(m.save);
  }
  return m;
}

TEST(SessionKill, StoredProgressSurvivesKillsAtAnyMoment) {
  const std::uint64_t kills = EnvNumber("TWINCHOP_CRASH_KILLS", 80);
  const std::uint64_t seed = EnvNumber("TWINCHOP_CRASH_SEED", 1);
  constexpr auto kSessionLimit = std::chrono::seconds(120);  // a session that runs longer hangs
  const auto began = Clock::now();
  TempDir scratch(TempDir::Keep::AfterFailure);
  ASSERT_FALSE(scratch.path.empty());
  const std::string dir = scratch.Folder("data");
  const std::string copy = scratch.path + "/opened";
  const std::string script = scratch.path + "/session.script";
  const std::string output = scratch.path + "/output.txt";
  const std::string journalPath = scratch.path + "/journal";
  const std::string changesPath = scratch.path + "/changes";
  std::ofstream(script) << SessionScript();
  const std::vector<std::pair<std::string, std::string>> env = {
      {engine::JournalingFileOps::kEnvironmentVariable, journalPath},
      {ChangeJournal::kEnvironmentVariable, changesPath}};
  Journal journal(journalPath);
  ChangeJournal changes(changesPath);
  // What a kill may lose: only what changed in the last 300 ms before it.
  constexpr auto kMayLose = std::chrono::milliseconds(300);
  std::mt19937_64 random(seed);

  // One whole session first: how long one lasts here and how many saves it makes.
  double sessionSeconds = 0;
  int savesPerSession = 0;
  {
    ChildProcess child;
    std::string error;
    ASSERT_TRUE(child.Start(SessionArgs(dir, script, random()), env, output, &error)) << error;
    ASSERT_EQ(child.Wait(), 0) << ReadText(output);
    sessionSeconds = std::chrono::duration<double>(Clock::now() - child.started()).count();
    savesPerSession = static_cast<int>(journal.Read().size());
    ASSERT_GE(savesPerSession, 3) << "the session should save several times";
  }
  Opened previous = OpenCopy(dir, copy);
  ASSERT_EQ(previous.source, PreferenceStore::Source::Main);
  ASSERT_EQ(previous.doc, journal.Read().back());
  const int firstLevel = previous.level;

  int killed = 0, endedAlone = 0, inTemp = 0, betweenRenames = 0, notLanded = 0, fromBackup = 0;
  int freshKept = 0;  // kills after which the store held a state the session had reached itself
  for (int session = 1; static_cast<std::uint64_t>(killed) < kills; ++session) {
    const std::uint64_t runSeed = random();
    const KillMoment moment = ChooseMoment(random, sessionSeconds, savesPerSession);
    SCOPED_TRACE("TWINCHOP_CRASH_SEED=" + std::to_string(seed) + ", session " + std::to_string(session) +
                 " after " + std::to_string(killed) + " kills (--seed " + std::to_string(runSeed) + ", " +
                 moment.text + ")");

    const std::size_t journaledBefore = journal.Read().size();
    const std::size_t changesBefore = changes.Read().size();
    const std::set<std::string> tempBefore = TempFilesOf(dir);
    FolderWatch watch(dir, std::string(PreferenceStore::kTempName));
    ASSERT_TRUE(watch.ok());
    ChildProcess child;
    std::string error;
    ASSERT_TRUE(child.Start(SessionArgs(dir, script, runSeed), env, output, &error)) << error;
    const auto limit = child.started() + kSessionLimit;
    bool due = false;  // the kill moment came while the session still ran
    switch (moment.kind) {
      case KillMoment::Kind::None:
        break;
      case KillMoment::Kind::After:
        due = SleepWhileRunning(child, child.started() + moment.delay);
        break;
      case KillMoment::Kind::IntoSave:
        due = watch.WaitForCreations(moment.save, child, limit) &&
              SleepWhileRunning(child, Clock::now() + moment.delay);
        break;
    }
    if (!due && SleepWhileRunning(child, limit)) {
      child.Kill();
      FAIL() << "the session did not end within " << kSessionLimit.count() << " s:\n" << ReadText(output);
    }
    const Clock::time_point killAt = Clock::now();  // the kill comes after this
    const bool killedNow = due && child.Kill();
    if (killedNow) {
      if (++killed % 100 == 0) std::printf("[          ] %d kills\n", killed);
    } else {
      ASSERT_EQ(child.Wait(), 0) << "a session that was not killed must end well:\n" << ReadText(output);
      ++endedAlone;
      // Later levels last longer: the kill moments follow the latest whole session.
      sessionSeconds = std::chrono::duration<double>(Clock::now() - child.started()).count();
      savesPerSession = std::max(1, static_cast<int>(journal.Read().size() - journaledBefore));
    }

    // What the kill left in the folder: a save cut short leaves its temp file, and between its renames
    // the backup without the main file.
    const std::set<std::string> tempAfter = TempFilesOf(dir);
    inTemp += std::any_of(tempAfter.begin(), tempAfter.end(),
                          [&](const std::string& n) { return !tempBefore.count(n); });
    betweenRenames += !fs::exists(dir + "/" + std::string(PreferenceStore::kMainName)) &&
                      fs::exists(dir + "/" + std::string(PreferenceStore::kBackupName));

    const std::vector<std::string>& docs = journal.Read();
    const std::size_t journaled =
        docs.size() - journaledBefore;  // saves of this session that reached a rename
    const Opened now = OpenCopy(dir, copy);

    // It opens, with no damage, from a saved file.
    ASSERT_FALSE(now.setAside) << "a stored file was damaged: "
                               << (now.warnings.empty() ? "" : now.warnings[0]);
    ASSERT_TRUE(now.source != PreferenceStore::Source::Defaults)
        << "started from defaults although states were saved: "
        << (now.warnings.empty() ? "" : now.warnings[0]);
    for (const std::string& w : now.warnings) {
      EXPECT_NE(w.find("is missing; loaded the backup"), std::string::npos) << w;
    }
    fromBackup += now.source == PreferenceStore::Source::Backup;

    // It is the last state saved or the one before it: the last document this session journaled (whose
    // rename may not have run) or the one before that; with fewer, what the session started from.
    std::vector<std::string> allowed;
    if (journaled >= 1) allowed.push_back(docs[docs.size() - 1]);
    allowed.push_back(journaled >= 2 ? docs[docs.size() - 2] : previous.doc);
    ASSERT_TRUE(std::find(allowed.begin(), allowed.end(), now.doc) != allowed.end())
        << "stored: " << now.doc << "\nlast saved: " << allowed.front()
        << "\nsaves journaled by the session: " << journaled;
    if (!killedNow) {
      ASSERT_EQ(now.doc, docs.back()) << "a session that ended on its own keeps its last save";
    }
    notLanded += journaled >= 1 && now.doc != docs.back();

    // It holds what the game held 300 ms before the kill: that state or a later one.
    if (killedNow) {
      const std::vector<ChangeJournal::Entry>& held = changes.Read();
      std::size_t heldThen = held.size();
      for (std::size_t i = 0; i < held.size(); ++i)
        if (held[i].since <= killAt - kMayLose) heldThen = i;
      if (heldThen < held.size()) {
        bool found = false;
        for (std::size_t i = heldThen; i < held.size() && !found; ++i) found = held[i].doc == now.doc;
        ASSERT_TRUE(found) << "lost what changed at least " << kMayLose.count()
                           << " ms before the kill\nheld then: " << held[heldThen].doc
                           << "\nstored: " << now.doc
                           << "\nstates held later: " << held.size() - 1 - heldThen;
        freshKept += heldThen >= changesBefore;
      }
    }

    // It never goes back.
    ASSERT_GE(now.level, previous.level) << now.doc;
    ASSERT_GE(now.bestScore, previous.bestScore) << now.doc;
    for (const std::string& key : previous.unlocks)
      ASSERT_EQ(now.unlocks.count(key), 1u) << key << " lost: " << now.doc;
    previous = now;
  }

  std::printf(
      "[          ] TWINCHOP_CRASH_SEED=%llu: %d sessions, %d killed, %d played to the end; %d saves cut "
      "short "
      "(%d of them between the renames, %d after their journal entry); %d loads from the backup; %zu saves "
      "in "
      "all, %zu states held; %d kills kept a state of their own session held 300 ms before; level %d -> %d; "
      "%.0f s\n",
      static_cast<unsigned long long>(seed), killed + endedAlone, killed, endedAlone, inTemp, betweenRenames,
      notLanded, fromBackup, journal.Read().size(), changes.Read().size(), freshKept, firstLevel,
      previous.level, std::chrono::duration<double>(Clock::now() - began).count());
}

// A save in the middle of a scene (the rate popup's, or one of those made as the game goes) must hold the
// game as it is then, as a save at exit would: a purchase is never stored without its price, which a kill
// would otherwise turn into a free item with the coins still there.
TEST(SavedSession, ASaveInTheMiddleOfASceneHoldsTheCoinsAsTheyAreThen) {
  TempDir scratch(TempDir::Keep::AfterFailure);
  ASSERT_FALSE(scratch.path.empty());
  const std::string dir = scratch.Folder("data");
  const std::string journal = scratch.path + "/journal";
  const std::string script = scratch.path + "/session.script";
  const std::string output = scratch.path + "/output.txt";
  // Coins, a purchase, then the popup's save; nothing changes after it until the exit saves again.
  std::ofstream(script) << "2.05 tap dev_add_coins\n2.1 tap shop_knife_open\n2.15 tap unlock\n"
                           "2.2 tap shop_knife_close\n2.3 tap dev_rate\n";
  ChildProcess child;
  std::string error;
  ASSERT_TRUE(child.Start(
      {TWINCHOP_BINARY, "--headless", "--dev", "--max-seconds", "3.5", "--data-dir", dir, "--script", script},
      {{engine::JournalingFileOps::kEnvironmentVariable, journal}}, output, &error))
      << error;
  ASSERT_EQ(child.Wait(), 0) << ReadText(output);

  const std::vector<std::string> docs = Journal(journal).Read();
  ASSERT_GE(docs.size(), 3u) << "the coins and the purchase as they happen, the popup's save, the exit's";
  const nlohmann::json atExit = nlohmann::json::parse(docs.back())["values"];
  ASSERT_GT(atExit.value("Money", 0), 0) << docs.back();
  const auto bought = [](const nlohmann::json& values) {
    int n = 0;
    for (const auto& [key, value] : values.items()) n += key.find("IsUnlocked") != std::string::npos;
    return n;
  };
  ASSERT_EQ(bought(atExit), 1) << "one knife bought: " << docs.back();
  bool sawCoinsBeforeThePurchase = false;
  for (const std::string& doc : docs) {
    const nlohmann::json values = nlohmann::json::parse(doc)["values"];
    if (bought(values) == 1) {
      EXPECT_EQ(values.value("Money", 0), atExit.value("Money", 0)) << "the knife without its price: " << doc;
    } else {
      sawCoinsBeforeThePurchase |= values.value("Money", 0) > atExit.value("Money", 0);
    }
  }
  EXPECT_TRUE(sawCoinsBeforeThePurchase) << "the added coins were saved as they came";
  EXPECT_EQ(docs[docs.size() - 2], docs.back()) << "the popup's save and the exit's hold the same";
}

// SIGTERM, SIGINT and SIGHUP end a headless run as closing the window does: the progress saved (the best
// score too, which waits for the end of the level), the report written, exit status 0.
TEST(SavedSession, StopSignalsSaveAndExitCleanly) {
  for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(sig);
    TempDir scratch(TempDir::Keep::AfterFailure);
    ASSERT_FALSE(scratch.path.empty());
    const std::string dir = scratch.Folder("data");
    const std::string report = scratch.path + "/report.json";
    const std::string output = scratch.path + "/output.txt";
    ChildProcess child;
    std::string error;
    ASSERT_TRUE(child.Start({TWINCHOP_BINARY, "--headless", "--bot", "--levels", "40", "--max-seconds",
                             "6000", "--seed", "3", "--data-dir", dir, "--report", report},
                            {}, output, &error))
        << error;
    // Well into the run: a level won and the next one under way.
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < deadline && !child.Ended()) {
      PreferenceStore probe("unused");  // a read only: Load would clear the running game's temp files
      if (probe.Deserialize(ReadText(dir + "/prefs.json"), nullptr) && probe.GetInt("Level", 1) >= 3) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(child.Signal(sig)) << "the run ended before the signal:\n" << ReadText(output);
    ASSERT_EQ(child.Wait(), 0) << ReadText(output);
    const nlohmann::json progress = nlohmann::json::parse(ReadText(report))["progress"];
    PreferenceStore stored(dir);
    ASSERT_EQ(stored.Load(), PreferenceStore::Source::Main);
    EXPECT_GE(stored.GetInt("Level", 1), 3);
    EXPECT_EQ(stored.GetInt("Level", 1), progress["level"].get<int>());
    EXPECT_EQ(stored.GetInt("Money", 0), progress["money"].get<int>());
    EXPECT_EQ(stored.GetInt("BestScore", 0), progress["best_score"].get<int>());
    EXPECT_GT(stored.GetInt("BestScore", 0), 0);
  }
}

// One writer per data folder: copies started while one plays refuse to start with one line and write
// nothing (no save, no temp file); the one playing keeps the store whole.
TEST(SavedSession, ASecondCopyOnTheSameFolderRefusesToStart) {
  TempDir scratch(TempDir::Keep::AfterFailure);
  ASSERT_FALSE(scratch.path.empty());
  const std::string dir = scratch.Folder("data");
  const std::string output = scratch.path + "/output.txt";
  const std::string journal = scratch.path + "/journal";
  ChildProcess first;
  std::string error;
  ASSERT_TRUE(first.Start(
      {TWINCHOP_BINARY, "--headless", "--bot", "--levels", "40", "--max-seconds", "6000", "--data-dir", dir},
      {{engine::JournalingFileOps::kEnvironmentVariable, journal}}, output, &error))
      << error;
  const auto deadline = Clock::now() + std::chrono::seconds(30);
  while (Clock::now() < deadline && !fs::exists(dir + "/prefs.json"))
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(fs::exists(dir + "/prefs.json")) << ReadText(output);

  std::vector<std::unique_ptr<ChildProcess>> others;
  for (int i = 0; i < 4; ++i) {
    others.push_back(std::make_unique<ChildProcess>());
    ASSERT_TRUE(others.back()->Start(
        {TWINCHOP_BINARY, "--headless", "--bot", "--levels", "3", "--data-dir", dir},
        {{engine::JournalingFileOps::kEnvironmentVariable, scratch.path + "/journal" + std::to_string(i)}},
        scratch.path + "/other" + std::to_string(i) + ".txt", &error))
        << error;
  }
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(others[static_cast<std::size_t>(i)]->Wait(), 2);
    const std::string said = ReadText(scratch.path + "/other" + std::to_string(i) + ".txt");
    EXPECT_EQ(said, "twinchop: the data folder '" + dir + "' is in use by another copy of the game\n");
    EXPECT_FALSE(fs::exists(scratch.path + "/journal" + std::to_string(i))) << "it saved something";
  }
  ASSERT_TRUE(first.Signal(SIGTERM));
  ASSERT_EQ(first.Wait(), 0) << ReadText(output);
  EXPECT_TRUE(TempFilesOf(dir).empty());
  engine::LogCapture capture;
  PreferenceStore stored(dir);
  EXPECT_EQ(stored.Load(), PreferenceStore::Source::Main);
  EXPECT_TRUE(capture.Lines().empty()) << capture.Lines()[0].text;
  EXPECT_EQ(stored.Serialize(), Journal(journal).Read().back());
}

}  // namespace
}  // namespace crash
