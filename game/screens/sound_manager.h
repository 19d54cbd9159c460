// The game's one sound player: a source for effects (one-shots that overlap freely) and one for music,
// which switches between the menu, play and game-over tracks and speeds up with the combo while the
// music mixer's "Pitch" receives the inverse factor.
#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/scene/component.h"

class SoundManager : public engine::ComponentOf<SoundManager> {
 public:
  using Clip = std::shared_ptr<const engine::AudioClip>;

  // Settings of the template.
  engine::AudioSource* audioSource = nullptr;
  engine::AudioSource* musicSource = nullptr;  // its output group's mixer exposes "Pitch"
  Clip musicMenu, musicPlay, musicGameOver;
  Clip buttonSound, winSound, loseRightSound, loseLeftSound, buySound, notEnoughMoneySound, hitSound;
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

  void OnCloned(const engine::CloneMap& map) override {
    audioSource = map.MapComponent(audioSource);
    musicSource = map.MapComponent(musicSource);
  }

 private:
  void SwitchMusic(const Clip& clip);
  void AwaitClips() {
    if (awaitClips) std::exchange(awaitClips, nullptr)();
  }
};
