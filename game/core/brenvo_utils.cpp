// Utilities: formatting, files, markers, links.
#include "game/core/brenvo_utils.h"

#include "engine/core/assert.h"
#include "engine/platform/platform_services.h"
#include "engine/prefs/preference_store.h"
#include "game/core/config.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace Brenvo {

namespace {
// The URL builders below append an app id straight to this, so it has to keep its trailing "id=".
constexpr const char* kStorePrefix = "market://details?id=";
// 16,777,216 bytes; ReadFile accepts a file of exactly this size and refuses one byte more.
constexpr size_t kMaxObjectFileBytes = 16u * 1024u * 1024u;
}  // namespace

std::string BrenvoUtils::IntToString(int32_t num) {
  // Work on the magnitude in 64 bits so that INT32_MIN keeps its sign and digits.
  int64_t v = num;
  bool negative = v < 0;
  uint64_t mag = static_cast<uint64_t>(negative ? -v : v);
  std::string digits = std::to_string(mag);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the digits left are a multiple of three: for 1234567 that is before i
    // = 1 (6 left) and i = 4 (3 left), giving 1,234,567. The i > 0 test keeps 123456 from starting
    // with a comma.
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return negative ? "-" + out : out;
}

std::mt19937& BrenvoUtils::Generator() {
  // Seeded once, on the first call; later callers share the one sequence, so each draw shifts what
  // the next caller gets.
  static std::mt19937 random{std::random_device{}()};
  return random;
}

// The range is half open: (1, 4) gives 1, 2 or 3. Equal bounds return min without drawing, since
// the distribution includes both its ends and max - 1 would fall below min.
int32_t BrenvoUtils::RandomInt(int32_t min, int32_t max) {
  ENGINE_ASSERT(min <= max, "RandomInt: min must not be greater than max");
  if (min == max) return min;
  std::uniform_int_distribution<int64_t> d(min, static_cast<int64_t>(max) - 1);
  return static_cast<int32_t>(d(Generator()));
}

// Opening with "wb" empties an existing file before the first byte is written, and keeps the bytes
// free of newline translation.
bool BrenvoUtils::WriteFile(const std::string& path, const std::string& bytes, std::string* error) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return Fail(error, path + ": cannot create (" + std::strerror(errno) + ")");
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose stands first so that it runs even after a short write; it also flushes the buffer, so
  // its failure counts as a failed write.
  ok = std::fclose(f) == 0 && ok;
  if (!ok) return Fail(error, path + ": write failed");
  return true;
}

bool BrenvoUtils::ReadFile(const std::string& path, std::string* out, bool* exists, std::string* error) {
  std::error_code ec;
  *exists = std::filesystem::exists(path, ec);
  // A missing file counts as success with `out` untouched, so callers must look at `exists` before
  // using the contents.
  if (!*exists) return true;
  auto size = std::filesystem::file_size(path, ec);
  if (ec) return Fail(error, path + ": cannot read (" + ec.message() + ")");
  // Checked before the file is opened, so an oversized one is never loaded into memory.
  if (size > kMaxObjectFileBytes) return Fail(error, path + ": too large for an object file");
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(error, path + ": cannot open");
  std::ostringstream ss;
  ss << in.rdbuf();
  *out = ss.str();
  return true;
}

void BrenvoUtils::DeleteFile(const std::string& filePath) {
  std::error_code ec;
  std::filesystem::remove(filePath, ec);  // a missing file is not an error
  if (ec) engine::Log::Get().Error("DeleteFile " + filePath + ": " + ec.message());
}

bool BrenvoUtils::DeleteAllFiles(const std::string& folder, std::string* error) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    // Subfolders and their contents stay, as the iterator does not descend.
    if (entry.is_regular_file(ec) && !std::filesystem::remove(entry.path(), ec))
      return Fail(error, entry.path().string() + ": " + ec.message());
  }
  // A folder that cannot be opened gives an empty loop, and its error is reported here.
  if (ec) return Fail(error, folder + ": " + ec.message());
  return true;
}

bool BrenvoUtils::HasKey(const engine::PreferenceStore& store, const std::string& key) {
  return store.HasKey(key);
}

// The key's presence is the flag; HasKey never looks at the value 1.
void BrenvoUtils::SetKey(engine::PreferenceStore& store, const std::string& key) {
  store.SetInt(key, 1);
  store.Save();
}

// `key` should be relative: joining an absolute path would discard the data path.
std::string BrenvoUtils::GetPath(const engine::PlatformServices& platform, const std::string& key) {
  return (std::filesystem::path(platform.DataPath()) / key).string();
}

bool BrenvoUtils::InternetAvailable(const engine::PlatformServices& platform) {
  return platform.InternetReachability() != engine::Reachability::NotReachable;
}

void BrenvoUtils::ShowDialog(const std::string&, const std::string&) {}

std::string BrenvoUtils::RateURL() {
  return kStorePrefix + BrenvoLibs::Config::AndroidAppID;
}
std::string BrenvoUtils::ZindleURL() {
  return kStorePrefix + storeIds.sisterZindle;
}
std::string BrenvoUtils::PasteloURL() {
  return kStorePrefix + storeIds.sisterPastelo;
}

void BrenvoUtils::Open(engine::PlatformServices& platform, const std::string& url) {
  // The link goes to the platform's opener as data; failures are dropped, the game goes on.
  (void)platform.OpenURL(url);
}

}  // namespace Brenvo
