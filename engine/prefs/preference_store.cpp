// The preference store: values in memory, their JSON document form, and the crash-safe save and the
// recovering load over FileOps.
#include "engine/prefs/preference_store.h"

#include "engine/core/assert.h"
#include "engine/core/log.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <limits>
#include <utility>

namespace engine {

namespace {

using nlohmann::json;

constexpr std::size_t kMaxNamedKeys = 8;  // skipped keys named in one log line

std::string Dump(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

// A key as it appears in a log line: quoted and escaped, so a stored key cannot break the line.
std::string Quoted(std::string_view key) { return Dump(json(std::string(key))); }

// nlohmann's messages start with "[json.exception.parse_error.101] "; the player's log needs the rest.
std::string ParseErrorText(const json::exception& e) {
  std::string_view text = e.what();
  if (const auto end = text.find("] "); !text.empty() && text.front() == '[' && end != std::string_view::npos) {
    text.remove_prefix(end + 2);
  }
  return std::string(text);
}

bool AsInt32(const json& value, std::int32_t* out) {
  constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  if (value.is_number_unsigned()) {
    const auto v = value.get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(kMax)) return false;
    *out = static_cast<std::int32_t>(v);
    return true;
  }
  if (value.is_number_integer()) {
    const auto v = value.get<std::int64_t>();
    if (v < kMin || v > kMax) return false;
    *out = static_cast<std::int32_t>(v);
    return true;
  }
  return false;
}

}  // namespace

// --- values ---------------------------------------------------------------------------------------

PreferenceStore::PreferenceStore(std::string folder, FileOps& ops) : folder_(std::move(folder)), ops_(&ops) {}

PreferenceStore::~PreferenceStore() = default;

bool PreferenceStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

std::int32_t PreferenceStore::GetInt(std::string_view key, std::int32_t def) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return def;
  const auto* value = std::get_if<std::int32_t>(&it->second);
  return value ? *value : def;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view def) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return std::string(def);
  const auto* value = std::get_if<std::string>(&it->second);
  return value ? *value : std::string(def);
}

void PreferenceStore::SetInt(std::string_view key, std::int32_t value) {
  const auto it = values_.find(key);
  if (it != values_.end()) {
    it->second = value;
  } else {
    values_.emplace(std::string(key), value);
  }
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
  const auto it = values_.find(key);
  if (it != values_.end()) {
    it->second = std::string(value);
  } else {
    values_.emplace(std::string(key), std::string(value));
  }
}

void PreferenceStore::DeleteAll() { values_.clear(); }

// --- document form --------------------------------------------------------------------------------

std::string PreferenceStore::Serialize() const {
  json values = json::object();
  for (const auto& [key, value] : values_) {
    std::visit([&values, &k = key](const auto& v) { values[k] = v; }, value);
  }
  json doc = json::object();
  doc["format"] = kFormat;
  doc["values"] = std::move(values);
  return Dump(doc);
}

bool PreferenceStore::Deserialize(std::string_view text, std::string* error, std::vector<std::string>* skipped) {
  const auto fail = [error](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  if (text.empty()) return fail("empty");
  json doc;
  try {
    doc = json::parse(text);
  } catch (const json::exception& e) {
    return fail("not JSON: " + ParseErrorText(e));
  }
  if (!doc.is_object()) return fail("not a JSON object");
  const auto format = doc.find("format");
  if (format == doc.end()) return fail("no \"format\"");
  if (!format->is_number_integer()) return fail("\"format\" is not an integer");
  std::int32_t version = 0;
  if (!AsInt32(*format, &version) || version != kFormat) {
    return fail("format " + Dump(*format) + ", expected " + std::to_string(kFormat));
  }
  const auto stored = doc.find("values");
  if (stored == doc.end() || !stored->is_object()) return fail("no \"values\" object");

  std::map<std::string, Value, std::less<>> parsed;
  for (const auto& [key, value] : stored->items()) {
    std::int32_t number = 0;
    if (value.is_string()) {
      parsed.emplace(key, value.get<std::string>());
    } else if (AsInt32(value, &number)) {
      parsed.emplace(key, number);
    } else if (skipped) {
      skipped->push_back(key);
    }
  }
  values_ = std::move(parsed);
  return true;
}

// --- files ----------------------------------------------------------------------------------------

std::string PreferenceStore::PathOf(std::string_view name) const {
  std::string path = folder_;
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  return path;
}

bool PreferenceStore::SaveFailed(std::string_view step, int error) {
  Log::Get().Warning("Preferences: could not save " + PathOf(kMainName) + " (" + std::string(step) + ": " +
                     FileErrorText(error) + "); the values stay in memory");
  return false;
}

PreferenceStore::MainFile PreferenceStore::CheckMain() {
  std::string text;
  if (ops_->ReadFile(PathOf(kMainName), kMaxFileBytes, &text) != 0) return MainFile::NotGood;
  PreferenceStore probe(folder_, *ops_);
  return probe.Deserialize(text, nullptr) ? MainFile::Good : MainFile::NotGood;
}

int PreferenceStore::AddBeforeSave(std::function<void()> hook) {
  beforeSave_.emplace_back(nextHookId_, std::move(hook));
  return nextHookId_++;
}

void PreferenceStore::RemoveBeforeSave(int id) {
  std::erase_if(beforeSave_, [id](const auto& entry) { return entry.first == id; });
}

bool PreferenceStore::Save() {
  ENGINE_ASSERT(!inHooks_, "PreferenceStore::Save called from a before-save hook; a hook only sets values");
  inHooks_ = true;
  for (std::size_t i = 0; i < beforeSave_.size(); ++i) beforeSave_[i].second();
  inHooks_ = false;
  const std::string text = Serialize();
  const std::string mainPath = PathOf(kMainName);
  const std::string tempPath = PathOf(kTempName);

  // 1. The new state is complete on disk under the temp name before any name changes.
  int fd = -1;
  if (const int err = ops_->OpenForWrite(tempPath, &fd)) return SaveFailed("create " + std::string(kTempName), err);
  std::string step = "write " + std::string(kTempName);
  int err = ops_->WriteAll(fd, text);
  if (err == 0) {
    step = "sync " + std::string(kTempName);
    err = ops_->Fsync(fd);
  }
  const int closeErr = ops_->Close(fd);
  if (err == 0 && closeErr != 0) {
    step = "close " + std::string(kTempName);
    err = closeErr;
  }
  if (err != 0) {
    ops_->Remove(tempPath);
    return SaveFailed(step, err);
  }

  // 2. The current good file becomes the backup. A rename, not a copy: the backup is never partial.
  if (main_ == MainFile::Unknown) main_ = CheckMain();
  if (main_ == MainFile::Good) {
    err = ops_->Rename(mainPath, PathOf(kBackupName));
    if (err != 0 && err != ENOENT) {
      ops_->Remove(tempPath);
      return SaveFailed("rename " + std::string(kMainName) + " to " + std::string(kBackupName), err);
    }
  }

  // 3. The new state takes the main name. Between 2 and 3 only the backup exists, and Load takes it.
  err = ops_->Rename(tempPath, mainPath);
  if (err != 0) {
    ops_->Remove(tempPath);
    main_ = MainFile::Unknown;  // possibly moved to the backup in step 2: the next save looks again
    return SaveFailed("rename " + std::string(kTempName) + " to " + std::string(kMainName), err);
  }
  main_ = MainFile::Good;

  // 4. Without this the renames may not survive a power loss; the files are in place either way.
  err = ops_->FsyncDir(folder_);
  if (err != 0) return SaveFailed("sync the folder", err);
  return true;
}

struct PreferenceStore::FileLoad {
  enum class Result { Loaded, Missing, Damaged, Unreadable } result = Result::Missing;
  std::string fault;                  // Damaged: why; Unreadable: the error text
  std::string keptAs;                 // Damaged: "kept as NAME" or why it could not be moved aside
  std::vector<std::string> skipped;   // Loaded: wrong-typed keys
};

PreferenceStore::FileLoad PreferenceStore::LoadFile(const std::string& path, std::string_view damagedName) {
  FileLoad load;
  std::string text;
  const int err = ops_->ReadFile(path, kMaxFileBytes, &text);
  if (err == ENOENT) return load;
  if (err == EFBIG) {
    load.fault = "larger than " + std::to_string(kMaxFileBytes / (1024 * 1024)) + " MiB";
  } else if (err != 0) {
    load.result = FileLoad::Result::Unreadable;
    load.fault = FileErrorText(err);
    return load;
  } else if (Deserialize(text, &load.fault, &load.skipped)) {
    load.result = FileLoad::Result::Loaded;
    return load;
  }
  load.result = FileLoad::Result::Damaged;
  const int moveErr = ops_->Rename(path, PathOf(damagedName));
  load.keptAs = moveErr == 0 ? "kept as " + std::string(damagedName)
                             : "could not keep it aside (" + FileErrorText(moveErr) + ")";
  return load;
}

PreferenceStore::Source PreferenceStore::Load() {
  // A killed writer's temp file is never promoted: only the final rename marks a save as done.
  ops_->Remove(PathOf(kTempName));
  values_.clear();

  using Result = FileLoad::Result;
  const auto logSkipped = [](const std::string& path, const std::vector<std::string>& keys) {
    if (keys.empty()) return;
    std::string line = "Preferences: " + path + ": skipped " + std::to_string(keys.size()) +
                       " wrong-typed value" + (keys.size() == 1 ? "" : "s") + ":";
    for (std::size_t i = 0; i < keys.size() && i < kMaxNamedKeys; ++i) line += (i ? ", " : " ") + Quoted(keys[i]);
    if (keys.size() > kMaxNamedKeys) line += " and " + std::to_string(keys.size() - kMaxNamedKeys) + " more";
    Log::Get().Warning(line);
  };

  const std::string mainPath = PathOf(kMainName);
  const FileLoad main = LoadFile(mainPath, kDamagedName);
  if (main.result == Result::Loaded) {
    main_ = MainFile::Good;
    logSkipped(mainPath, main.skipped);
    return Source::Main;
  }
  // A file that could not be read may still be good: the next save checks it again.
  main_ = main.result == Result::Unreadable ? MainFile::Unknown : MainFile::NotGood;

  const std::string backupPath = PathOf(kBackupName);
  const FileLoad backup = LoadFile(backupPath, kBackupDamagedName);
  if (main.result == Result::Missing && backup.result == Result::Missing) return Source::Defaults;  // first launch

  std::string line = "Preferences: ";
  switch (main.result) {
    case Result::Missing: line += mainPath + " is missing"; break;
    case Result::Damaged: line += mainPath + " is damaged (" + main.fault + "), " + main.keptAs; break;
    case Result::Unreadable: line += "could not read " + mainPath + " (" + main.fault + ")"; break;
    case Result::Loaded: break;
  }
  const std::string backupName(kBackupName);
  switch (backup.result) {
    case Result::Loaded: line += "; loaded the backup " + backupName; break;
    case Result::Missing: line += "; no backup, starting from defaults"; break;
    case Result::Damaged:
      line += "; the backup " + backupName + " is damaged (" + backup.fault + "), " + backup.keptAs +
              "; starting from defaults";
      break;
    case Result::Unreadable:
      line += "; could not read the backup " + backupName + " (" + backup.fault + "); starting from defaults";
      break;
  }
  Log::Get().Warning(line);
  if (backup.result != Result::Loaded) return Source::Defaults;
  logSkipped(backupPath, backup.skipped);
  return Source::Backup;
}

}  // namespace engine
