// A backend that makes no sound and records every command, for tests and for the run report.
// The record keeps the first maxEvents() commands (default 100000) and counts the rest as dropped.
#pragma once

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_mixer.h"

#include <string>
#include <vector>

namespace engine {

struct AudioEvent {
  enum class Kind { Play, OneShot, Stop, Pause, UnPause, Pitch, Volume, MixerParameter, Release };
  Kind kind = Kind::Play;
  double time = 0;
  int64_t frame = 0;
  AudioSourceId source = 0;
  std::string sourceName;  // Play / OneShot
  std::string clip;        // Play / OneShot
  float pitch = 1.0f;      // Play / OneShot / Pitch
  float volume = 1.0f;     // Play / OneShot / Volume
  bool loop = false;       // Play
  std::string group;       // Play / OneShot (output group), MixerParameter
  std::string mixer;       // MixerParameter
  std::string parameter;   // MixerParameter
  float value = 0;         // MixerParameter

  bool oneShot() const { return kind == Kind::OneShot; }
};

class NullAudioBackend : public AudioBackend {
 public:
  void Play(const AudioPlayCommand& command) override;
  void Stop(AudioSourceId source, AudioStamp at) override;
  void Pause(AudioSourceId source, AudioStamp at) override;
  void UnPause(AudioSourceId source, AudioStamp at) override;
  void SetPitch(AudioSourceId source, float pitch, AudioStamp at) override;
  void SetVolume(AudioSourceId source, float volume, AudioStamp at) override;
  void SetMixerParameter(const AudioMixerChange& change) override;
  void ReleaseSource(AudioSourceId source, AudioStamp at) override;

  const std::vector<AudioEvent>& events() const { return events_; }
  // The events of one kind, in order (a copy, for tests and reports).
  std::vector<AudioEvent> EventsOf(AudioEvent::Kind kind) const;
  void Clear() {
    events_.clear();
    dropped_ = 0;
  }
  size_t maxEvents() const { return maxEvents_; }
  void maxEvents(size_t n) { maxEvents_ = n; }
  size_t dropped() const { return dropped_; }

 private:
  AudioEvent& Add(AudioEvent::Kind kind, AudioSourceId source, AudioStamp at);

  std::vector<AudioEvent> events_;
  AudioEvent overflow_;  // written to once the record is full
  size_t maxEvents_ = 100000;
  size_t dropped_ = 0;
};

}  // namespace engine
