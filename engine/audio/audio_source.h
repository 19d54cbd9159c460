// A component that plays clips: one main clip (Play / Pause / Stop, optionally looping) and any number of
// overlapping one-shots (PlayOneShot). Its commands go to the engine's AudioSystem backend, with its volume,
// pitch and output group. The playback position follows real time (frame time unscaled) times the pitch.
// Disabling the source or deactivating its object stops it. Settings are copied with the component;
// playback state is not.
#pragma once

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/scene/component.h"

#include <memory>
#include <vector>

namespace engine {

class AudioSystem;

class AudioSource : public ComponentOf<AudioSource> {
 public:
  AudioSource();
  AudioSource(const AudioSource& other);

  // --- settings ---
  const std::shared_ptr<const AudioClip>& clip() const { return clip_; }
  void clip(std::shared_ptr<const AudioClip> clip);  // a new clip stops the source (as Stop)
  float volume() const { return volume_; }           // 0..1, default 1
  void volume(float v);
  float pitch() const { return pitch_; }  // playback speed, default 1
  void pitch(float p);                    // non-finite values are ignored
  bool loop() const { return loop_; }     // read when the main clip starts
  void loop(bool on) { loop_ = on; }
  bool mute() const { return mute_; }
  void mute(bool on);
  bool playOnAwake() const { return playOnAwake_; }  // default false: start the clip each time it is enabled
  void playOnAwake(bool on) { playOnAwake_ = on; }
  const std::shared_ptr<AudioMixerGroup>& outputAudioMixerGroup() const { return group_; }
  void outputAudioMixerGroup(std::shared_ptr<AudioMixerGroup> group);  // used by the next plays

  // --- playback ---
  void Play();   // the clip from the beginning (restarts it when already playing)
  void Stop();   // the clip and every one-shot
  void Pause();  // the main clip only; one-shots play out
  void UnPause();
  // Plays `clip` once at volume() * volumeScale, over whatever else plays; clip() is not changed.
  void PlayOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale = 1.0f);

  bool isPlaying() const { return (playing_ && !paused_) || !oneShots_.empty(); }  // main clip or a one-shot
  bool isPaused() const { return paused_; }
  float playbackTime() const { return position_; }  // seconds into the main clip
  int oneShotsPlaying() const { return static_cast<int>(oneShots_.size()); }
  AudioSourceId id() const { return id_; }  // 0 until the source first sends a command

  void Update() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  AudioSystem& System();
  AudioBackend& Backend();
  AudioSourceId Id();
  float SentVolume() const { return mute_ ? 0.0f : volume_; }
  bool CanPlay(const char* what) const;

  std::shared_ptr<const AudioClip> clip_;
  float volume_ = 1.0f;
  float pitch_ = 1.0f;
  bool loop_ = false;
  bool mute_ = false;
  bool playOnAwake_ = false;
  std::shared_ptr<AudioMixerGroup> group_;

  AudioSystem* system_ = nullptr;
  AudioSourceId id_ = 0;
  bool playing_ = false;
  bool paused_ = false;
  float position_ = 0.0f;
  static constexpr size_t kOneShotsReserved = 8;  // one-shots sounding at once before the list grows
  std::vector<float> oneShots_;                   // seconds of clip left for each sounding one-shot
};

}  // namespace engine
