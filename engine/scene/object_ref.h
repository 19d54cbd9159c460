// Weak handles between objects: a slot with a generation. A handle to a destroyed object answers null,
// which is the engine's object test ("if (ref)"). Slots live as long as the Engine that made them.
#pragma once

#include <cstdint>

namespace engine {

class GameObject;

struct ObjectSlot {
  GameObject* object = nullptr;
  uint32_t generation = 0;
};

class ObjectRef {
 public:
  ObjectRef() = default;
  ObjectRef(GameObject* object);  // NOLINT: a live object converts to its handle

  GameObject* get() const { return slot_ && slot_->generation == generation_ ? slot_->object : nullptr; }
  GameObject* operator->() const { return get(); }
  GameObject& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const ObjectRef& o) const { return get() == o.get(); }

 private:
  ObjectSlot* slot_ = nullptr;
  uint32_t generation_ = 0;
};

// A handle to a component: null once its object is destroyed (components live as long as their object).
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(T* component);  // NOLINT: implicit, like a pointer
  T* get() const { return object_.get() ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  ObjectRef object() const { return object_; }

 private:
  ObjectRef object_;
  T* ptr_ = nullptr;
};

}  // namespace engine
