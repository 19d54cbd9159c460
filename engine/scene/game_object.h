// Scene objects: name, tag, active flag, parent and children, transform, components.
// Objects are made by Scene::CreateObject or Engine::Instantiate and owned by their scene; Destroy takes
// effect at the end of the frame. Hold other objects through ObjectRef / Ref<T>, not raw pointers.
#pragma once

#include "engine/scene/component.h"
#include "engine/scene/object_ref.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class Scene;
class Engine;

// Local placement relative to the parent; world values are derived.
struct Transform {
  glm::vec3 localPosition{0.0f};
  glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};  // w, x, y, z
  glm::vec3 localScale{1.0f};
};

class GameObject {
 public:
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;
  ~GameObject();

  const std::string& name() const { return name_; }
  void name(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void tag(std::string_view t) { tag_.assign(t.data(), t.size()); }
  bool CompareTag(std::string_view t) const { return tag_ == t; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  // Transform. The world matrix is cached: every setter below marks this object and its descendants
  // stale (MarkWorldDirty), and LocalToWorld() rebuilds a stale one from its parent's and clears the flag.
  // Invariant: a clean object has clean ancestors, so a stale one has only stale descendants.
  const Transform& transform() const { return transform_; }
  const glm::mat4& LocalToWorld() const { return worldDirty_ ? RebuildWorld() : world_; }
  // Bumped each time the world placement may have changed: caches derived from it (collider bounds) compare
  // it.
  uint32_t worldStamp() const { return worldStamp_; }
  glm::vec3 position() const;
  void position(const glm::vec3& world);
  glm::quat rotation() const;
  void rotation(const glm::quat& world);
  glm::vec3 localPosition() const { return transform_.localPosition; }
  void localPosition(const glm::vec3& p) { SetLocal(transform_.localPosition, p); }
  glm::quat localRotation() const { return transform_.localRotation; }
  void localRotation(const glm::quat& q) { SetLocal(transform_.localRotation, q); }
  glm::vec3 localScale() const { return transform_.localScale; }
  void localScale(const glm::vec3& s) { SetLocal(transform_.localScale, s); }
  glm::vec3 lossyScale() const;
  // Turns by Euler angles in degrees about the object's own axes.
  void RotateLocal(const glm::vec3& eulerDegrees);

  // Hierarchy.
  GameObject* parent() const { return parent_; }
  const std::vector<GameObject*>& children() const { return children_; }
  void SetParent(GameObject* parent, bool worldPositionStays = true);
  GameObject* FindChild(std::string_view name) const;       // direct children only
  GameObject* FindDescendant(std::string_view path) const;  // "a/b/c" below this object
  bool IsDescendantOf(const GameObject& other) const;

  // Components.
  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *owned;
    Attach(std::move(owned));
    return ref;
  }
  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  T* GetComponentInParent() const {  // this object first, then its ancestors
    for (const GameObject* o = this; o; o = o->parent_)
      if (auto* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  template <class T>
  T* GetComponentInChildren() const {  // this object first, then depth-first
    if (auto* t = GetComponent<T>()) return t;
    for (GameObject* c : children_)
      if (auto* t = c->GetComponentInChildren<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Calls CallMethod(method) on every component; logs an error when none handles it.
  bool SendMessage(std::string_view method);

  Scene& scene() const { return *scene_; }
  Engine& engine() const;
  ObjectRef ref() { return ObjectRef(this); }
  bool destroyPending() const { return destroyPending_; }

 private:
  friend class Scene;
  friend class Engine;
  friend class ObjectRef;
  GameObject(Scene& scene, std::string name);

  void Attach(std::unique_ptr<Component> component);
  void RefreshActive(bool parentActive);  // recomputes activeInHierarchy and runs the lifecycle
  void SetActiveInHierarchy(bool now);    // the flag and the scene's list of active components together
  // Stores the value; a value that differs in any bit makes the world matrix stale.
  template <class V>
  void SetLocal(V& field, const V& value) {
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): bitwise on purpose, as the comment above says
    if (std::memcmp(&field, &value, sizeof(V)) == 0) return;
    field = value;
    MarkWorldDirty();
  }
  void MarkWorldDirty();
  const glm::mat4& RebuildWorld() const;  // from the parent's (clean) matrix; clears the flag

  Scene* scene_;
  ObjectSlot* slot_ = nullptr;
  std::string name_;
  std::string tag_ = "Untagged";
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;  // set when the scene goes live
  bool destroyPending_ = false;
  Transform transform_;
  mutable glm::mat4 world_{1.0f};
  mutable bool worldDirty_ = true;
  uint32_t worldStamp_ = 0;
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

inline ObjectRef::ObjectRef(GameObject* object)
    : slot_(object ? object->slot_ : nullptr), generation_(slot_ ? slot_->generation : 0) {}

template <class T>
Ref<T>::Ref(T* component) : object_(component ? &component->gameObject() : nullptr), ptr_(component) {}

inline GameObject* CloneMap::Map(const GameObject* original) const {
  for (const auto& p : pairs_)
    if (p.original == original) return p.copy;
  return const_cast<GameObject*>(original);
}

template <class T>
T* CloneMap::MapComponent(const T* original) const {
  if (!original) return nullptr;
  const GameObject* owner = &original->gameObject();
  GameObject* copy = Map(owner);
  if (copy == owner) return const_cast<T*>(original);
  // Same index of the same type on the copy.
  const auto& from = owner->components();
  const auto& to = copy->components();
  for (size_t i = 0; i < from.size() && i < to.size(); ++i)
    if (from[i].get() == original) return dynamic_cast<T*>(to[i].get());
  return nullptr;
}

}  // namespace engine
