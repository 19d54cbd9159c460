// Loads the fruit and knife catalogues and the colour themes from the JSON files in assets/ (a format of
// our own: no name read from a file decides what is constructed). Every rule is checked; a file that
// breaks one yields ONE line "<file>: <fault>" for the caller to print (the program then exits with 2).
// The loader never exits, never throws, and leaves its output untouched on failure.
//
// assets/fruit.json:  {"format": 1, "fruit": [ {
//     "asset": "Default", "name": "Apple", "icon": "fruit_apple", "preunlocked": true,
//     "distance": 1.3,                       positive, scene units along the run
//     "scale": 1, "positionXPlus": 0, "positionYPlus": 0, "rotateY": 0,   optional (these defaults)
//     "colorA": "#c62828", "colorB": "#ff8a80",   juice; colours are "#RRGGBB" or "#RRGGBBAA"
//     "body": "#e53935", "shape": "sphere", "size": [0.5, 0.5, 0.5], "pieces": 2 } ] }
//   shapes: sphere ellipsoid banana pear cone cylinder; pieces 2..4; scale and size positive.
// assets/knives.json: {"format": 1, "knives": [ {
//     "asset": "Default", "name": "Chef", "icon": "knife_chef", "preunlocked": true,
//     "blade": "#cfd8dc", "handle": "#5d4037", "shape": "chef" } ] }
//   shapes: chef cleaver santoku dagger bread machete; one knife has the asset "Default", pre-unlocked.
// assets/themes.json: {"format": 1, "themes": [ {
//     "name": "Sunset", "keys": [ {"time": 0, "color": "#ff7e5f"}, {"time": 1, "color": "#feb47b"} ] } ] }
//   2..4 keys per theme, times in 0..1 and not decreasing; the first colour is the level's fog.
// Common rules: unknown fields are faults (they are typos); asset names are non-empty and unique
// within their file; at least kMinFruit fruit (one pre-unlocked), kMinKnives knives, kMinThemes themes.
#pragma once

#include "engine/render/gradient.h"
#include "game/level/food_items.h"
#include "game/level/knife_items.h"

#include <string>
#include <string_view>
#include <vector>

inline constexpr std::string_view kFruitFile = "fruit.json";
inline constexpr std::string_view kKnifeFile = "knives.json";
inline constexpr std::string_view kThemeFile = "themes.json";
inline constexpr int kCatalogueFormat = 1;
inline constexpr int kMinFruit = 8;
inline constexpr int kMinKnives = 8;
inline constexpr int kMinThemes = 5;
inline constexpr size_t kMaxCatalogueBytes = 1u << 20;  // a larger file is a fault

// Everything the level needs from assets/, loaded once at start; it outlives scenes.
struct LevelCatalogues {
  FoodItems food;
  KnifeItems knives;
  std::vector<engine::Gradient> themes;
};

// "" on success. `fileName` is what the error line names. On success the items are appended to `out`
// (meant for an empty catalogue); on failure `out` is unchanged.
std::string ParseFruitCatalogue(std::string_view text, std::string_view fileName, FoodItems& out);
std::string ParseKnifeCatalogue(std::string_view text, std::string_view fileName, KnifeItems& out);
std::string ParseThemes(std::string_view text, std::string_view fileName, std::vector<engine::Gradient>& out);

// The same, reading the file at `path` (named by `path` in the error line).
std::string LoadFruitCatalogue(const std::string& path, FoodItems& out);
std::string LoadKnifeCatalogue(const std::string& path, KnifeItems& out);
std::string LoadThemes(const std::string& path, std::vector<engine::Gradient>& out);

// The three files of `folder`, in the order fruit, knives, themes; the first fault is returned.
std::string LoadLevelCatalogues(const std::string& folder, LevelCatalogues& out);

// The assets/ folder of the source tree this program was built from.
std::string DefaultAssetFolder();
