// Kills the real game (SIGKILL) at random moments of its sessions, hundreds of times over one data folder,
// and checks after every kill that the stored progress opens, is a state the game saved, and never goes
// back. The game runs with a save journal (JournalingFileOps): every document a save was about to put in
// place, synced before its rename, so the checker knows exactly which states were saved and in what order.
//
// TWINCHOP_CRASH_KILLS (default 80) sets the number of sessions killed, TWINCHOP_CRASH_SEED (default 1) the
// seed of the kill moments; a failure prints both, the kill's number, and keeps the data folder.
#include "engine/core/log.h"
#include "engine/prefs/preference_store.h"
#include "engine/prefs/save_journal.h"

#include "tests/crash/child_process.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <sstream>
#include <stdlib.h>
#include <string>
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

// A scratch folder that stays behind when the test failed, for a look at what the kill left.
class Scratch {
 public:
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "crash-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~Scratch() {
    if (path_.empty()) return;
    if (::testing::Test::HasFailure()) {
      std::printf("the folders are kept in %s\n", path_.c_str());
      return;
    }
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  const std::string& path() const { return path_; }
  std::string Folder(const std::string& name) const {
    fs::create_directories(path_ + "/" + name);
    return path_ + "/" + name;
  }

 private:
  std::string path_;
};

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

// A session that saves often: on the menu it adds coins, buys in both shops and flips a setting; then the
// bot plays one level while the developer panel opens the rate popup (which saves at once) every few seconds.
std::string SessionScript() {
  std::string text =
      "2.05 tap dev_add_coins\n2.1 tap shop_knife_open\n2.15 tap unlock\n2.2 tap shop_knife_close\n"
      "2.25 tap shop_fruit_open\n2.3 tap unlock\n2.35 tap shop_fruit_close\n"
      "2.4 tap settings_open\n2.45 tap settings_music\n2.5 tap settings_close\n";
  for (int t = 4; t < 150; t += 5) text += std::to_string(t) + " tap dev_rate\n";
  return text;
}

std::vector<std::string> SessionArgs(const std::string& dir, const std::string& script, std::uint64_t seed) {
  return {TWINCHOP_BINARY, "--headless", "--bot", "--dev",  "--levels",           "1",        "--max-seconds",
          "150",           "--data-dir", dir,     "--seed", std::to_string(seed), "--script", script};
}

struct TempFile {
  bool present = false;
  fs::file_time_type written;
};

TempFile TempFileOf(const std::string& dir) {
  TempFile t;
  std::error_code ec;
  t.written = fs::last_write_time(dir + "/" + std::string(PreferenceStore::kTempName), ec);
  t.present = !ec;
  return t;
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
  Scratch scratch;
  ASSERT_FALSE(scratch.path().empty());
  const std::string dir = scratch.Folder("data");
  const std::string copy = scratch.path() + "/opened";
  const std::string script = scratch.path() + "/session.script";
  const std::string output = scratch.path() + "/output.txt";
  const std::string journalPath = scratch.path() + "/journal";
  std::ofstream(script) << SessionScript();
  const std::vector<std::pair<std::string, std::string>> env = {
      {engine::JournalingFileOps::kEnvironmentVariable, journalPath}};
  Journal journal(journalPath);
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
  for (int session = 1; static_cast<std::uint64_t>(killed) < kills; ++session) {
    const std::uint64_t runSeed = random();
    const KillMoment moment = ChooseMoment(random, sessionSeconds, savesPerSession);
    SCOPED_TRACE("TWINCHOP_CRASH_SEED=" + std::to_string(seed) + ", session " + std::to_string(session) +
                 " after " + std::to_string(killed) + " kills (--seed " + std::to_string(runSeed) + ", " +
                 moment.text + ")");

    const std::size_t journaledBefore = journal.Read().size();
    const TempFile tempBefore = TempFileOf(dir);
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
    const TempFile tempAfter = TempFileOf(dir);
    inTemp += tempAfter.present && (!tempBefore.present || tempAfter.written != tempBefore.written);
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
      "all, level %d -> %d; %.0f s\n",
      static_cast<unsigned long long>(seed), killed + endedAlone, killed, endedAlone, inTemp, betweenRenames,
      notLanded, fromBackup, journal.Read().size(), firstLevel, previous.level,
      std::chrono::duration<double>(Clock::now() - began).count());
}

// A save in the middle of a scene (the rate popup saves at once) must hold the game as it is then, as a save
// at exit would: a purchase is never stored without its price, which a kill would otherwise turn into a
// free item with the coins still there.
TEST(SavedSession, ASaveInTheMiddleOfASceneHoldsTheCoinsAsTheyAreThen) {
  Scratch scratch;
  ASSERT_FALSE(scratch.path().empty());
  const std::string dir = scratch.Folder("data");
  const std::string journal = scratch.path() + "/journal";
  const std::string script = scratch.path() + "/session.script";
  const std::string output = scratch.path() + "/output.txt";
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
  ASSERT_EQ(docs.size(), 2u) << "the popup's save and the one at exit";
  const nlohmann::json atExit = nlohmann::json::parse(docs[1])["values"];
  ASSERT_GT(atExit.value("Money", 0), 0) << docs[1];
  int bought = 0;
  for (const auto& [key, value] : atExit.items()) bought += key.find("IsUnlocked") != std::string::npos;
  ASSERT_EQ(bought, 1) << "one knife bought: " << docs[1];
  EXPECT_EQ(docs[0], docs[1]);
}

}  // namespace
}  // namespace crash
