// NullAudioBackend: the record of what would have been played.
#include "engine/audio/null_audio_backend.h"

#include "engine/audio/audio_clip.h"

namespace engine {

// Records each command as an event instead of making sound, for callers to inspect afterwards. The
// command methods go through Add, which fills in the kind, time, frame and source, and then set
// the extra fields their kind needs on the returned event. Once the limit is reached the earliest
// events are kept and new ones are only counted; Add then returns a scratch event, so callers can
// write their fields without checking.
AudioEvent& NullAudioBackend::Add(AudioEvent::Kind kind, AudioSourceId source, AudioStamp at) {
  if (events_.size() >= maxEvents_) {
    ++dropped_;
    // Reset each time so that no fields from an earlier dropped event remain.
    overflow_ = AudioEvent();
    return overflow_;
  }
  AudioEvent& e = events_.emplace_back();
  e.kind = kind;
  e.time = at.time;
  e.frame = at.frame;
  e.source = source;
  return e;
}

void NullAudioBackend::Play(const AudioPlayCommand& c) {
  AudioEvent& e = Add(c.oneShot ? AudioEvent::Kind::OneShot : AudioEvent::Kind::Play, c.source, c.at);
  // The view is valid only during the call, so the record needs its own copy.
  e.sourceName = std::string(c.sourceName);
  e.clip = c.clip ? c.clip->name() : std::string();
  e.pitch = c.pitch;
  e.volume = c.volume;
  e.loop = c.loop;
  e.group = c.group ? c.group->name() : std::string();
}

void NullAudioBackend::Stop(AudioSourceId source, AudioStamp at) {
  Add(AudioEvent::Kind::Stop, source, at);
}

void NullAudioBackend::Pause(AudioSourceId source, AudioStamp at) {
  Add(AudioEvent::Kind::Pause, source, at);
}

void NullAudioBackend::UnPause(AudioSourceId source, AudioStamp at) {
  Add(AudioEvent::Kind::UnPause, source, at);
}

void NullAudioBackend::SetPitch(AudioSourceId source, float pitch, AudioStamp at) {
  Add(AudioEvent::Kind::Pitch, source, at).pitch = pitch;
}

void NullAudioBackend::SetVolume(AudioSourceId source, float volume, AudioStamp at) {
  Add(AudioEvent::Kind::Volume, source, at).volume = volume;
}

void NullAudioBackend::SetMixerParameter(const AudioMixerChange& c) {
  // Mixer changes belong to no source, hence id 0.
  AudioEvent& e = Add(AudioEvent::Kind::MixerParameter, 0, c.at);
  // Names are stored rather than pointers, so the record stays readable after the mixer is gone.
  e.mixer = c.mixer ? c.mixer->name() : std::string();
  e.group = c.group ? c.group->name() : std::string();
  e.parameter = std::string(c.parameter);
  e.value = c.value;
}

void NullAudioBackend::ReleaseSource(AudioSourceId source, AudioStamp at) {
  Add(AudioEvent::Kind::Release, source, at);
}

std::vector<AudioEvent> NullAudioBackend::EventsOf(AudioEvent::Kind kind) const {
  // Returns copies in recorded order; dropped events can't appear here.
  std::vector<AudioEvent> out;
  for (const AudioEvent& e : events_)
    if (e.kind == kind) out.push_back(e);
  return out;
}

}  // namespace engine
