// AudioMixer: groups, exposed parameters, and forwarding their changes to the backend.
#include "engine/audio/audio_mixer.h"

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"

#include <cmath>

namespace engine {

// Keeps a mixer's group tree and its named parameters, and works out what a group's settings
// amount to once its parents are counted in. A parameter change goes through Apply, which stores
// the value, writes it into the group and passes it to the attached audio system, if that still
// exists. Groups are owned by the mixer and handed out as pointers that share the mixer's
// ownership.
float DecibelsToGain(float db) {
  return db <= -80.0f ? 0.0f : std::pow(10.0f, db / 20.0f);
}

float AudioMixerGroup::EffectiveGain() const {
  float gain = 1.0f;
  // Gains multiply up to Master: -20 dB under a -20 dB parent gives 0.1 * 0.1 = 0.01, and one
  // silent ancestor makes the result 0.
  for (const AudioMixerGroup* g = this; g; g = g->parent_) gain *= DecibelsToGain(g->volumeDb_);
  return gain;
}

float AudioMixerGroup::EffectivePitchShift() const {
  float shift = 1.0f;
  for (const AudioMixerGroup* g = this; g; g = g->parent_) shift *= g->pitchShift_;
  return shift;
}

std::shared_ptr<AudioMixer> AudioMixer::Create(std::string name) {
  return std::make_shared<AudioMixer>(Key{}, std::move(name));
}

AudioMixer::AudioMixer(Key, std::string name) : name_(std::move(name)) {
  // Master must be the first entry, since master() returns the front of the list.
  groups_.push_back(std::unique_ptr<AudioMixerGroup>(new AudioMixerGroup(this, "Master", nullptr)));
}

std::shared_ptr<AudioMixerGroup> AudioMixer::Share(AudioMixerGroup& group) {
  // shared_from_this needs a mixer already owned by a shared_ptr, which Create guarantees; it
  // can't be called from the constructor.
  return std::shared_ptr<AudioMixerGroup>(shared_from_this(), &group);  // shares the mixer's ownership
}

std::shared_ptr<AudioMixerGroup> AudioMixer::AddGroup(std::string name, AudioMixerGroup* parent) {
  // For a name already in use, the requested parent is ignored and the group stays where it is.
  if (auto existing = FindGroup(name)) return existing;
  // A parent from another mixer falls back to Master, so a parent chain never leaves this mixer.
  if (!parent || &parent->audioMixer() != this) parent = &master();
  groups_.push_back(std::unique_ptr<AudioMixerGroup>(new AudioMixerGroup(this, std::move(name), parent)));
  return Share(*groups_.back());
}

std::shared_ptr<AudioMixerGroup> AudioMixer::FindGroup(std::string_view name) {
  for (auto& g : groups_)
    if (g->name() == name) return Share(*g);
  return nullptr;
}

bool AudioMixer::ExposeParameter(std::string name, AudioMixerGroup& group, MixerTarget target,
                                 float initial) {
  const std::string label = "AudioMixer \"" + name_ + "\": ";
  if (&group.audioMixer() != this) {
    Log::Get().Error(label + "parameter \"" + name + "\" names a group of another mixer");
    return false;
  }
  for (const Parameter& p : parameters_)
    if (p.name == name) {
      Log::Get().Error(label + "parameter \"" + name + "\" is already exposed");
      return false;
    }
  if (!std::isfinite(initial)) {
    Log::Get().Error(label + "parameter \"" + name + "\" needs a finite initial value");
    return false;
  }
  // The raw group pointer stays valid as groups_ grows, because each group is a separate
  // allocation.
  parameters_.push_back(Parameter{std::move(name), &group, target, initial});
  Apply(parameters_.back(), initial);
  return true;
}

void AudioMixer::Apply(Parameter& p, float value) {
  p.value = value;
  if (p.target == MixerTarget::Volume) p.group->volumeDb_ = value;
  if (p.target == MixerTarget::PitchShift) p.group->pitchShift_ = value;
  // Without a live system the value is still kept here, and Attach sends it later.
  if (auto link = link_.lock()) link->system->OnMixerParameter(*this, p);
}

bool AudioMixer::SetFloat(std::string_view name, float value) {
  for (Parameter& p : parameters_)
    if (p.name == name) {
      if (!std::isfinite(value)) {
        Log::Get().Error("AudioMixer \"" + name_ + "\": " + std::string(name) +
                         " can't be set to a non-finite value");
        return false;
      }
      // Setting the value it already has is still forwarded to the backend.
      Apply(p, value);
      return true;
    }
  return false;
}

bool AudioMixer::GetFloat(std::string_view name, float& value) const {
  for (const Parameter& p : parameters_)
    if (p.name == name) {
      value = p.value;
      return true;
    }
  return false;
}

void AudioMixer::Attach(const std::shared_ptr<AudioSystemLink>& link) {
  // Attaching the same link again must not resend every parameter.
  if (link_.lock() == link) return;
  link_ = link;
  // The backend starts from the mixer's present state.
  if (link)
    for (Parameter& p : parameters_) link->system->OnMixerParameter(*this, p);
}

}  // namespace engine
