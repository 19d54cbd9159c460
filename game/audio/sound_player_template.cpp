// The sound player's template, as the composition root copies it.
#include "game/audio/sound_player_template.h"

#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/scene/scene.h"
#include "game/audio/sound_bank.h"
#include "game/audio/sound_manager.h"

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
  SoundBank::Placeholders().Fill(
      sound);  // named clips of the synthesised ones' lengths; the bank fills in samples
  return o;
}
