// AudioClip: validation of a clip definition.
#include "engine/audio/audio_clip.h"

#include "engine/core/log.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Turns a clip definition into a shared, read-only clip, repairing bad fields instead of refusing
// them, so the result is never null. Order matters: channels and sample rate are corrected first
// because the frame count and the length are then divided by them. Samples, when given, decide the
// length; otherwise the stated seconds do.
std::shared_ptr<const AudioClip> AudioClip::Create(AudioClipDef def) {
  auto clip = std::make_shared<AudioClip>(Key{});
  const std::string label = "AudioClip \"" + def.name + "\": ";
  clip->name_ = std::move(def.name);
  if (def.channels != 1 && def.channels != 2) {
    Log::Get().Error(label + "channels must be 1 or 2, not " + std::to_string(def.channels) + "; using 1");
    def.channels = 1;
  }
  if (def.sampleRate <= 0) {
    Log::Get().Error(label + "sample rate must be positive, not " + std::to_string(def.sampleRate) +
                     "; using 44100");
    def.sampleRate = 44100;
  }
  clip->channels_ = def.channels;
  clip->sampleRate_ = def.sampleRate;
  if (!def.samples.empty()) {
    if (def.samples.size() % static_cast<size_t>(def.channels) != 0) {
      Log::Get().Warning(label +
                         "sample count is not a whole number of frames; the last partial frame is dropped");
      def.samples.resize(def.samples.size() - def.samples.size() % static_cast<size_t>(def.channels));
    }
    // std::clamp would let NaN through, so non-finite samples, infinities included, become
    // silence.
    for (float& s : def.samples) s = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
    clip->samples_ = std::move(def.samples);
    // Integer division counts frames: 88200 stereo samples are 44100 frames, which at 44100 Hz
    // last 1 second.
    clip->length_ = static_cast<float>(clip->samples_.size() / static_cast<size_t>(def.channels)) /
                    static_cast<float>(def.sampleRate);
  } else if (!std::isfinite(def.lengthSeconds) || def.lengthSeconds < 0) {
    Log::Get().Error(label + "length must be a non-negative number of seconds; using 0");
  } else {
    clip->length_ = def.lengthSeconds;
  }
  return clip;
}

}  // namespace engine
