// The player's preferences: 32-bit integers and strings by key, kept in one JSON file in the data
// folder and saved so that a crash or power loss at any moment leaves the last saved state or the one
// before it, never a torn or empty file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/prefs/file_ops.h"

namespace engine {

// Files in the data folder:
//   prefs.json          the last saved state: {"format":1,"values":{"Money":120,"ShopKnife":"Default"}}
//   prefs.json.bak      the state saved before it
//   prefs.json.tmp      a save in progress; never read, removed by Load
//   prefs.json.damaged  the latest main file that failed to load, kept for inspection
//   prefs.json.bak.damaged  the same for the backup
//
// Save: write prefs.json.tmp, fsync it, rename prefs.json to prefs.json.bak, rename prefs.json.tmp to
// prefs.json, fsync the folder. The temp file is complete on disk before any name changes, and each
// rename is atomic, so at every instant prefs.json or (between the two renames) prefs.json.bak is a
// complete good file. Only a main file known to be good becomes the backup: a damaged or missing one
// never replaces a good backup.
//
// Load: prefs.json, else prefs.json.bak, else empty. A damaged file (empty, not JSON, wrong shape, a
// format other than 1, over 4 MiB) is renamed to its ".damaged" name (replacing an older kept copy)
// and the whole recovery is reported in one warning line. A value of the wrong type inside a good file
// (a number that is not a 32-bit integer, a bool, null, an array, an object) is skipped alone, with one
// warning line per file naming the skipped keys: the other keys stay.
//
// Values live in memory; nothing is written until Save. The destructor does not save: the engine calls
// Save on orderly exit and when the app goes to the background, so every write to disk is explicit and
// its failure is seen. Main thread only.
class PreferenceStore {
 public:
  static constexpr std::string_view kMainName = "prefs.json";
  static constexpr std::string_view kTempName = "prefs.json.tmp";
  static constexpr std::string_view kBackupName = "prefs.json.bak";
  static constexpr std::string_view kDamagedName = "prefs.json.damaged";
  static constexpr std::string_view kBackupDamagedName = "prefs.json.bak.damaged";
  static constexpr int kFormat = 1;
  static constexpr std::size_t kMaxFileBytes = 4u * 1024u * 1024u;  // larger files count as damaged

  enum class Source { Main, Backup, Defaults };  // where Load found the values

  // `folder` is the player's data folder (it must exist). `ops` must outlive the store.
  explicit PreferenceStore(std::string folder, FileOps& ops = FileOps::Posix());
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
  int AddBeforeSave(std::function<void()> hook);
  void RemoveBeforeSave(int id);
  // Replaces the values in memory with the stored ones (see above); call once before the first Save.
  Source Load();

  // The document form, shared with storage that is not a file (the web keeps it in localStorage).
  // Strings that are not valid UTF-8 are stored with U+FFFD in place of the bad bytes.
  std::string Serialize() const;
  // Replaces the values from a document. A damaged document: false, `error` says why, values unchanged.
  // Wrong-typed values are skipped and their keys appended to `skipped`.
  bool Deserialize(std::string_view text, std::string* error, std::vector<std::string>* skipped = nullptr);

 private:
  using Value = std::variant<std::int32_t, std::string>;
  // What Save knows about the current prefs.json: only a good one may become the backup.
  enum class MainFile { Unknown, Good, NotGood };
  struct FileLoad;

  FileLoad LoadFile(const std::string& path, std::string_view damagedName);
  MainFile CheckMain();
  bool SaveFailed(std::string_view step, int error);
  std::string PathOf(std::string_view name) const;

  std::string folder_;
  FileOps* ops_;  // not owned
  std::map<std::string, Value, std::less<>> values_;
  MainFile main_ = MainFile::Unknown;
  std::vector<std::pair<int, std::function<void()>>> beforeSave_;
  int nextHookId_ = 1;
  bool inHooks_ = false;
};

}  // namespace engine
