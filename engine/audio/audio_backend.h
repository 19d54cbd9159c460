// What the engine asks of whatever makes the sound (the OpenAL backend on devices, NullAudioBackend in
// tests and headless runs). Commands arrive on the main thread, stamped with the frame they were given in.
// Volumes are the source's own (0..1, 0 when muted, times the one-shot's scale); the backend multiplies in
// the output group's EffectiveGain and keeps following the mixer's parameter changes.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace engine {

class AudioClip;
class AudioMixer;
class AudioMixerGroup;
enum class MixerTarget;

using AudioSourceId = uint32_t;  // 0 is never a source

struct AudioStamp {
  double time = 0;  // the engine's (scaled) time of the frame, seconds
  int64_t frame = 0;
};

struct AudioPlayCommand {
  AudioSourceId source = 0;
  std::string_view sourceName;            // the source's object; valid during the call only
  std::shared_ptr<const AudioClip> clip;  // never null
  float volume = 1.0f;
  float pitch = 1.0f;  // playback speed
  bool loop = false;
  bool oneShot = false;    // a one-shot adds a voice; a main play replaces the source's main voice
  float startTime = 0.0f;  // seconds into the clip
  const AudioMixerGroup* group = nullptr;  // output group, or null for the device directly
  AudioStamp at;
};

struct AudioMixerChange {
  const AudioMixer* mixer = nullptr;
  const AudioMixerGroup* group = nullptr;
  std::string_view parameter;
  MixerTarget target;
  float value = 0;
  AudioStamp at;
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;

  virtual void Play(const AudioPlayCommand& command) = 0;
  virtual void Stop(AudioSourceId source, AudioStamp at) = 0;   // every voice of the source
  virtual void Pause(AudioSourceId source, AudioStamp at) = 0;  // the main voice only
  virtual void UnPause(AudioSourceId source, AudioStamp at) = 0;
  // Pitch and volume apply to every voice of the source, the sounding one-shots included.
  virtual void SetPitch(AudioSourceId source, float pitch, AudioStamp at) = 0;
  virtual void SetVolume(AudioSourceId source, float volume, AudioStamp at) = 0;
  virtual void SetMixerParameter(const AudioMixerChange& change) = 0;
  // The source is gone: its voices stop and its id is not used again.
  virtual void ReleaseSource(AudioSourceId source, AudioStamp at) = 0;
};

}  // namespace engine
