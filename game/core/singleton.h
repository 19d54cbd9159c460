// A base for scene objects with one slot per derived type. Nothing in the game fills the slot or reads it;
// it is kept for the settings panel's type, as designed.
#pragma once

#include "engine/scene/component.h"
#include "engine/scene/object_ref.h"

template <class T>
class Singleton : public engine::Component {
 public:
  static T* Instance() { return instance.get(); }
  static bool IsInitialized() { return static_cast<bool>(instance); }

 protected:
  Singleton() = default;
  Singleton(const Singleton& other) : engine::Component(other) {}

 private:
  static inline engine::Ref<T> instance;  // never filled
};
