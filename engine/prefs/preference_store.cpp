// The preference store: values in memory, their JSON document form, and the crash-safe save and the
// recovering load over FileOps. Sections: values; document form; files (one save's steps, Save); saves as
// the game goes (the snapshot, Pump, the writer thread); load.
#include "engine/prefs/preference_store.h"

#include "engine/core/assert.h"
#include "engine/core/log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

namespace engine {

namespace {

using nlohmann::json;

constexpr std::size_t kMaxNamedKeys = 8;  // wrong-typed keys named one by one in the log

std::string Dump(const json& value) {
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// A key as it appears in a log line: quoted and escaped, so a stored key cannot break the line.
std::string Quoted(std::string_view key) {
  return Dump(json(std::string(key)));
}

// nlohmann's messages start with "[json.exception.parse_error.101] "; the player's log needs the rest.
std::string ParseErrorText(const json::exception& e) {
  std::string_view text = e.what();
  if (const auto end = text.find("] ");
      !text.empty() && text.front() == '[' && end != std::string_view::npos) {
    text.remove_prefix(end + 2);
  }
  return std::string(text);
}

// Strict UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF), as the JSON reader accepts it.
bool ValidUtf8(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const auto* end = p + s.size();
  while (p < end) {
    const unsigned c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    int more = 0;
    unsigned lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      more = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      more = 2;
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      more = 3;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    } else {
      return false;
    }
    if (end - p <= more) return false;
    if (p[1] < lo || p[1] > hi) return false;
    for (int i = 2; i <= more; ++i)
      if (p[i] < 0x80 || p[i] > 0xBF) return false;
    p += more + 1;
  }
  return true;
}

// The text as it will be stored: bad UTF-8 replaced as the JSON writer replaces it.
std::string Stored(std::string_view text) {
  if (ValidUtf8(text)) return std::string(text);
  return json::parse(Dump(json(std::string(text)))).get<std::string>();
}

// `text` as a JSON string, byte for byte as the JSON writer gives it (no ASCII escaping).
void AppendQuoted(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 0xF];
        } else {
          out += ch;
        }
    }
  }
  out += '"';
}

void AppendInt(std::string& out, std::int32_t value) {
  char digits[16];
  const auto r = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, r.ptr);
}

// What a wrong-typed stored value is, for a log line.
const char* KindOf(const json& value) {
  switch (value.type()) {
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
      return "a number beyond the 32-bit range";
    case json::value_t::number_float:
      return "a number that is not whole or beyond the 32-bit range";
    case json::value_t::boolean:
      return "true or false";
    case json::value_t::null:
      return "null";
    case json::value_t::array:
      return "a list";
    case json::value_t::object:
      return "an object";
    default:
      return "a value of another type";
  }
}

bool AsInt32(const json& value, std::int32_t* out) {
  if (value.is_number_float()) {
    // Another writer's 40.0 is the integer 40.
    const double d = value.get<double>();
    if (!std::isfinite(d) || d != std::trunc(d) || d < -2147483648.0 || d > 2147483647.0) return false;
    *out = static_cast<std::int32_t>(d);
    return true;
  }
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

PreferenceStore::~PreferenceStore() {
  if (!writer_.joinable()) return;
  {
    std::lock_guard lock(stateMutex_);
    stop_ = true;
  }
  wake_.notify_one();
  writer_.join();
}

bool PreferenceStore::HasKey(std::string_view key) const {
  return values_.find(key) != values_.end();
}

void PreferenceStore::WarnWrongType(std::string_view key, const char* holds, const char* read) const {
  if (warnedKeys_.count(key)) return;
  warnedKeys_.emplace(key);
  std::string line =
      "Preferences: " + Quoted(key) + " holds " + holds + " where " + read + " is read; the default is used";
  if (!loadedText_.empty()) {
    line += ", and the stored file is kept as " + std::string(loadedDamagedName_) + " before the next save";
    keepAsideDue_.store(true);
  }
  Log::Get().Warning(line);
}

std::int32_t PreferenceStore::GetInt(std::string_view key, std::int32_t def) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return def;
  const auto* value = std::get_if<std::int32_t>(&it->second);
  if (!value) WarnWrongType(key, "a string", "a whole number");
  return value ? *value : def;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view def) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return std::string(def);
  const auto* value = std::get_if<std::string>(&it->second);
  if (!value) WarnWrongType(key, "a whole number", "a string");
  return value ? *value : std::string(def);
}

void PreferenceStore::SetInt(std::string_view key, std::int32_t value) {
  const auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(Stored(key), value);
  } else if (const auto* old = std::get_if<std::int32_t>(&it->second); old && *old == value) {
    return;  // not a change: nothing to save
  } else {
    it->second = value;
  }
  Changed();
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
  const auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(Stored(key), Stored(value));
  } else if (auto* old = std::get_if<std::string>(&it->second)) {
    if (*old == value) return;
    if (ValidUtf8(value)) {
      old->assign(value);  // reuses the string's room
    } else {
      *old = Stored(value);
    }
  } else {
    it->second = Stored(value);
  }
  Changed();
}

void PreferenceStore::DeleteAll() {
  if (values_.empty()) return;
  values_.clear();
  Changed();
}

// --- document form --------------------------------------------------------------------------------

void PreferenceStore::SerializeInto(std::string& out) const {
  out.clear();
  out += "{\"format\":";
  AppendInt(out, kFormat);
  out += ",\"values\":{";
  bool first = true;
  for (const auto& [key, value] : values_) {
    if (!first) out += ',';
    first = false;
    AppendQuoted(out, key);
    out += ':';
    if (const auto* number = std::get_if<std::int32_t>(&value)) {
      AppendInt(out, *number);
    } else {
      AppendQuoted(out, std::get<std::string>(value));
    }
  }
  out += "}}";
}

std::string PreferenceStore::Serialize() const {
  std::string out;
  SerializeInto(out);
  return out;
}

bool PreferenceStore::Deserialize(std::string_view text, std::string* error,
                                  std::vector<std::string>* skipped, std::vector<std::string>* skippedKinds) {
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
    } else {
      if (skipped) skipped->push_back(key);
      if (skippedKinds) skippedKinds->emplace_back(KindOf(value));
    }
  }
  values_ = std::move(parsed);
  Changed();
  return true;
}

// --- files ----------------------------------------------------------------------------------------

std::string PreferenceStore::PathOf(std::string_view name) const {
  std::string path = folder_;
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  return path;
}

bool PreferenceStore::SaveFailed(std::string_view step, int error, bool log) {
  if (log) {
    Log::Get().Warning("Preferences: could not save " + PathOf(kMainName) + " (" + std::string(step) + ": " +
                       FileErrorText(error) + "); the values stay in memory");
  }
  return false;
}

PreferenceStore::MainFile PreferenceStore::CheckMain() {
  std::string text;
  if (ops_->ReadFile(PathOf(kMainName), kMaxFileBytes, &text) != 0) return MainFile::NotGood;
  PreferenceStore probe(folder_, *ops_);
  return probe.Deserialize(text, nullptr) ? MainFile::Good : MainFile::NotGood;
}

int PreferenceStore::AddBeforeSave(std::function<void()> hook, HookRuns runs) {
  beforeSave_.push_back({nextHookId_, runs, std::move(hook)});
  return nextHookId_++;
}

void PreferenceStore::RemoveBeforeSave(int id) {
  std::erase_if(beforeSave_, [id](const Hook& h) { return h.id == id; });
}

void PreferenceStore::RunHooks(bool explicitSave) {
  ENGINE_ASSERT(!inHooks_, "PreferenceStore::Save called from a before-save hook; a hook only sets values");
  inHooks_ = true;
  for (std::size_t i = 0; i < beforeSave_.size(); ++i)
    if (explicitSave || beforeSave_[i].runs == HookRuns::EverySave) beforeSave_[i].run();
  inHooks_ = false;
}

int PreferenceStore::WriteAside(std::string_view name, std::string_view text) {
  const std::string tempPath = UniqueTempPath(PathOf(kMainName));
  int fd = -1;
  if (const int err = ops_->OpenForWrite(tempPath, &fd)) return err;
  int err = ops_->WriteAll(fd, text);
  if (err == 0) err = ops_->Fsync(fd);
  const int closeErr = ops_->Close(fd);
  if (err == 0) err = closeErr;
  if (err == 0) err = ops_->Rename(tempPath, PathOf(name));
  if (err != 0) ops_->Remove(tempPath);
  return err;
}

void PreferenceStore::KeepAsideLoadedFile() {
  if (keptAside_ || loadedText_.empty()) return;
  keptAside_ = true;
  if (const int err = WriteAside(loadedDamagedName_, loadedText_)) {
    Log::Get().Warning("Preferences: could not keep a copy as " + PathOf(loadedDamagedName_) + " (" +
                       FileErrorText(err) + ")");
  }
}

bool PreferenceStore::WriteDocument(std::string_view text, bool log) {
  if (keepAsideDue_.exchange(false)) KeepAsideLoadedFile();
  const std::string mainPath = PathOf(kMainName);

  // 1. The new state is complete on disk under a temp name of its own before any name changes. A file or
  // link already under that name is never written through: the next name is tried.
  std::string tempPath;
  int fd = -1;
  int err = EEXIST;
  for (int attempt = 0; attempt < 4 && err == EEXIST; ++attempt) {
    tempPath = UniqueTempPath(mainPath);
    err = ops_->OpenForWrite(tempPath, &fd);
    if (err == EEXIST && log) {
      Log::Get().Warning("Preferences: " + tempPath + " already exists" +
                         (IsLink(tempPath) ? " as a link" : "") +
                         "; not written through, another name is used");
    }
  }
  if (err != 0) return SaveFailed("create " + std::string(kTempName), err, log);
  std::string step = "write " + std::string(kTempName);
  err = ops_->WriteAll(fd, text);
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
    return SaveFailed(step, err, log);
  }

  // 2. The current good file becomes the backup. A rename, not a copy: the backup is never partial.
  if (main_ == MainFile::Unknown) main_ = CheckMain();
  if (main_ == MainFile::Good) {
    err = ops_->Rename(mainPath, PathOf(kBackupName));
    if (err != 0 && err != ENOENT) {
      ops_->Remove(tempPath);
      return SaveFailed("rename " + std::string(kMainName) + " to " + std::string(kBackupName), err, log);
    }
  }

  // 3. The new state takes the main name (a link there is replaced, not followed). Between 2 and 3 only
  // the backup exists, and Load takes it.
  err = ops_->Rename(tempPath, mainPath);
  if (err != 0) {
    ops_->Remove(tempPath);
    main_ = MainFile::Unknown;  // possibly moved to the backup in step 2: the next save looks again
    return SaveFailed("rename " + std::string(kTempName) + " to " + std::string(kMainName), err, log);
  }
  main_ = MainFile::Good;

  // 4. Without this the renames may not survive a power loss; the files are in place either way.
  err = ops_->FsyncDir(folder_);
  if (err != 0) return SaveFailed("sync the folder", err, log);
  return true;
}

bool PreferenceStore::Save() {
  RunHooks(true);
  const std::string text = Serialize();
  if (observer_) {
    observed_ = text;
    observer_(text);
  }
  const std::uint64_t generation = generation_;
  std::lock_guard lock(fileMutex_);
  const bool ok = WriteDocument(text, /*log=*/true);
  if (ok) writtenGeneration_ = std::max(writtenGeneration_, generation);
  lastWriteFailed_ = !ok;
  snapshotGeneration_ = generation;  // an older snapshot still queued is moot now
  return ok;
}

// --- saves as the game goes -----------------------------------------------------------------------

void PreferenceStore::StartBackgroundSaves(SaveCadence cadence) {
  ENGINE_ASSERT(!writer_.joinable(), "PreferenceStore::StartBackgroundSaves called twice");
  cadence_ = cadence;
  // Room for the document to grow before a snapshot has to allocate.
  const std::size_t room = std::max<std::size_t>(4096, 2 * Serialize().size());
  pending_.reserve(room);
  writing_.reserve(room);
  writer_ = std::thread([this] { WriterLoop(); });
}

void PreferenceStore::TakeSnapshot(std::chrono::steady_clock::time_point now) {
  if (snapshotsDone_.load() >= snapshots_) outstandingSince_ = frames_;  // the oldest unwritten one
  const std::uint64_t number = ++snapshots_;
  snapshotGeneration_ = generation_;
  framesSinceSnapshot_ = 0;
  lastSnapshot_ = now;
  {
    std::lock_guard lock(stateMutex_);
    SerializeInto(pending_);
    pendingGeneration_ = generation_;
    pendingSnapshot_ = number;
    hasPending_ = true;
  }
  if (writer_.joinable()) {
    wake_.notify_one();
    return;
  }
  // No writer thread (the browser): the snapshot is written now.
  std::lock_guard lock(fileMutex_);
  const bool ok = WriteDocument(pending_, /*log=*/!lastWriteFailed_);
  if (ok) writtenGeneration_ = std::max(writtenGeneration_, pendingGeneration_);
  lastWriteFailed_ = !ok;
  hasPending_ = false;
  snapshotsDone_ = number;
}

void PreferenceStore::Pump(std::chrono::steady_clock::time_point now) {
  RunHooks(false);
  if (observer_) {
    std::string doc = Serialize();
    if (doc != observed_) {
      observed_ = std::move(doc);
      observer_(observed_);
    }
  }
  ++frames_;
  if (framesSinceSnapshot_ < (1 << 20)) ++framesSinceSnapshot_;
  const bool changed = generation_ != snapshotGeneration_;
  const bool retry = lastWriteFailed_ && framesSinceSnapshot_ >= cadence_.retryFrames;
  if ((changed || retry) &&
      (framesSinceSnapshot_ >= cadence_.gapFrames || now - lastSnapshot_ >= cadence_.gapWall)) {
    TakeSnapshot(now);
  }
  if (cadence_.waitAfterFrames >= 0 && snapshotsDone_.load() < snapshots_ &&
      frames_ - outstandingSince_ >= cadence_.waitAfterFrames) {
    Flush();
  }
}

bool PreferenceStore::Flush() {
  if (writer_.joinable()) {
    std::unique_lock lock(stateMutex_);
    written_.wait(lock, [this] { return snapshotsDone_.load() >= snapshots_; });
  }
  return !lastWriteFailed_;
}

void PreferenceStore::WriterLoop() {
  for (;;) {
    std::uint64_t generation = 0, number = 0;
    {
      std::unique_lock lock(stateMutex_);
      wake_.wait(lock, [this] { return stop_ || hasPending_; });
      if (!hasPending_) return;  // stopping, and everything asked for is written
      std::swap(pending_, writing_);
      generation = pendingGeneration_;
      number = pendingSnapshot_;
      hasPending_ = false;
    }
    {
      std::lock_guard lock(fileMutex_);
      if (generation > writtenGeneration_ || lastWriteFailed_) {
        // Only the first failure of a run is logged: a full disk would otherwise fill the log.
        const bool ok = WriteDocument(writing_, /*log=*/!lastWriteFailed_);
        if (ok) writtenGeneration_ = std::max(writtenGeneration_, generation);
        lastWriteFailed_ = !ok;
      }
    }
    {
      std::lock_guard lock(stateMutex_);
      snapshotsDone_ = number;
    }
    written_.notify_all();
  }
}

// --- load -----------------------------------------------------------------------------------------

struct PreferenceStore::FileLoad {
  enum class Result { Loaded, Missing, Damaged, Unreadable } result = Result::Missing;
  std::string fault;                 // Damaged: why; Unreadable: the error text
  std::string keptAs;                // Damaged: "kept as NAME" or why it could not be moved aside
  std::vector<std::string> skipped;  // Loaded: wrong-typed keys
  std::vector<std::string> kinds;    // Loaded: what each of them holds
  std::string text;                  // Loaded: the file's bytes
};

PreferenceStore::FileLoad PreferenceStore::LoadFile(const std::string& path, std::string_view damagedName) {
  FileLoad load;
  std::string text;
  const int err = ops_->ReadFile(path, kMaxFileBytes, &text);
  if (err == ENOENT) return load;
  if (err == EFBIG) {
    load.fault = "larger than " + std::to_string(kMaxFileBytes / (1024 * 1024)) + " MiB";
  } else if (err == ELOOP) {
    // A link is never followed out of the folder; the next save puts a file in its place.
    load.result = FileLoad::Result::Unreadable;
    load.fault = "it is a link, which is not followed";
    return load;
  } else if (err != 0) {
    load.result = FileLoad::Result::Unreadable;
    load.fault = FileErrorText(err);
    return load;
  } else if (Deserialize(text, &load.fault, &load.skipped, &load.kinds)) {
    load.result = FileLoad::Result::Loaded;
    load.text = std::move(text);
    return load;
  }
  load.result = FileLoad::Result::Damaged;
  const int moveErr = ops_->Rename(path, PathOf(damagedName));
  load.keptAs = moveErr == 0 ? "kept as " + std::string(damagedName)
                             : "could not keep it aside (" + FileErrorText(moveErr) + ")";
  return load;
}

void PreferenceStore::RemoveStaleTemps() {
  // Temp files of a killed writer are never promoted: only the final rename marks a save as done. The
  // folder is ours alone (the program locks it), so every temp file in it is stale.
  std::vector<std::string> names;
  if (ops_->ListFolder(folder_, &names) != 0) {
    ops_->Remove(PathOf(kTempName));
    return;
  }
  for (const std::string& name : names)
    if (name.rfind(kTempName, 0) == 0) ops_->Remove(PathOf(name));
}

PreferenceStore::Source PreferenceStore::Load() {
  RemoveStaleTemps();
  values_.clear();
  loadedText_.clear();

  using Result = FileLoad::Result;
  // One line per wrong-typed key (the first few), and a copy of the file before any save replaces it.
  const auto keepSkipped = [this](const std::string& path, FileLoad& load, std::string_view damagedName) {
    loadedText_ = std::move(load.text);
    loadedDamagedName_ = damagedName;
    if (load.skipped.empty()) return;
    KeepAsideLoadedFile();
    for (std::size_t i = 0; i < load.skipped.size() && i < kMaxNamedKeys; ++i) {
      Log::Get().Warning("Preferences: " + path + ": " + Quoted(load.skipped[i]) + " holds " + load.kinds[i] +
                         ", not a whole number or a string; left out, the file kept as " +
                         std::string(damagedName));
    }
    if (load.skipped.size() > kMaxNamedKeys) {
      Log::Get().Warning("Preferences: " + path + ": " + std::to_string(load.skipped.size() - kMaxNamedKeys) +
                         " more wrong-typed values left out");
    }
  };
  const auto loaded = [this] {
    writtenGeneration_ = snapshotGeneration_ = generation_;  // the disk holds what memory holds
  };

  const std::string mainPath = PathOf(kMainName);
  FileLoad main = LoadFile(mainPath, kDamagedName);
  if (main.result == Result::Loaded) {
    main_ = MainFile::Good;
    keepSkipped(mainPath, main, kDamagedName);
    loaded();
    return Source::Main;
  }
  // A file that could not be read may still be good: the next save checks it again.
  main_ = main.result == Result::Unreadable ? MainFile::Unknown : MainFile::NotGood;

  const std::string backupPath = PathOf(kBackupName);
  FileLoad backup = LoadFile(backupPath, kBackupDamagedName);
  if (main.result == Result::Missing && backup.result == Result::Missing) {
    loaded();
    return Source::Defaults;  // first launch
  }

  std::string line = "Preferences: ";
  switch (main.result) {
    case Result::Missing:
      line += mainPath + " is missing";
      break;
    case Result::Damaged:
      line += mainPath + " is damaged (" + main.fault + "), " + main.keptAs;
      break;
    case Result::Unreadable:
      line += "could not read " + mainPath + " (" + main.fault + ")";
      break;
    case Result::Loaded:
      break;
  }
  const std::string backupName(kBackupName);
  switch (backup.result) {
    case Result::Loaded:
      line += "; loaded the backup " + backupName;
      break;
    case Result::Missing:
      line += "; no backup, starting from defaults";
      break;
    case Result::Damaged:
      line += "; the backup " + backupName + " is damaged (" + backup.fault + "), " + backup.keptAs +
              "; starting from defaults";
      break;
    case Result::Unreadable:
      line += "; could not read the backup " + backupName + " (" + backup.fault + "); starting from defaults";
      break;
  }
  Log::Get().Warning(line);
  if (backup.result != Result::Loaded) {
    loaded();
    return Source::Defaults;
  }
  keepSkipped(backupPath, backup, kBackupDamagedName);
  loaded();
  return Source::Backup;
}

}  // namespace engine
