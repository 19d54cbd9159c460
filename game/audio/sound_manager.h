// The game's one sound player: a source for effects (one-shots that overlap freely) and one for music,
// which switches between the menu, play and game-over tracks and speeds up with the combo while the
// music mixer's "Pitch" receives the inverse factor. Under the run's music a rage layer fades in while
// rage mode is on, and each cut, combo step up and combo lost has its sound on the effects source.
#pragma once

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/scene/component.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

class SoundManager : public engine::ComponentOf<SoundManager> {
 public:
  using Clip = std::shared_ptr<const engine::AudioClip>;

  // Settings of the template.
  engine::AudioSource* audioSource = nullptr;
  engine::AudioSource* musicSource = nullptr;  // its output group's mixer exposes "Pitch"
  engine::AudioSource* rageSource = nullptr;   // the rage layer; in the music's group, looping
  Clip musicMenu, musicPlay, musicGameOver;
  Clip musicRage;  // as long as musicPlay and on its beat
  Clip buttonSound, winSound, loseRightSound, loseLeftSound, buySound, notEnoughMoneySound, hitSound;
  static constexpr int kCutVariants = 3;
  static constexpr int kComboLevels = 5;
  std::array<Clip, kCutVariants * kComboLevels> cutSounds;  // [(combo - 1) * kCutVariants + take]
  std::array<Clip, kComboLevels - 1> comboUpSounds;         // [combo - 2]
  Clip comboLostSound;
  float rageFadeSeconds = 0.4f;  // the rage layer's fade in and out
  // Set while the clips above are still being made on a worker: run once before anything plays, it waits
  // for them and fills them in, so that nothing plays a clip that is not finished.
  std::function<void()> awaitClips;

  void PlaySound(const Clip& clip);
  void PlayButton() { PlaySound(buttonSound); }
  void PlayWin() { PlaySound(winSound); }
  void PlayLoseRight() { PlaySound(loseRightSound); }
  void PlayLoseLeft() { PlaySound(loseLeftSound); }
  void PlayBuy() { PlaySound(buySound); }
  void PlayNotEnoughtMoney() { PlaySound(notEnoughMoneySound); }
  void PlayHit() { PlaySound(hitSound); }
  void OnMenu() { SwitchMusic(musicMenu); }
  void OnPlay() { SwitchMusic(musicPlay); }
  void OnGameOver() { SwitchMusic(musicGameOver); }
  void ChangeSoundSpeed(int combo);

  // The chop's voice. A cut takes the next of its takes in turn (no random draw, so replays keep their
  // random sequence), pitched by the combo; values out of 1..5 are clamped.
  void PlayCut(int combo);
  void PlayComboUp(int combo);  // the step up to `combo` (2..5)
  void PlayComboLost();
  // Rage mode on or off: the rage layer fades in or out under the run's music (only while it plays).
  void RageLayer(bool on);
  float RageLayerLevel() const { return rageLevel; }

  void Update() override;
  void OnCloned(const engine::CloneMap& map) override {
    audioSource = map.MapComponent(audioSource);
    musicSource = map.MapComponent(musicSource);
    rageSource = map.MapComponent(rageSource);
  }

 private:
  void SwitchMusic(const Clip& clip);
  void AwaitClips() {
    if (awaitClips) std::exchange(awaitClips, nullptr)();
  }

  uint32_t cutCount = 0;
  bool rageOn = false;
  float rageLevel = 0.0f;  // the layer's volume, 0..1, moving towards rageOn
};
