// Animation clips and curves: building, key order and linear evaluation.
#include "engine/animation/animation_clip.h"

#include "engine/core/assert.h"

#include <algorithm>

namespace engine {

// Builds the keyframed data that an animator plays, and evaluates one curve at a given time. The
// builder calls append to the clip and return it, so they chain: vector keys are split into one
// scalar curve per axis and pass through Curve, while component floats go through AddFloat. A
// curve sorts its own keys and Event inserts in time order, so the code that reads them can search
// by bisection or stop early.
AnimationCurve::AnimationCurve(std::vector<Keyframe> keys, bool stepped)
    : keys_(std::move(keys)), stepped_(stepped) {
  ENGINE_ASSERT(!keys_.empty(), "AnimationCurve: give at least one key");
  // Stable, so two keys at one time keep their given order and make a jump: with (1, 0) then (1,
  // 5) between other keys, the value runs towards 0 before 1 s and is 5 from 1 s on.
  std::stable_sort(keys_.begin(), keys_.end(),
                   [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

float AnimationCurve::Evaluate(float time) const {
  if (keys_.empty()) return 0.0f;
  // These two returns also leave a time strictly between the first and last key, so the search
  // below finds neither begin nor end and both neighbours exist.
  if (time <= keys_.front().time) return keys_.front().value;
  if (time >= keys_.back().time) return keys_.back().value;
  // First key after `time`; the one before it starts the segment.
  auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                               [](float t, const Keyframe& k) { return t < k.time; });
  const Keyframe& b = *next;
  const Keyframe& a = *(next - 1);
  if (stepped_) return a.value;
  float span = b.time - a.time;
  if (span <= 0.0f) return b.value;
  // Keys (0, 10) and (2, 20) at time 0.5: 10 + 10 * 0.25 = 12.5.
  return a.value + (b.value - a.value) * ((time - a.time) / span);
}

AnimationClip::AnimationClip(std::string name, float length, bool loop)
    : name_(std::move(name)), length_(length), loop_(loop) {
  ENGINE_ASSERT(length_ > 0.0f, "AnimationClip: the length must be above 0 seconds");
}

AnimationClip& AnimationClip::Curve(std::string path, AnimatedChannel channel, std::vector<Keyframe> keys) {
  ENGINE_ASSERT(
      channel != AnimatedChannel::ComponentFloat,
      "AnimationClip::Curve: a component float needs a property name; use Float(path, property, keys)");
  // Stepped, because a linear ramp from 0 to 1 would pass 0.5, and so switch the object on,
  // halfway to the key.
  bool stepped = channel == AnimatedChannel::Active;
  curves_.push_back({std::move(path), channel, {}, nullptr, AnimationCurve(std::move(keys), stepped)});
  return *this;
}

// `x` must be the first channel of a triple: the axis is added to its enum value, so ScaleX + 2 is
// ScaleZ. Reordering AnimatedChannel breaks this.
void AnimationClip::AddVec3(std::string path, AnimatedChannel x, const std::vector<Vec3Key>& keys) {
  for (int axis = 0; axis < 3; ++axis) {
    std::vector<Keyframe> k;
    k.reserve(keys.size());
    for (const Vec3Key& v : keys) k.push_back({v.time, v.value[axis]});
    Curve(path, static_cast<AnimatedChannel>(static_cast<int>(x) + axis), std::move(k));
  }
}

AnimationClip& AnimationClip::LocalPosition(std::string path, const std::vector<Vec3Key>& keys) {
  AddVec3(std::move(path), AnimatedChannel::PositionX, keys);
  return *this;
}

AnimationClip& AnimationClip::LocalEuler(std::string path, const std::vector<Vec3Key>& keys) {
  AddVec3(std::move(path), AnimatedChannel::RotationX, keys);
  return *this;
}

AnimationClip& AnimationClip::LocalScale(std::string path, const std::vector<Vec3Key>& keys) {
  AddVec3(std::move(path), AnimatedChannel::ScaleX, keys);
  return *this;
}

AnimationClip& AnimationClip::Active(std::string path, std::vector<Keyframe> keys) {
  return Curve(std::move(path), AnimatedChannel::Active, std::move(keys));
}

AnimationClip& AnimationClip::Float(std::string path, std::string property, std::vector<Keyframe> keys) {
  AddFloat(std::move(path), std::move(property), std::move(keys), nullptr);
  return *this;
}

void AnimationClip::AddFloat(std::string path, std::string property, std::vector<Keyframe> keys,
                             ComponentMatcher matches) {
  ENGINE_ASSERT(!property.empty(), "AnimationClip::Float: name the component's property (\"alpha\", ...)");
  curves_.push_back({std::move(path), AnimatedChannel::ComponentFloat, std::move(property), matches,
                     AnimationCurve(std::move(keys))});
}

// The order kept here lets Animator::FireEvents stop at the first event past its time window.
AnimationClip& AnimationClip::Event(float time, std::string function) {
  ENGINE_ASSERT(time >= 0.0f && time <= length_,
                "AnimationClip::Event: the time must lie within the clip (0..length)");
  ENGINE_ASSERT(!function.empty(), "AnimationClip::Event: name the operation to call");
  // After every event at the same time, so equal times keep the order they were added in.
  auto at = std::upper_bound(events_.begin(), events_.end(), time,
                             [](float t, const AnimationEvent& e) { return t < e.time; });
  events_.insert(at, AnimationEvent{time, std::move(function)});
  return *this;
}

}  // namespace engine
