// The audio of one engine: its backend (a NullAudioBackend until the platform sets a real one), source ids,
// and the mixers whose parameter changes go to the backend. Kept in the engine's project container, made
// on first need (AudioSystem::Of), so sources and mixers find it through their engine.
#pragma once

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_mixer.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class Engine;
class NullAudioBackend;

// What a mixer holds (weakly) to reach the system; it expires with the system.
struct AudioSystemLink {
  AudioSystem* system;
};

class AudioSystem {
 public:
  explicit AudioSystem(Engine& engine);
  ~AudioSystem();
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  static AudioSystem& Of(Engine& engine);
  static AudioSystem* Find(Engine& engine);  // null when not made yet

  AudioBackend& backend() { return *backend_; }
  // Replaces the backend (null: a NullAudioBackend); set it before anything plays, since voices already
  // started stay with the old one. The attached mixers' present values are sent to the new one.
  void SetBackend(std::unique_ptr<AudioBackend> backend);
  // The backend when it is the recording null one, else null.
  NullAudioBackend* recorder();

  // A new mixer attached to this system, and attaching one made elsewhere.
  std::shared_ptr<AudioMixer> CreateMixer(std::string name);
  void Attach(AudioMixer& mixer);

  AudioSourceId NewSourceId() { return ++lastSourceId_; }
  AudioStamp Now() const;

  // From AudioMixer: a parameter took a value.
  void OnMixerParameter(const AudioMixer& mixer, const AudioMixer::Parameter& parameter);

 private:
  Engine& engine_;
  std::unique_ptr<AudioBackend> backend_;
  std::shared_ptr<AudioSystemLink> link_;
  std::vector<std::weak_ptr<AudioMixer>> mixers_;
  AudioSourceId lastSourceId_ = 0;
};

}  // namespace engine
