// The game's fixed vocabulary: scene names, tags, shop names, animation parameters, preference keys and
// reward identifiers.
#pragma once

#include <string_view>

// Holds the fixed strings that code and data must spell alike, grouped as scene vocabulary,
// preference keys and reward identifiers. They are compile-time views of literals, so they need no
// set-up and stay valid for the whole run. The deleted constructors make the structs plain name
// holders.
struct Const {
  Const() = delete;
  static constexpr std::string_view SceneGame = "Game";
  static constexpr std::string_view TagUnTag = "Untagged";
  static constexpr std::string_view TagSlice = "Slice";
  static constexpr std::string_view TagSliced = "Sliced";
  static constexpr std::string_view TagSliceParent = "SliceParent";
  static constexpr std::string_view TagDesk = "Desk";
  static constexpr std::string_view TagMetal = "Metal";
  static constexpr std::string_view TagFinish = "Finish";
  static constexpr std::string_view ShopKnife = "ShopKnife";
  static constexpr std::string_view ShopFruit = "ShopFruit";
  // An animation parameter's name contains a space here; the text has to match exactly, not the
  // constant's name.
  static constexpr std::string_view AnimSlicingSpeed = "Slicing Speed";
  static constexpr std::string_view AnimBoolAlive = "Alive";
  // Same text as TagSlice, as AnimStateFinish repeats TagFinish: tags and animation states are
  // separate sets of names, so change each on its own.
  static constexpr std::string_view AnimStateSlice = "Slice";
  static constexpr std::string_view AnimStateIdle = "Idle";
  static constexpr std::string_view AnimStateHit = "Hit";
  static constexpr std::string_view AnimStateBreak = "Break";
  static constexpr std::string_view AnimStateFinish = "Finish";
  static constexpr float NetworkTimeout = 5.0f;  // seconds the boot screen waits for remote tuning
  static inline const int NumOfNativeAds = 2;    // native ads kept loaded at once
};

// Names under which values lie in the preference store. Changing a text orphans what players have
// saved: with another Level key, GameData::LoadGame would find nothing and start at level 1.
struct Keys {
  Keys() = delete;
  static constexpr std::string_view Money = "Money";
  static constexpr std::string_view Level = "Level";
  static constexpr std::string_view BestScore = "BestScore";
  static constexpr std::string_view Vibration = "Vibration";
  static constexpr std::string_view Sounds = "Sounds";
  static constexpr std::string_view Music = "Music";
  static constexpr std::string_view Rated = "Rated";
  static constexpr std::string_view ShowRatePopupDay = "ShowRatePopupDay";
  static constexpr std::string_view PlayedDay = "PlayedDay";
  static constexpr std::string_view PlayedStartDay = "PlayedStartDay";
  static constexpr std::string_view WinCounterOnDay = "WinCounterOnDay";
};

// Reward identifiers, compared by exact string equality.
struct Product {
  Product() = delete;
  static constexpr std::string_view Continue = "Continue";
  static constexpr std::string_view ClaimExtra = "ClaimExtra";
  static constexpr std::string_view PlusCoin = "PlusCoin";
};
