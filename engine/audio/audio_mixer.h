// A mixer: a tree of groups under "Master" that sources play into, and float parameters exposed by name.
// An exposed parameter drives one attribute of one group: its Volume (decibels; -80 and below is silence),
// its PitchShift (a ratio that changes pitch but not speed, as a pitch-correction effect does), or nothing
// (Value: just kept, for the game to read). The backend hears each change when the mixer is attached to an
// engine's AudioSystem. Made with AudioMixer::Create and shared; a group keeps its mixer alive.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AudioMixer;
class AudioSystem;
struct AudioSystemLink;

class AudioMixerGroup {
 public:
  const std::string& name() const { return name_; }
  AudioMixer& audioMixer() const { return *mixer_; }
  AudioMixerGroup* parent() const { return parent_; }  // null for "Master"

  float volumeDb() const { return volumeDb_; }      // 0 unless a parameter drives it
  float pitchShift() const { return pitchShift_; }  // 1 unless a parameter drives it
  // The linear gain of this group and every group above it (0 when one of them is at -80 dB or below).
  float EffectiveGain() const;
  // The pitch shift of this group and every group above it, multiplied.
  float EffectivePitchShift() const;

 private:
  friend class AudioMixer;
  AudioMixerGroup(AudioMixer* mixer, std::string name, AudioMixerGroup* parent)
      : mixer_(mixer), name_(std::move(name)), parent_(parent) {}

  AudioMixer* mixer_;
  std::string name_;
  AudioMixerGroup* parent_;
  float volumeDb_ = 0.0f;
  float pitchShift_ = 1.0f;
};

enum class MixerTarget { Volume, PitchShift, Value };

// Decibels to a linear gain; -80 dB and below is silence.
float DecibelsToGain(float db);

class AudioMixer : public std::enable_shared_from_this<AudioMixer> {
 public:
  struct Parameter {
    std::string name;
    AudioMixerGroup* group;
    MixerTarget target;
    float value;
  };

  static std::shared_ptr<AudioMixer> Create(std::string name);

  const std::string& name() const { return name_; }
  AudioMixerGroup& master() { return *groups_.front(); }
  // A new group under `parent` (Master when null); a name already used answers the existing group.
  // The pointer keeps the mixer alive.
  std::shared_ptr<AudioMixerGroup> AddGroup(std::string name, AudioMixerGroup* parent = nullptr);
  std::shared_ptr<AudioMixerGroup> FindGroup(std::string_view name);  // null when there is none
  std::shared_ptr<AudioMixerGroup> Share(AudioMixerGroup& group);     // a shared pointer to one of ours

  // Exposes `name` driving `target` of `group` (one of this mixer's), starting at `initial`. False (and
  // reported) for a name already exposed or a group of another mixer.
  bool ExposeParameter(std::string name, AudioMixerGroup& group, MixerTarget target, float initial);
  // False when `name` is not exposed, or `value` is not a finite number (the value is then unchanged).
  bool SetFloat(std::string_view name, float value);
  bool GetFloat(std::string_view name, float& value) const;
  const std::vector<Parameter>& parameters() const { return parameters_; }

  // Called by AudioSystem::Attach: parameter changes from now on reach that system's backend.
  void Attach(const std::shared_ptr<AudioSystemLink>& link);
  bool attached() const { return !link_.expired(); }

 private:
  struct Key {};

 public:
  AudioMixer(Key, std::string name);

 private:
  void Apply(Parameter& p, float value);

  std::string name_;
  std::vector<std::unique_ptr<AudioMixerGroup>> groups_;  // [0] is Master
  std::vector<Parameter> parameters_;
  std::weak_ptr<AudioSystemLink> link_;
};

}  // namespace engine
