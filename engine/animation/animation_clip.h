// Animation clips: keyframed curves that drive objects under an animator by relative path, and events that
// call an operation by name at times in the clip. Built in code, then shared read-only by controllers.
#pragma once

#include "engine/scene/component.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// What a curve drives on its target object.
enum class AnimatedChannel : uint8_t {
  // clang-format off
  PositionX, PositionY, PositionZ,  // local position
  RotationX, RotationY, RotationZ,  // local rotation, Euler degrees (the convention of GameObject::RotateLocal)
  ScaleX, ScaleY, ScaleZ,           // local scale
  Active,                           // the object's own active flag: stepped, on while the value is >= 0.5
  ComponentFloat,                   // a float a component exposes through Component::AnimatedProperty
  // clang-format on
};

struct Keyframe {
  float time;  // seconds in the clip
  float value;
};

struct Vec3Key {
  float time;  // seconds in the clip
  glm::vec3 value;
};

// Linear between keys (or held until the next key when stepped); flat before the first key and after the
// last. Keys are kept sorted by time.
class AnimationCurve {
 public:
  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<Keyframe> keys, bool stepped = false);

  float Evaluate(float time) const;
  const std::vector<Keyframe>& keys() const { return keys_; }
  bool stepped() const { return stepped_; }

 private:
  std::vector<Keyframe> keys_;
  bool stepped_ = false;
};

// Restricts a component-float curve to one component type; null: the first component that answers.
using ComponentMatcher = bool (*)(const Component&);

struct ClipCurve {
  std::string path;  // "" the animator's own object, "Blade", "Panel/Title" below it
  AnimatedChannel channel;
  std::string property;                // ComponentFloat only: the name given to AnimatedProperty
  ComponentMatcher matches = nullptr;  // ComponentFloat only
  AnimationCurve curve;
};

struct AnimationEvent {
  float time;            // seconds in the clip, 0..length
  std::string function;  // sent to the animator's own object (GameObject::SendMessage)
};

class AnimationClip {
 public:
  // `length` in seconds, > 0. `loop` is the default of the states that play this clip.
  AnimationClip(std::string name, float length, bool loop = false);

  AnimationClip& Curve(std::string path, AnimatedChannel channel, std::vector<Keyframe> keys);
  // Three curves at once (x, y, z) from keys of vectors.
  AnimationClip& LocalPosition(std::string path, const std::vector<Vec3Key>& keys);
  AnimationClip& LocalEuler(std::string path, const std::vector<Vec3Key>& keys);  // degrees
  AnimationClip& LocalScale(std::string path, const std::vector<Vec3Key>& keys);
  AnimationClip& Active(std::string path, std::vector<Keyframe> keys);  // 0 off, 1 on
  // A component float ("alpha", "fillAmount") on the first component of the target that exposes it...
  AnimationClip& Float(std::string path, std::string property, std::vector<Keyframe> keys);
  // ...or only on a component of type T.
  template <class T>
  AnimationClip& Float(std::string path, std::string property, std::vector<Keyframe> keys) {
    AddFloat(std::move(path), std::move(property), std::move(keys),
             [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; });
    return *this;
  }
  AnimationClip& Event(float time, std::string function);

  const std::string& name() const { return name_; }
  float length() const { return length_; }
  bool loop() const { return loop_; }
  const std::vector<ClipCurve>& curves() const { return curves_; }
  const std::vector<AnimationEvent>& events() const { return events_; }  // sorted by time

 private:
  void AddFloat(std::string path, std::string property, std::vector<Keyframe> keys, ComponentMatcher matches);
  void AddVec3(std::string path, AnimatedChannel x, const std::vector<Vec3Key>& keys);

  std::string name_;
  float length_;
  bool loop_;
  std::vector<ClipCurve> curves_;
  std::vector<AnimationEvent> events_;
};

}  // namespace engine
