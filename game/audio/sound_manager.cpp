// Music and effects.
#include "game/audio/sound_manager.h"

#include "engine/audio/audio_mixer.h"
#include "engine/engine.h"

#include <algorithm>

void SoundManager::PlaySound(const Clip& clip) {
  AwaitClips();  // `clip` is one of the fields it fills
  if (audioSource && clip) audioSource->PlayOneShot(clip, 1.0f);
}

void SoundManager::SwitchMusic(const Clip& clip) {
  AwaitClips();
  if (!musicSource) return;
  musicSource->Stop();
  musicSource->clip(clip);
  musicSource->Play();
  // The rage layer runs under the run's tune only, started with it so the two keep the same beat; it
  // stays silent until rage mode asks for it.
  if (!rageSource) return;
  rageSource->Stop();
  rageOn = false;
  rageLevel = 0.0f;
  rageSource->volume(0.0f);
  if (clip && clip == musicPlay && musicRage) {
    rageSource->clip(musicRage);
    rageSource->pitch(musicSource->pitch());
    rageSource->Play();
  }
}

void SoundManager::PlayCut(int combo) {
  const int level = std::clamp(combo, 1, kComboLevels);
  const int take = static_cast<int>(cutCount++ % kCutVariants);
  PlaySound(cutSounds[static_cast<size_t>((level - 1) * kCutVariants + take)]);
}

void SoundManager::PlayComboUp(int combo) {
  if (combo < 2 || combo > kComboLevels) return;
  PlaySound(comboUpSounds[static_cast<size_t>(combo - 2)]);
}

void SoundManager::PlayComboLost() {
  PlaySound(comboLostSound);
}

void SoundManager::RageLayer(bool on) {
  rageOn = on && rageSource && rageSource->isPlaying();
}

void SoundManager::Update() {
  const float target = rageOn ? 1.0f : 0.0f;
  if (!rageSource || rageLevel == target) return;
  const float step = rageFadeSeconds > 0 ? time().unscaledDeltaTime / rageFadeSeconds : 1.0f;
  rageLevel = rageLevel < target ? std::min(target, rageLevel + step) : std::max(target, rageLevel - step);
  rageSource->volume(rageLevel);
}

void SoundManager::ChangeSoundSpeed(int combo) {
  float factor = 1.0f + (static_cast<float>(combo) - 1.0f) / 80.0f;
  if (!musicSource) return;
  musicSource->pitch(factor);
  if (rageSource) rageSource->pitch(factor);
  if (const auto& group = musicSource->outputAudioMixerGroup())
    group->audioMixer().SetFloat("Pitch", 1.0f / factor);
}
