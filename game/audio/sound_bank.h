// The game's sounds, synthesised by our own code at start: three looping music tracks (menu, play, game
// over), the rage layer over the play track, the seven effects and the chop's voice (cuts, combo chimes,
// the combo lost). Everything is mono PCM at kSampleRate, built deterministically (the same
// samples on every run), so no sample file ships with the game.
#pragma once

#include "engine/audio/audio_clip.h"

#include <array>
#include <memory>

class SoundManager;

// The tempo and length of a music loop; each loop is exactly `bars` bars of 4/4, so it repeats on the beat.
struct MusicTrackInfo {
  const char* clipName;
  int bpm;
  int bars;
};

class SoundBank {
 public:
  using Clip = std::shared_ptr<const engine::AudioClip>;

  static constexpr int kSampleRate = 44100;
  static constexpr MusicTrackInfo kMenuTrack{"music_menu", 105, 8};
  static constexpr MusicTrackInfo kPlayTrack{"music_play", 140, 16};
  static constexpr MusicTrackInfo kGameOverTrack{"music_game_over", 90, 4};
  static constexpr MusicTrackInfo kRageTrack{"music_rage", kPlayTrack.bpm, kPlayTrack.bars};

  static constexpr int kCutVariants =
      3;  // takes of the cut, played in turn so a run of cuts is not a machine gun
  static constexpr int kComboLevels = 5;  // one pitch of the cut per combo level
  static constexpr int kCutClips = kCutVariants * kComboLevels;
  static constexpr int kComboUpClips = kComboLevels - 1;  // a chime for each step up: to combo 2, 3, 4 and 5
  static constexpr int kSingleClips = 12;  // four music clips, seven effects and the combo lost
  static constexpr int kClipCount = kSingleClips + kCutClips + kComboUpClips;

  // Renders every clip (a few tenths of a second of work in an optimised build).
  static SoundBank Build();
  // Every clip by its name and length, without samples: what the sound player holds until the bank is
  // built, and for good where nobody listens (headless runs). The lengths are the built clips' own.
  static SoundBank Placeholders();

  // Gives the sound player every clip.
  void Fill(SoundManager& sound) const;
  // Every clip, music first, for preloading into a backend.
  std::array<Clip, kClipCount> All() const;

  Clip musicMenu, musicPlay, musicGameOver;
  Clip musicRage;  // the play track's rage layer: the same length and tempo, so the two stay locked together
  Clip button, win, loseRight, loseLeft, buy, notEnoughMoney, hit;
  std::array<Clip, kCutClips> cuts;         // [(combo - 1) * kCutVariants + take], "cut_<combo>_<take>"
  std::array<Clip, kComboUpClips> comboUp;  // [combo - 2], "combo_up_<combo>"
  Clip comboLost;
};
