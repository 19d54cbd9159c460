// AudioSource: playback state and the commands it sends.
#include "engine/audio/audio_source.h"

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/engine.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Tracks what one source is playing and turns calls on it into backend commands. Setters store the
// new value and, for volume, pitch and mute, also send it when there is sound to affect. The
// backend reports nothing back, so Update estimates progress from frame time and decides by itself
// when the main clip and the one-shots are over. The audio system and the source id are obtained
// on first use, and an id of 0 means no command has been sent.
AudioSource::AudioSource() {
  oneShots_.reserve(kOneShotsReserved);
}

// Only settings are listed, so the copy starts silent and takes its own id; sharing one would let
// either source control the other's voices.
AudioSource::AudioSource(const AudioSource& o)
    : ComponentOf<AudioSource>(o),
      clip_(o.clip_),
      volume_(o.volume_),
      pitch_(o.pitch_),
      loop_(o.loop_),
      mute_(o.mute_),
      playOnAwake_(o.playOnAwake_),
      group_(o.group_) {
  oneShots_.reserve(kOneShotsReserved);
}

AudioSystem& AudioSource::System() {
  if (!system_) system_ = &AudioSystem::Of(engine());
  return *system_;
}

AudioBackend& AudioSource::Backend() {
  return System().backend();
}

AudioSourceId AudioSource::Id() {
  if (id_ == 0) id_ = System().NewSourceId();
  return id_;
}

bool AudioSource::CanPlay(const char* what) const {
  if (isActiveAndEnabled()) return true;
  Log::Get().Warning(std::string("AudioSource on ") + gameObject().name() + ": " + what +
                     " on a disabled or inactive source is ignored");
  return false;
}

void AudioSource::clip(std::shared_ptr<const AudioClip> c) {
  if (c == clip_) return;
  // One-shots sounding alone survive a clip change, but when the main clip is playing or paused,
  // Stop ends them too.
  if (playing_ || paused_) Stop();
  clip_ = std::move(c);
}

void AudioSource::volume(float v) {
  if (!std::isfinite(v)) return;
  v = std::clamp(v, 0.0f, 1.0f);
  // Compared after clamping, so setting 1.5 on a source already at 1 sends nothing.
  if (v == volume_) return;
  volume_ = v;
  if (id_ != 0 && isPlaying()) Backend().SetVolume(id_, SentVolume(), System().Now());
}

void AudioSource::pitch(float p) {
  if (!std::isfinite(p) || p == pitch_) return;
  pitch_ = p;
  if (id_ != 0 && (isPlaying() || paused_)) Backend().SetPitch(id_, pitch_, System().Now());
}

void AudioSource::mute(bool on) {
  if (on == mute_) return;
  mute_ = on;
  if (id_ != 0 && isPlaying()) Backend().SetVolume(id_, SentVolume(), System().Now());
}

void AudioSource::outputAudioMixerGroup(std::shared_ptr<AudioMixerGroup> group) {
  group_ = std::move(group);
}

void AudioSource::Play() {
  if (!CanPlay("Play")) return;
  if (!clip_) {
    Log::Get().Warning("AudioSource on " + gameObject().name() + ": Play without a clip");
    return;
  }
  // Attached before the play command, so the backend knows the mixer's parameter values when the
  // voice starts.
  if (group_) System().Attach(group_->audioMixer());
  AudioPlayCommand c;
  c.source = Id();
  c.sourceName = gameObject().name();
  c.clip = clip_;
  c.volume = SentVolume();
  c.pitch = pitch_;
  c.loop = loop_;
  c.group = group_.get();
  c.at = System().Now();
  Backend().Play(c);
  // No Stop is needed before a restart, since a main play replaces the source's main voice.
  playing_ = true;
  paused_ = false;
  position_ = 0;
}

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale) {
  if (!CanPlay("PlayOneShot")) return;
  if (!oneShot) {
    Log::Get().Error("AudioSource on " + gameObject().name() + ": PlayOneShot without a clip");
    return;
  }
  if (group_) System().Attach(group_->audioMixer());
  AudioPlayCommand c;
  c.source = Id();
  c.sourceName = gameObject().name();
  // The scale has no upper limit: volume 0.5 with scale 3 sends 1.5. A negative scale gives 0, and
  // a non-finite one counts as 1.
  c.volume = SentVolume() * (std::isfinite(volumeScale) ? std::max(0.0f, volumeScale) : 1.0f);
  c.pitch = pitch_;
  c.oneShot = true;
  c.group = group_.get();
  c.at = System().Now();
  // Stored as clip seconds, not real time, so later pitch changes are accounted for in Update. It
  // must be read before the clip is moved into the command.
  oneShots_.push_back(oneShot->length());
  c.clip = std::move(oneShot);
  Backend().Play(c);
}

void AudioSource::Stop() {
  // OnDisable calls this unconditionally, so an idle source returns here without sending a
  // command.
  if (!playing_ && !paused_ && oneShots_.empty()) return;
  playing_ = paused_ = false;
  position_ = 0;
  oneShots_.clear();
  if (id_ != 0) Backend().Stop(id_, System().Now());
}

void AudioSource::Pause() {
  if (!playing_ || paused_) return;
  paused_ = true;
  Backend().Pause(Id(), System().Now());
}

void AudioSource::UnPause() {
  if (!paused_) return;
  paused_ = false;
  Backend().UnPause(Id(), System().Now());
}

void AudioSource::Update() {
  // Clip seconds consumed this frame: 0.02 s at pitch 2 is 0.04. At pitch 0 nothing advances, so
  // nothing ends.
  const float advance = time().unscaledDeltaTime * std::fabs(pitch_);
  if (playing_ && !paused_ && clip_) {
    position_ += advance;
    const float length = clip_->length();
    if (position_ >= length) {
      // The overshoot carries into the next round: 2.03 in a 2 s clip becomes 0.03. A zero-length
      // clip ends even when looping, because fmod by 0 would give NaN.
      if (loop_ && length > 0)
        position_ = std::fmod(position_, length);
      else {
        playing_ = false;  // the backend ends the voice by itself
        position_ = 0;
      }
    }
  }
  if (!oneShots_.empty()) {
    for (float& left : oneShots_) left -= advance;
    std::erase_if(oneShots_, [](float left) { return left <= 0; });
  }
}

void AudioSource::OnEnable() {
  if (playOnAwake_ && clip_) Play();
}

void AudioSource::OnDisable() {
  Stop();
}

void AudioSource::OnDestroy() {
  // Uses system_ directly, since System() could create an audio system just to release a source
  // that never sent anything.
  if (id_ != 0 && system_) system_->backend().ReleaseSource(id_, system_->Now());
}

}  // namespace engine
