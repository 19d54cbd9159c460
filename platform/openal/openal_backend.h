// The engine's audio on OpenAL Soft: a fixed pool of AL sources (each source's main voice plus overlapping
// one-shots), one AL buffer per clip, mixer group volumes (dB -> gain) on every voice, and the group's pitch
// shift applied as a pitch correction through the EFX pitch shifter when the device offers it: a corrected
// voice is heard only through the shifter (its dry path muted), and dry again once the shift is back to 1.
// Without EFX the correction is left out and a sped-up source simply sounds higher. The shifter (a phase
// vocoder in OpenAL Soft) blurs timing by a few milliseconds; pitchCorrection = false turns it off.
//
// All calls come from the main thread. After each clip's first play (or Preload) nothing is allocated:
// voices, buffers and effect slots are fixed tables. A sounding voice reads its output group (the source
// keeps the group, and so its mixer, alive; releasing the source stops its voices). No AL header leaks.
#pragma once

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_clip.h"

#include <memory>
#include <string>

namespace platform {

struct OpenALOptions {
  std::string deviceName;       // empty: the system's default output
  int voices = 24;              // AL sources shared by main voices and one-shots
  bool pitchCorrection = true;  // use the EFX pitch shifter for mixer pitch shifts, when available
};

struct OpenALStats {
  int voices = 0;                // size of the pool
  int sounding = 0;              // voices playing or paused now
  int buffers = 0;               // clips uploaded
  int correctedVoices = 0;       // voices heard through the pitch shifter now
  bool pitchCorrection = false;  // the pitch shifter is available and switched on
};

class OpenALBackend : public engine::AudioBackend {
 public:
  // Opens the device; null, with the reason in `error`, when there is no device or no context.
  static std::unique_ptr<OpenALBackend> Open(const OpenALOptions& options, std::string* error);
  ~OpenALBackend() override;
  OpenALBackend(const OpenALBackend&) = delete;
  OpenALBackend& operator=(const OpenALBackend&) = delete;

  void Play(const engine::AudioPlayCommand& command) override;
  void Stop(engine::AudioSourceId source, engine::AudioStamp at) override;
  void Pause(engine::AudioSourceId source, engine::AudioStamp at) override;
  void UnPause(engine::AudioSourceId source, engine::AudioStamp at) override;
  void SetPitch(engine::AudioSourceId source, float pitch, engine::AudioStamp at) override;
  void SetVolume(engine::AudioSourceId source, float volume, engine::AudioStamp at) override;
  void SetMixerParameter(const engine::AudioMixerChange& change) override;
  void ReleaseSource(engine::AudioSourceId source, engine::AudioStamp at) override;

  // Uploads a clip's samples now (at start-up), so its first play costs nothing.
  void Preload(const std::shared_ptr<const engine::AudioClip>& clip);
  // Deferred, the calls that start, stop, pause and set up voices are kept, in order, until Flush: a loop
  // whose AL calls are costly (the browser's OpenAL builds Web Audio nodes) sends them after its frame.
  // The voices' bookkeeping stays immediate, so commands between two flushes act as they would at once.
  // Turning deferral off flushes.
  void DeferCalls(bool on);
  void Flush();
  bool HasDeferredCalls() const;
  OpenALStats Stats() const;
  const std::string& deviceName() const;

  struct Impl;

 private:
  explicit OpenALBackend(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// Makes no sound and keeps nothing: the desktop's backend when no sound device can be opened.
class SilentAudioBackend : public engine::AudioBackend {
 public:
  void Play(const engine::AudioPlayCommand&) override {}
  void Stop(engine::AudioSourceId, engine::AudioStamp) override {}
  void Pause(engine::AudioSourceId, engine::AudioStamp) override {}
  void UnPause(engine::AudioSourceId, engine::AudioStamp) override {}
  void SetPitch(engine::AudioSourceId, float, engine::AudioStamp) override {}
  void SetVolume(engine::AudioSourceId, float, engine::AudioStamp) override {}
  void SetMixerParameter(const engine::AudioMixerChange&) override {}
  void ReleaseSource(engine::AudioSourceId, engine::AudioStamp) override {}
};

// The desktop's audio: OpenAL on the chosen device, or the silent backend when there is none (said once
// on the log). `openal` receives the OpenAL backend when there is one (for Preload), else null.
std::unique_ptr<engine::AudioBackend> CreateDesktopAudio(const OpenALOptions& options,
                                                         OpenALBackend** openal = nullptr);

}  // namespace platform
