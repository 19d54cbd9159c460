// The sound player's template, as the composition root copies it.
#include "game/audio/sound_player_template.h"

#include <memory>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/scene/scene.h"
#include "game/audio/sound_manager.h"

namespace {

// Placeholder sounds known by name and length; the desktop and web builds give them samples.
std::shared_ptr<const engine::AudioClip> NamedClip(const char* name, float seconds) {
  engine::AudioClipDef d;
  d.name = name;
  d.lengthSeconds = seconds;
  return engine::AudioClip::Create(std::move(d));
}

}  // namespace

// The sound player's template: effects and music sources, the music routed through the mixer's "Music"
// group whose "Pitch" takes the inverse of the music's speed-up, and the clips.
engine::GameObject& BuildSoundManagerTemplate(engine::Scene& assets, engine::AudioMixer& mixer) {
  auto musicGroup = mixer.AddGroup("Music");
  auto soundsGroup = mixer.AddGroup("Sounds");
  mixer.ExposeParameter("Pitch", *musicGroup, engine::MixerTarget::PitchShift, 1.0f);
  mixer.ExposeParameter("MusicVolume", *musicGroup, engine::MixerTarget::Volume, 0.0f);
  mixer.ExposeParameter("SoundsVolume", *soundsGroup, engine::MixerTarget::Volume, 0.0f);
  engine::GameObject& o = assets.CreateObject("SoundManager");
  auto& sfx = o.AddComponent<engine::AudioSource>();
  sfx.outputAudioMixerGroup(soundsGroup);
  auto& music = o.AddComponent<engine::AudioSource>();
  music.outputAudioMixerGroup(musicGroup);
  music.loop(true);
  auto& rage = o.AddComponent<engine::AudioSource>();
  rage.outputAudioMixerGroup(musicGroup);  // the Music switch silences the rage layer with the tune
  rage.loop(true);
  SoundManager& sound = o.AddComponent<SoundManager>();
  sound.audioSource = &sfx;
  sound.musicSource = &music;
  sound.rageSource = &rage;
  sound.musicMenu = NamedClip("music_menu", 18.2857f);
  sound.musicPlay = NamedClip("music_play", 27.4286f);
  sound.musicGameOver = NamedClip("music_game_over", 10.6667f);
  sound.buttonSound = NamedClip("button", 0.08f);
  sound.winSound = NamedClip("win", 1.2f);
  sound.loseRightSound = NamedClip("lose_right", 0.8f);
  sound.loseLeftSound = NamedClip("lose_left", 0.8f);
  sound.buySound = NamedClip("buy", 0.4f);
  sound.notEnoughMoneySound = NamedClip("not_enough_money", 0.4f);
  sound.hitSound = NamedClip("hit", 0.25f);
  sound.musicRage = NamedClip("music_rage", 27.4286f);
  for (int combo = 1; combo <= SoundManager::kComboLevels; ++combo)
    for (int take = 0; take < SoundManager::kCutVariants; ++take)
      sound.cutSounds[static_cast<size_t>((combo - 1) * SoundManager::kCutVariants + take)] =
          NamedClip(("cut_" + std::to_string(combo) + "_" + std::to_string(take)).c_str(), 0.14f);
  for (int combo = 2; combo <= SoundManager::kComboLevels; ++combo)
    sound.comboUpSounds[static_cast<size_t>(combo - 2)] = NamedClip(("combo_up_" + std::to_string(combo)).c_str(), 0.42f);
  sound.comboLostSound = NamedClip("combo_lost", 0.45f);
  return o;
}
