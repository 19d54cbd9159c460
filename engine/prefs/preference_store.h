// The player's preferences: 32-bit integers and strings by key, kept in one JSON file in the data
// folder and saved so that a crash or power loss at any moment leaves the last saved state or the one
// before it, never a torn or empty file.
#pragma once

#include "engine/prefs/file_ops.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

// Files in the data folder:
//   prefs.json          the last saved state: {"format":1,"values":{"Money":120,"ShopKnife":"Default"}}
//   prefs.json.bak      the state saved before it
//   prefs.json.tmp-P-N  a save in progress (process P, its Nth temp file); never read, removed by Load
//   prefs.json.damaged  the latest main file that failed to load, or that held wrong-typed values, kept
//   prefs.json.bak.damaged  the same for the backup
//
// Save: write a temp file of a unique name (created new: never a file or link already there), fsync it,
// rename prefs.json to prefs.json.bak, rename the temp file to prefs.json, fsync the folder. The temp
// file is complete on disk before any name changes, and each rename is atomic, so at every instant
// prefs.json or (between the two renames) prefs.json.bak is a complete good file. Only a main file known
// to be good becomes the backup: a damaged or missing one never replaces a good backup. A link planted
// as prefs.json is never read through and the save replaces the link itself, never its target.
//
// Load: prefs.json, else prefs.json.bak, else empty. A damaged file (empty, not JSON, wrong shape, a
// format other than 1, over 4 MiB) is renamed to its ".damaged" name (replacing an older kept copy)
// and the whole recovery is reported in one warning line. A number written with a fraction part that is
// whole and fits (40.0) reads as the integer. Any other value of the wrong type inside a good file (a
// fraction, a number out of 32-bit range, a bool, null, an array, an object) is left out with one warning
// line per key, and a copy of the file is kept under its ".damaged" name before any save replaces it; so
// is the file when a key holding a string is read as an integer or the other way round.
//
// Saves as the game goes: Pump, once per frame, snapshots the values into a buffer kept from frame to
// frame (no allocation) when they changed, at most every `SaveCadence` gap; a writer thread
// (StartBackgroundSaves) writes the latest snapshot with the same steps as Save, so no frame waits on the
// disk and many changes make one save. Without the thread (the browser) Pump writes at once. Save is
// still "now": it writes on the caller's thread and makes any older snapshot moot.
//
// The destructor does not save (it finishes a background write already asked for). Values and Pump are
// main thread only; the files are touched by one thread at a time.
class PreferenceStore {
 public:
  static constexpr std::string_view kMainName = "prefs.json";
  static constexpr std::string_view kTempName = "prefs.json.tmp";  // the prefix of every temp file
  static constexpr std::string_view kBackupName = "prefs.json.bak";
  static constexpr std::string_view kDamagedName = "prefs.json.damaged";
  static constexpr std::string_view kBackupDamagedName = "prefs.json.bak.damaged";
  static constexpr int kFormat = 1;
  static constexpr std::size_t kMaxFileBytes = 4u * 1024u * 1024u;  // larger files count as damaged

  enum class Source { Main, Backup, Defaults };  // where Load found the values

  // `folder` is the player's data folder (it must exist). `ops` must outlive the store.
  explicit PreferenceStore(std::string folder, FileOps& ops = FileOps::DataFolder());
  ~PreferenceStore();  // does not save; see above
  PreferenceStore(const PreferenceStore&) = delete;
  PreferenceStore& operator=(const PreferenceStore&) = delete;

  bool HasKey(std::string_view key) const;
  // The integer under `key`; `def` when the key is absent or holds a string.
  std::int32_t GetInt(std::string_view key, std::int32_t def = 0) const;
  // The string under `key`; `def` when the key is absent or holds an integer.
  std::string GetString(std::string_view key, std::string_view def = {}) const;
  // A key holds one value: setting an integer replaces a string under the same key and vice versa.
  void SetInt(std::string_view key, std::int32_t value);
  void SetString(std::string_view key, std::string_view value);
  // Developer reset: forgets every value in memory; the files change at the next Save.
  void DeleteAll();

  // Writes the values to disk as described above. On failure: false, one log line naming the file
  // and the step, the values stay in memory and the files hold the last or the previous saved state.
  // The before-save hooks run first.
  bool Save();
  // `hook` runs at the start of every Save, whoever asks for it, to write into the store a value that
  // lives elsewhere in memory (a scene's coin balance): a save then never holds one change without the
  // other (an item bought without its price). A hook must not call Save. The id removes it.
  // EverySave hooks also run at each Pump, so the saves as the game goes hold their value too; a SaveOnly
  // hook runs only at Save (going to the background, an exit), for a value that should reach the disk then
  // but not be written as it changes every frame (a run's score offered as the best).
  enum class HookRuns { EverySave, SaveOnly };
  int AddBeforeSave(std::function<void()> hook, HookRuns runs = HookRuns::EverySave);
  void RemoveBeforeSave(int id);
  // Replaces the values in memory with the stored ones (see above); call once before the first Save and
  // before StartBackgroundSaves.
  Source Load();

  // How soon a change reaches the disk: a snapshot at the end of the frame of the change, then at most one
  // every `gapFrames` frames or `gapWall` of wall time, whichever comes first. At 60 frames a second a
  // change is on disk within about 100 ms plus the write.
  struct SaveCadence {
    int gapFrames = 6;
    std::chrono::milliseconds gapWall{100};
    // Headless frames outrun the disk: a snapshot still not written this many frames later is waited for,
    // so a change is on disk within gapFrames + waitAfterFrames frames. < 0: never wait (the window).
    int waitAfterFrames = -1;
    int retryFrames = 300;  // after a failed background write, the next try
  };
  void StartBackgroundSaves(SaveCadence cadence);
  // Once per frame, on the main thread: runs the before-save hooks and snapshots the values when they
  // changed (see above). Allocates nothing once the buffers have grown to the document's size.
  void Pump(std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());
  // Waits until every snapshot taken has been written or has failed. True when the last write succeeded.
  bool Flush();
  // Test diagnostics: called on the main thread with the document whenever Pump finds the values changed
  // (computed on its own, whatever the cadence decides) and with every document Save writes.
  void OnDocument(std::function<void(const std::string&)> observer) { observer_ = std::move(observer); }

  // The document form, shared with storage that is not a file (the web keeps it in localStorage).
  // Strings and keys that are not valid UTF-8 are stored with U+FFFD in place of the bad bytes.
  std::string Serialize() const;
  // The same document into `out`, reusing its capacity (no allocation when it is large enough).
  void SerializeInto(std::string& out) const;
  // Replaces the values from a document. A damaged document: false, `error` says why, values unchanged.
  // Wrong-typed values are skipped and their keys appended to `skipped`, and what each holds ("a list") to
  // `skippedKinds`, for a log line.
  bool Deserialize(std::string_view text, std::string* error, std::vector<std::string>* skipped = nullptr,
                   std::vector<std::string>* skippedKinds = nullptr);

 private:
  using Value = std::variant<std::int32_t, std::string>;
  // What Save knows about the current prefs.json: only a good one may become the backup.
  enum class MainFile { Unknown, Good, NotGood };
  struct FileLoad;

  FileLoad LoadFile(const std::string& path, std::string_view damagedName);
  MainFile CheckMain();
  bool SaveFailed(std::string_view step, int error, bool log);
  std::string PathOf(std::string_view name) const;
  void RunHooks(bool explicitSave);
  void Changed() { ++generation_; }
  // The steps of a save, with the file lock held. `log`: report a failure (background writes report only
  // the first of a run of failures).
  bool WriteDocument(std::string_view text, bool log);
  // Writes `text` under `name` in the folder, through a new temp file and a rename.
  int WriteAside(std::string_view name, std::string_view text);
  void KeepAsideLoadedFile();
  void RemoveStaleTemps();
  void WarnWrongType(std::string_view key, const char* holds, const char* read) const;
  void WriterLoop();
  void TakeSnapshot(std::chrono::steady_clock::time_point now);

  std::string folder_;
  FileOps* ops_;  // not owned
  std::map<std::string, Value, std::less<>> values_;
  struct Hook {
    int id;
    HookRuns runs;
    std::function<void()> run;
  };
  std::vector<Hook> beforeSave_;
  int nextHookId_ = 1;
  bool inHooks_ = false;
  std::function<void(const std::string&)> observer_;
  std::string observed_;  // the last document given to the observer

  // Wrong-typed values: the loaded file's bytes and where a copy goes, the keys already warned about.
  std::string loadedText_;
  std::string_view loadedDamagedName_;
  mutable std::atomic<bool> keepAsideDue_{false};
  bool keptAside_ = false;  // with fileMutex_
  mutable std::set<std::string, std::less<>> warnedKeys_;

  // Main thread: the values' change count and what the last snapshot or save took.
  std::uint64_t generation_ = 0;
  std::uint64_t snapshotGeneration_ = 0;
  std::uint64_t snapshots_ = 0;
  int framesSinceSnapshot_ = 1 << 20;
  std::int64_t frames_ = 0;            // Pump calls
  std::int64_t outstandingSince_ = 0;  // the frame of the oldest snapshot not yet written
  std::chrono::steady_clock::time_point lastSnapshot_{};
  SaveCadence cadence_;

  // The hand-off to the writer, with stateMutex_.
  std::mutex stateMutex_;
  std::condition_variable wake_, written_;
  std::string pending_, writing_;  // both keep their capacity; swapped, never reallocated per save
  bool hasPending_ = false;
  bool stop_ = false;
  std::uint64_t pendingGeneration_ = 0, pendingSnapshot_ = 0;
  std::atomic<std::uint64_t> snapshotsDone_{0};
  std::thread writer_;

  // The files, with fileMutex_: one thread at a time.
  std::mutex fileMutex_;
  MainFile main_ = MainFile::Unknown;
  std::uint64_t writtenGeneration_ = 0;
  std::atomic<bool> lastWriteFailed_{false};
};

}  // namespace engine
