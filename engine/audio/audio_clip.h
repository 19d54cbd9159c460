// A sound: its name, length and format, and (optionally) its samples. Immutable once made and shared by
// every source that plays it (std::shared_ptr<const AudioClip>).
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

struct AudioClipDef {
  std::string name;
  float lengthSeconds = 0.0f;  // ignored when samples are given: the samples say how long it is
  int channels = 1;            // 1 or 2
  int sampleRate = 44100;      // samples per second per channel
  std::vector<float> samples;  // interleaved, -1..1; may stay empty (a clip known by name and length only)
};

class AudioClip {
 public:
  // Checks the definition field by field: a bad field is reported on the log and replaced by its default
  // (channels 1, rate 44100, length 0; samples cut to whole frames and clamped to -1..1).
  static std::shared_ptr<const AudioClip> Create(AudioClipDef def);

  const std::string& name() const { return name_; }
  float length() const { return length_; }  // seconds
  int channels() const { return channels_; }
  int frequency() const { return sampleRate_; }
  int samplesPerChannel() const { return static_cast<int>(samples_.size()) / channels_; }
  const std::vector<float>& samples() const { return samples_; }
  bool hasSamples() const { return !samples_.empty(); }

 private:
  struct Key {};

 public:
  explicit AudioClip(Key) {}

 private:
  std::string name_;
  float length_ = 0.0f;
  int channels_ = 1;
  int sampleRate_ = 44100;
  std::vector<float> samples_;
};

}  // namespace engine
