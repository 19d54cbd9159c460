// The sound player's template as the program makes it: the mixer's groups and volume parameters, the
// effects, music and rage sources, and SoundManager holding named placeholder clips (the sound bank gives
// them samples where a player listens). The composition root copies it once into the project scene.
#pragma once

namespace engine {
class AudioMixer;
class GameObject;
class Scene;
}  // namespace engine

// Adds the "Music" and "Sounds" groups and the "Pitch", "MusicVolume" and "SoundsVolume" parameters to
// `mixer`, and makes the template object "SoundManager" in `scene` (the assets scene, where it stays
// dormant).
engine::GameObject& BuildSoundManagerTemplate(engine::Scene& scene, engine::AudioMixer& mixer);
