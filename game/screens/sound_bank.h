// The game's sounds, synthesised by our own code at start: three looping music tracks (menu, play, game
// over) and the seven effects. Everything is mono PCM at kSampleRate, built deterministically (the same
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

  // Renders every clip (a few tenths of a second of work in an optimised build).
  static SoundBank Build();

  // Gives the sound player its ten clips.
  void Fill(SoundManager& sound) const;
  // The ten clips, music first, for preloading into a backend.
  std::array<Clip, 10> All() const;

  Clip musicMenu, musicPlay, musicGameOver;
  Clip button, win, loseRight, loseLeft, buy, notEnoughMoney, hit;
};
