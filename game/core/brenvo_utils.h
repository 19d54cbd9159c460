// The maker's small utilities: number formatting, random picks, object files in the data folder,
// one-shot markers, build-target and network checks, store links.
//
// Object files use a format of our own: a JSON document {"format":"twinchop-object/1","type":NAME,
// "value":...}. The caller names the type it wants; the file's "type" is only compared with it, never
// used to decide what gets constructed. A type T is serialisable when it offers
//   static constexpr const char* kObjectType;  nlohmann::json ToJson() const;
//   static std::optional<T> FromJson(const nlohmann::json&);
// Errors (a damaged file, another type, an unreadable folder) are returned to the caller.
#pragma once

#include "engine/core/log.h"
#include "engine/core/random.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {
class PlatformServices;
class PreferenceStore;
}  // namespace engine

namespace Brenvo {

enum class BuildTarget { Android, IOS, Editor, Desktop, Web, Headless };

struct StoreIds {  // build settings: package identifiers of this game and the two sister titles
  std::string sisterZindle;
  std::string sisterPastelo;
};

class BrenvoUtils {
 public:
  BrenvoUtils() = delete;

  static inline const std::string DefaultNumberFormat = "n0";
  static inline BuildTarget target = BuildTarget::Headless;  // fixed by the program at start
  static inline StoreIds storeIds;

  // Digits grouped by "," (the game's one culture), no decimals: 1234567 -> "1,234,567".
  static std::string IntToString(int32_t num);
  // [min, max), min when equal; its own generator. min > max is a programmer error.
  static int32_t RandomInt(int32_t min, int32_t max);

  template <class C>
  static const typename C::value_type& GetRandom(const C& items, engine::Random& random) {
    if (items.empty()) throw std::out_of_range("GetRandom of an empty collection");
    return items[static_cast<size_t>(random.Range(0, static_cast<int>(items.size())))];
  }

  // Object files. Return false and fill `error` when anything goes wrong.
  template <class T>
  static bool Serialize(const std::string& filePath, const T& obj, std::string* error) {
    nlohmann::json doc = {{"format", kObjectFormat}, {"type", T::kObjectType}, {"value", obj.ToJson()}};
    return WriteFile(filePath, doc.dump(), error);
  }
  template <class T>
  static bool Deserialize(const std::string& filePath,
                          const std::function<void(std::optional<T>)>& OnDataExist,
                          const std::function<void()>& OnDataAbsent, std::string* error) {
    std::string text;
    bool exists = false;
    if (!ReadFile(filePath, &text, &exists, error)) return false;
    if (!exists) {
      if (OnDataAbsent) OnDataAbsent();
      return true;
    }
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || doc.value("format", "") != kObjectFormat ||
        !doc.contains("value"))
      return Fail(error, filePath + ": not an object file of this game");
    if (!doc["type"].is_string() || doc["type"].get<std::string>() != T::kObjectType)
      return Fail(error, filePath + ": holds another type of object");
    std::optional<T> value;
    if (!doc["value"].is_null()) {
      value = T::FromJson(doc["value"]);
      if (!value) return Fail(error, filePath + ": the stored object is damaged");
    }
    OnDataExist(std::move(value));  // after the file is closed: it may write the same file again
    return true;
  }
  static void DeleteFile(const std::string& filePath);  // never fails; errors go to the log
  static bool DeleteAllFiles(const std::string& folder, std::string* error);

  static bool HasKey(const engine::PreferenceStore& store, const std::string& key);
  static void SetKey(engine::PreferenceStore& store, const std::string& key);  // stores 1 and saves at once
  static std::string GetPath(const engine::PlatformServices& platform, const std::string& key);

  static bool IsAndroid() { return target == BuildTarget::Android; }
  static bool IsIOS() { return target == BuildTarget::IOS; }
  static bool IsEditor() { return target == BuildTarget::Editor; }
  static bool InternetAvailable(const engine::PlatformServices& platform);
  static void ShowDialog(const std::string& title, const std::string& content);

  static std::string RateURL();
  static std::string ZindleURL();
  static std::string PasteloURL();
  static void RateGame(engine::PlatformServices& platform) { Open(platform, RateURL()); }
  static void OpenZindle(engine::PlatformServices& platform) { Open(platform, ZindleURL()); }
  static void OpenPastelo(engine::PlatformServices& platform) { Open(platform, PasteloURL()); }

 private:
  static constexpr const char* kObjectFormat = "twinchop-object/1";
  static bool Fail(std::string* error, std::string msg) {
    if (error) *error = std::move(msg);
    return false;
  }
  static bool WriteFile(const std::string& path, const std::string& bytes, std::string* error);
  static bool ReadFile(const std::string& path, std::string* out, bool* exists, std::string* error);
  static void Open(engine::PlatformServices& platform, const std::string& url);
  static std::mt19937& Generator();
};

}  // namespace Brenvo
