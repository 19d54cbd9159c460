// The catalogue and theme files: reading, checking every rule, and building the items.
#include "game/level/catalogue_loader.h"

#include "engine/prefs/file_ops.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>

#ifndef TWINCHOP_ASSET_DIR
// Used when the build does not define the folder. It is a relative path, so it depends on the
// working directory.
#define TWINCHOP_ASSET_DIR "assets"
#endif

namespace {

using nlohmann::json;

// A fault as one line: control characters (a file's own text can carry them) become spaces.
std::string OneLine(std::string text) {
  // Without the cast, bytes from 0x80 up would be negative where char is signed, pass the < 0x20
  // test, and have UTF-8 text blanked out.
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  return text;
}

std::string Fault(std::string_view file, const std::string& what) {
  return OneLine(std::string(file) + ": " + what);
}

std::string Quote(std::string_view s) {
  // dump adds the quotes and escapes. The replace handler substitutes U+FFFD for invalid UTF-8,
  // where the default handler would throw while a fault is being reported.
  return json(std::string(s)).dump(-1, ' ', false, json::error_handler_t::replace);
}

// Parses without letting an exception out; `error` says why on failure.
std::optional<json> ParseDocument(std::string_view text, std::string* error) {
  try {
    return json::parse(text.begin(), text.end());
  } catch (const json::exception& e) {
    // A view into the exception's own text, so it is copied into *error before the handler ends.
    std::string_view what = e.what();
    // nlohmann's messages start with "[json.exception.parse_error.101] ".
    if (auto end = what.find("] "); !what.empty() && what.front() == '[' && end != std::string_view::npos)
      what.remove_prefix(end + 2);
    *error = "not valid JSON (" + std::string(what) + ")";
    return std::nullopt;
  }
}

// "#RRGGBB" or "#RRGGBBAA" -> RGBA 0..1.
bool ParseColor(const std::string& s, glm::vec4* out) {
  // The length is tested first, so s[0] exists and the pairs read below stay inside the string.
  if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  // Alpha keeps this 1 when the text has only six digits.
  float ch[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  // i steps over digit pairs, offset by one for the '#'. For "#FF8000" i is 0, 2 and 4: FF gives
  // 1.0, 80 gives 128 / 255 = 0.502 and 00 gives 0. With nine characters i also reaches 6 and
  // fills alpha.
  for (size_t i = 0; i + 1 < s.size(); i += 2) {
    int hi = hex(s[i + 1]), lo = hex(s[i + 2]);
    if (hi < 0 || lo < 0) return false;
    ch[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  *out = glm::vec4(ch[0], ch[1], ch[2], ch[3]);
  return true;
}

// Reads the fields of one entry ("fruit[3] \"Kiwi\""), remembering the first fault.
class Entry {
 public:
  // The typed readers below record a fault and return a placeholder instead of stopping, so a
  // caller may read several fields in a row and test ok() once, before it uses the results.
  Entry(const json& object, std::string where) : obj_(object), where_(std::move(where)) {}

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  void Fail(const std::string& what) {
    // The prefix and the colon make the text non-empty, which is what ok() relies on to tell that
    // a fault was recorded.
    if (error_.empty()) error_ = where_ + ": " + what;
  }
  // Called once the name has been read; faults before that carry only the position, as in
  // fruit[3].
  void Named(std::string_view asset) { where_ += " " + Quote(asset); }

  // Every key must be one of `known`.
  void OnlyKeys(std::initializer_list<std::string_view> known) {
    // Stops at the first unknown key. The default json type keeps its keys sorted, so that is the
    // first in key order, not necessarily the first in the file.
    for (auto it = obj_.begin(); it != obj_.end() && ok(); ++it) {
      bool found = false;
      for (std::string_view k : known) found = found || it.key() == k;
      if (!found) Fail("unknown field " + Quote(it.key()));
    }
  }

  // Returns null when the key is absent, which is a fault only if `required`. A key present with
  // the value null counts as found, so the typed readers refuse it instead of using a fallback.
  const json* Field(const char* key, bool required) {
    auto it = obj_.find(key);
    if (it == obj_.end()) {
      if (required) Fail(std::string("missing field ") + Quote(key));
      return nullptr;
    }
    // Points into the document, so it is valid only while the document lives.
    return &*it;
  }

  std::string String(const char* key, bool allowEmpty = true) {
    const json* v = Field(key, true);
    if (!v) return {};
    if (!v->is_string()) {
      Fail(Quote(key) + " must be a string");
      return {};
    }
    std::string s = v->get<std::string>();
    if (!allowEmpty && s.empty()) Fail(Quote(key) + " must not be empty");
    return s;
  }

  bool Bool(const char* key) {
    const json* v = Field(key, true);
    if (!v) return false;
    if (!v->is_boolean()) {
      Fail(Quote(key) + " must be true or false");
      return false;
    }
    return v->get<bool>();
  }

  float Number(const char* key, std::optional<float> fallback = std::nullopt) {
    // Giving a fallback is what makes a number optional; a value of the wrong type is still a
    // fault.
    const json* v = Field(key, !fallback.has_value());
    if (!v) return fallback.value_or(0.0f);
    return AsFloat(*v, Quote(key));
  }

  // `hi` must not be negative, because it is cast to unsigned for the comparison below. Every
  // fault returns `lo`.
  int Integer(const char* key, int lo, int hi) {
    const json* v = Field(key, true);
    if (!v) return lo;
    // 3.0 parses as a floating-point number and is refused, although its value is whole.
    if (!v->is_number_integer()) {
      Fail(Quote(key) + " must be a whole number");
      return lo;
    }
    // Non-negative numbers parse as unsigned; a huge one must not wrap into range.
    const bool huge = v->is_number_unsigned() && v->get<uint64_t>() > static_cast<uint64_t>(hi);
    // For a huge value get<int64_t> is not called, since anything above the signed 64-bit maximum
    // would not survive the conversion. With hi = 4, 5 already counts as huge; -1 is not unsigned
    // and fails the n < lo test instead.
    const int64_t n = huge ? hi : v->get<int64_t>();
    if (huge || n < lo || n > hi) {
      Fail(Quote(key) + " must be " + std::to_string(lo) + " to " + std::to_string(hi) + ", got " +
           v->dump());
      return lo;
    }
    return static_cast<int>(n);
  }

  glm::vec4 Color(const char* key) {
    std::string s = String(key);
    glm::vec4 c(1.0f);
    // The white set above is returned when the text cannot be read as a colour.
    if (ok() && !ParseColor(s, &c))
      Fail(Quote(key) + " must be a colour \"#RRGGBB\" or \"#RRGGBBAA\", got " + Quote(s));
    return c;
  }

  glm::vec3 Vec3(const char* key) {
    const json* v = Field(key, true);
    glm::vec3 out(0.0f);
    if (!v) return out;
    if (!v->is_array() || v->size() != 3) {
      Fail(Quote(key) + " must be an array of three numbers");
      return out;
    }
    // Stops at the first bad component; the ones after it stay 0.
    for (size_t i = 0; i < 3 && ok(); ++i) out[static_cast<int>(i)] = AsFloat((*v)[i], Quote(key));
    return out;
  }

 private:
  float AsFloat(const json& v, const std::string& what) {
    if (!v.is_number()) {
      Fail(what + " must be a number");
      return 0.0f;
    }
    // Read as double so that the range can be tested before narrowing. 1e39 is finite here but
    // above FLT_MAX, about 3.4e38, and converting it to float would be undefined.
    const double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) {
      Fail(what + " is out of range");
      return 0.0f;
    }
    return static_cast<float>(d);
  }

  // Borrowed, not copied: the parsed document must outlive the Entry.
  const json& obj_;
  std::string where_;
  std::string error_;
};

// The document's top: {"format": 1, "<list>": [ objects ]}. Returns the list, or null with `error` set.
const json* TopList(const json& doc, const char* list, std::string* error) {
  // Tested before the loop below, because it.key() throws on the elements of an array.
  if (!doc.is_object()) {
    *error = std::string("the document must be an object with \"format\" and \"") + list + "\"";
    return nullptr;
  }
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (it.key() != "format" && it.key() != list) {
      *error = "unknown field " + Quote(it.key());
      return nullptr;
    }
  auto format = doc.find("format");
  if (format == doc.end()) {
    *error = "missing field \"format\"";
    return nullptr;
  }
  // The type test has to come first: get<int64_t> throws on a string, and the try block in
  // ParseDocument no longer covers this point. 1.0 is refused as well, being a floating-point
  // number.
  if (!format->is_number_integer() || format->get<int64_t>() != kCatalogueFormat) {
    // Only a scalar is shown: dumping a deeply nested value would recurse once per level.
    const bool scalar = !format->is_array() && !format->is_object();
    *error = "\"format\" must be " + std::to_string(kCatalogueFormat) + ", got " +
             (scalar               ? format->dump(-1, ' ', false, json::error_handler_t::replace)
              : format->is_array() ? std::string("an array")
                                   : std::string("an object"));
    return nullptr;
  }
  auto items = doc.find(list);
  if (items == doc.end()) {
    *error = std::string("missing field \"") + list + "\"";
    return nullptr;
  }
  if (!items->is_array()) {
    *error = std::string("\"") + list + "\" must be an array";
    return nullptr;
  }
  // Entry needs this check: its OnlyKeys loop calls key(), which throws when the value iterated is
  // a non-empty array.
  for (size_t i = 0; i < items->size(); ++i)
    if (!(*items)[i].is_object()) {
      *error = std::string(list) + "[" + std::to_string(i) + "] must be an object";
      return nullptr;
    }
  // Points into `doc`, so the caller must keep the document alive while it reads the list. The
  // parsers hold it in a local for their whole run.
  return &*items;
}

std::string Where(const char* list, size_t i) {
  return std::string(list) + "[" + std::to_string(i) + "]";
}

// The index of an earlier item with the same name, or -1.
template <class Items>
int EarlierWithName(const Items& items, size_t upTo, const std::string& name) {
  // A linear scan, so checking a whole file takes time quadratic in its number of items. Names are
  // compared exactly, including case.
  for (size_t j = 0; j < upTo; ++j)
    if (items[j]->name() == name) return static_cast<int>(j);
  return -1;
}

std::string CountFault(int need, size_t found, const char* what) {
  return "at least " + std::to_string(need) + " " + what + " needed, found " + std::to_string(found);
}

// Reads a whole file; "" and the text, or the fault.
std::string ReadText(const std::string& path, std::string* text) {
  // The result is treated as an errno value with 0 for success; EFBIG is told apart so that the
  // message can state the limit.
  const int err = engine::FileOps::Posix().ReadFile(path, kMaxCatalogueBytes, text);
  if (err == 0) return {};
  if (err == EFBIG) return Fault(path, "larger than " + std::to_string(kMaxCatalogueBytes) + " bytes");
  return Fault(path, "cannot be read (" + engine::FileErrorText(err) + ")");
}

std::string JoinPath(const std::string& folder, std::string_view file) {
  // Also guards back() below, which is undefined on an empty string.
  if (folder.empty()) return std::string(file);
  // "assets" and "assets/" give the same path, with a single slash before the file name.
  return folder.back() == '/' ? folder + std::string(file) : folder + "/" + std::string(file);
}

}  // namespace

std::string ParseFruitCatalogue(std::string_view text, std::string_view fileName, FoodItems& out) {
  std::string error;
  std::optional<json> doc = ParseDocument(text, &error);
  if (!doc) return Fault(fileName, error);
  const json* list = TopList(*doc, "fruit", &error);
  if (!list) return Fault(fileName, error);

  // Items collect here and move to `out` only after the last check, so a faulty file leaves `out`
  // as it was.
  std::vector<std::unique_ptr<SliceableData>> fruit;
  bool anyPreunlocked = false;
  for (size_t i = 0; i < list->size(); ++i) {
    Entry e((*list)[i], Where("fruit", i));
    e.OnlyKeys({"asset", "name", "icon", "preunlocked", "distance", "scale", "positionXPlus", "positionYPlus",
                "rotateY", "colorA", "colorB", "body", "shape", "size", "pieces"});
    std::string asset = e.String("asset", false);
    // Returns before the name is used for the fault prefix, the duplicate search and the item
    // itself; the fields after it are checked together at the end.
    if (!e.ok()) return Fault(fileName, e.error());
    e.Named(asset);
    // Each accepted entry is pushed in order and the first fault ends the parse, so index j here
    // is also the earlier entry's index in the file.
    if (int j = EarlierWithName(fruit, fruit.size(), asset); j >= 0)
      return Fault(fileName, Where("fruit", i) + ": duplicate asset name " + Quote(asset) + " (also " +
                                 Where("fruit", static_cast<size_t>(j)) + ")");
    auto f = std::make_unique<SliceableData>(asset);
    f->displayName = e.String("name", false);
    f->icon = e.String("icon");
    f->isPreunlocked = e.Bool("preunlocked");
    f->distance = e.Number("distance");
    // ok() matters for more than the first fault: it proves that "distance" exists, and indexing a
    // const json with a missing key is undefined.
    if (e.ok() && !(f->distance > 0.0f))
      e.Fail("distance must be positive, got " + (*list)[i]["distance"].dump());
    // Scale falls back to 1 because it must be positive; the offsets and the rotation may be left
    // out, or be negative, and fall back to 0.
    f->scale = e.Number("scale", 1.0f);
    if (e.ok() && !(f->scale > 0.0f)) e.Fail("scale must be positive");
    f->positionXPlus = e.Number("positionXPlus", 0.0f);
    f->positionYPlus = e.Number("positionYPlus", 0.0f);
    f->rotateY = e.Number("rotateY", 0.0f);
    f->colorA = e.Color("colorA");
    f->colorB = e.Color("colorB");
    f->bodyColor = e.Color("body");
    std::string shape = e.String("shape");
    // Without ok(), a missing shape would be looked up as an empty name.
    if (e.ok() && !FruitShapeFromName(shape, &f->shape)) e.Fail("unknown shape " + Quote(shape));
    f->size = e.Vec3("size");
    if (e.ok() && !(f->size.x > 0.0f && f->size.y > 0.0f && f->size.z > 0.0f))
      e.Fail("\"size\" must be positive");
    f->pieces = e.Integer("pieces", 2, 4);
    // The one test for all the fields above. An item holding placeholder values never gets past
    // it.
    if (!e.ok()) return Fault(fileName, e.error());
    anyPreunlocked = anyPreunlocked || f->isPreunlocked;
    fruit.push_back(std::move(f));
  }
  // Counted after the loop, so a fault inside an entry is reported before a shortage of entries.
  if (fruit.size() < static_cast<size_t>(kMinFruit))
    return Fault(fileName, CountFault(kMinFruit, fruit.size(), "fruit"));
  if (!anyPreunlocked) return Fault(fileName, "no fruit is pre-unlocked; at least one must be");
  // Nothing can be refused from here on. `out` takes ownership in file order.
  for (auto& f : fruit) out.Add(std::move(f));
  return {};
}

std::string ParseKnifeCatalogue(std::string_view text, std::string_view fileName, KnifeItems& out) {
  std::string error;
  std::optional<json> doc = ParseDocument(text, &error);
  if (!doc) return Fault(fileName, error);
  const json* list = TopList(*doc, "knives", &error);
  if (!list) return Fault(fileName, error);

  // Held back from `out` until every rule has passed, as with the fruit.
  std::vector<std::unique_ptr<KnifeSkin>> knives;
  for (size_t i = 0; i < list->size(); ++i) {
    Entry e((*list)[i], Where("knives", i));
    e.OnlyKeys({"asset", "name", "icon", "preunlocked", "blade", "handle", "shape"});
    std::string asset = e.String("asset", false);
    if (!e.ok()) return Fault(fileName, e.error());
    e.Named(asset);
    // Compares asset names only; two skins may share a display name.
    if (int j = EarlierWithName(knives, knives.size(), asset); j >= 0)
      return Fault(fileName, Where("knives", i) + ": duplicate asset name " + Quote(asset) + " (also " +
                                 Where("knives", static_cast<size_t>(j)) + ")");
    auto k = std::make_unique<KnifeSkin>(asset);
    k->displayName = e.String("name", false);
    k->icon = e.String("icon");
    k->isPreunlocked = e.Bool("preunlocked");
    k->bladeColor = e.Color("blade");
    k->handleColor = e.Color("handle");
    std::string shape = e.String("shape");
    if (e.ok() && !KnifeShapeFromName(shape, &k->shape)) e.Fail("unknown shape " + Quote(shape));
    if (!e.ok()) return Fault(fileName, e.error());
    knives.push_back(std::move(k));
  }
  if (knives.size() < static_cast<size_t>(kMinKnives))
    return Fault(fileName, CountFault(kMinKnives, knives.size(), "knife skins"));
  // ReadStoredSkins answers "Default" when no knife is stored, so that skin has to exist and be
  // unlocked from the start. The duplicate check leaves at most one match.
  const KnifeSkin* def = nullptr;
  for (const auto& k : knives)
    if (k->name() == "Default") def = k.get();
  if (!def) return Fault(fileName, "no knife skin has the asset name \"Default\"");
  if (!def->isPreunlocked) return Fault(fileName, "the knife skin \"Default\" must be pre-unlocked");
  for (auto& k : knives) out.Add(std::move(k));
  return {};
}

std::string ParseThemes(std::string_view text, std::string_view fileName,
                        std::vector<engine::Gradient>& out) {
  std::string error;
  std::optional<json> doc = ParseDocument(text, &error);
  if (!doc) return Fault(fileName, error);
  const json* list = TopList(*doc, "themes", &error);
  if (!list) return Fault(fileName, error);

  std::vector<engine::Gradient> themes;
  for (size_t i = 0; i < list->size(); ++i) {
    const json& item = (*list)[i];
    Entry e(item, Where("themes", i));
    e.OnlyKeys({"name", "keys"});
    std::string name = e.String("name", false);
    if (!e.ok()) return Fault(fileName, e.error());
    e.Named(name);
    // Gradients are held by value, so EarlierWithName, which goes through pointers, does not fit
    // here.
    for (size_t j = 0; j < themes.size(); ++j)
      if (themes[j].name() == name)
        return Fault(fileName, Where("themes", i) + ": duplicate theme name " + Quote(name) + " (also " +
                                   Where("themes", j) + ")");
    const json* keys = e.Field("keys", true);
    // A null `keys` has already been recorded by Field. The test of ok() below then returns before
    // the loop dereferences it.
    if (keys && (!keys->is_array() || keys->size() < 2 || keys->size() > 4))
      e.Fail("\"keys\" must be an array of 2 to 4 colour keys");
    if (!e.ok()) return Fault(fileName, e.error());
    std::vector<engine::GradientColorKey> parsed;
    float lastTime = 0.0f;
    for (size_t k = 0; k < keys->size(); ++k) {
      const json& key = (*keys)[k];
      const std::string where = Where("themes", i) + " " + Quote(name) + " keys[" + std::to_string(k) + "]";
      if (!key.is_object()) return Fault(fileName, where + ": must be an object");
      // Each key gets its own Entry, whose prefix names the theme and the key's index, and so its
      // own first fault.
      Entry ke(key, where);
      ke.OnlyKeys({"time", "color"});
      engine::GradientColorKey gk;
      gk.time = ke.Number("time");
      if (ke.ok() && !(gk.time >= 0.0f && gk.time <= 1.0f)) ke.Fail("\"time\" must be 0 to 1");
      // Equal times are accepted: 0, 0.5, 0.5, 1 passes, while 0, 0.6, 0.4 fails at keys[2]. The
      // keys are not sorted here, so the file must list them in order.
      if (ke.ok() && k > 0 && gk.time < lastTime) ke.Fail("\"time\" must not be less than the key before");
      gk.color = ke.Color("color");
      if (!ke.ok()) return Fault(fileName, ke.error());
      lastTime = gk.time;
      parsed.push_back(gk);
    }
    themes.emplace_back(std::move(parsed), name);
  }
  if (themes.size() < static_cast<size_t>(kMinThemes))
    return Fault(fileName, CountFault(kMinThemes, themes.size(), "themes"));
  // Replaces whatever `out` held, where the two catalogue parsers add to theirs.
  out = std::move(themes);
  return {};
}

std::string LoadFruitCatalogue(const std::string& path, FoodItems& out) {
  std::string text;
  if (std::string err = ReadText(path, &text); !err.empty()) return err;
  // The path doubles as the file name that starts each fault.
  return ParseFruitCatalogue(text, path, out);
}

std::string LoadKnifeCatalogue(const std::string& path, KnifeItems& out) {
  std::string text;
  if (std::string err = ReadText(path, &text); !err.empty()) return err;
  return ParseKnifeCatalogue(text, path, out);
}

std::string LoadThemes(const std::string& path, std::vector<engine::Gradient>& out) {
  std::string text;
  if (std::string err = ReadText(path, &text); !err.empty()) return err;
  return ParseThemes(text, path, out);
}

// Stops at the first file with a fault and returns its text. The files before it are already in
// `out` by then, so `out` is complete only when the result is empty.
std::string LoadLevelCatalogues(const std::string& folder, LevelCatalogues& out) {
  if (std::string err = LoadFruitCatalogue(JoinPath(folder, kFruitFile), out.food); !err.empty()) return err;
  if (std::string err = LoadKnifeCatalogue(JoinPath(folder, kKnifeFile), out.knives); !err.empty())
    return err;
  return LoadThemes(JoinPath(folder, kThemeFile), out.themes);
}

std::string DefaultAssetFolder() {
  return TWINCHOP_ASSET_DIR;
}
