// Music and effects.
#include "game/screens/sound_manager.h"

#include "engine/audio/audio_mixer.h"

// Both play paths first wait for pending clips, then hand theirs to its source if one is set.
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
}

void SoundManager::ChangeSoundSpeed(int combo) {
  // Combo 1 gives 1.0; combo 41 gives 1.5, and the mixer then receives about 0.67.
  float factor = 1.0f + (static_cast<float>(combo) - 1.0f) / 80.0f;
  if (!musicSource) return;
  musicSource->pitch(factor);
  if (const auto& group = musicSource->outputAudioMixerGroup()) group->audioMixer().SetFloat("Pitch", 1.0f / factor);
}
