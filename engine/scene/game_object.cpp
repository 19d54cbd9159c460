// Scene objects: activation and its lifecycle calls, transforms, hierarchy.
#include "engine/scene/game_object.h"

#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/scene/scene.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include <algorithm>

namespace engine {

// Keeps an object's active state, transform and place in the hierarchy consistent. Activation
// changes go through RefreshActive, which combines the parent's state with the object's own flag,
// updates the scene's lists, runs the lifecycle calls and descends to the children. Setters store
// local values and mark the subtree stale; world matrices are rebuilt on demand from the parent's.
// SetParent touches both paths, transforms first and activation last.
GameObject::GameObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {
  slot_ = scene.engine().AllocateSlot(this);
}

GameObject::~GameObject() {
  // Scene::DestroyNow nulls slot_ after releasing it, so the slot is released only once.
  if (slot_) scene_->engine().ReleaseSlot(slot_);
}

Engine& GameObject::engine() const {
  return scene_->engine();
}

void GameObject::Attach(std::unique_ptr<Component> component) {
  Component& c = *component;
  c.gameObject_ = this;
  components_.push_back(std::move(component));
  // Register assigns the creation order that List sorts by, so it must come first.
  scene_->Register(c);
  ++engine().hierarchyEpoch_;  // a body or volume added here may change what nearby volumes attach to
  if (activeInHierarchy_) {
    scene_->List(c);
    c.awoken_ = true;
    c.Awake();
    // Awake may have switched the object off, or off and on again with OnEnable already run, so
    // everything is tested afresh.
    if (c.enabled_ && activeInHierarchy_ && !c.enabledCalled_) {
      c.enabledCalled_ = true;
      c.OnEnable();
    }
  }
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  // Before the scene is live only the flag is stored; GoLive later refreshes from the roots.
  if (!scene_->live()) return;
  RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void GameObject::RefreshActive(bool parentActive) {
  bool now = parentActive && activeSelf_ && scene_->live() && !destroyPending_;
  // Descendants depend on this result and their own flags, so an unchanged result ends the walk.
  if (now == activeInHierarchy_) return;
  SetActiveInHierarchy(now);
  if (now) {
    // Index loops: a component's Awake may add components (they wake in Attach).
    for (size_t i = 0; i < components_.size() && activeInHierarchy_; ++i) {
      Component& c = *components_[i];
      if (!c.awoken_) {
        c.awoken_ = true;
        c.Awake();
      }
      if (c.enabled_ && activeInHierarchy_ && !c.enabledCalled_) {
        c.enabledCalled_ = true;
        c.OnEnable();
      }
    }
  } else {
    for (size_t i = 0; i < components_.size(); ++i) {
      Component& c = *components_[i];
      c.StopAllRoutines();
      // OnDisable goes only to components that had OnEnable, and clearing the flag first prevents
      // a second call from nested changes.
      if (c.enabledCalled_) {
        c.enabledCalled_ = false;
        c.OnDisable();
      }
    }
  }
  // Passes the current flag rather than `now`, since a callback above may have changed it.
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->RefreshActive(activeInHierarchy_);
}

void GameObject::SetActiveInHierarchy(bool now) {
  activeInHierarchy_ = now;
  for (const auto& c : components_) {
    if (now)
      scene_->List(*c);
    else
      scene_->Unlist(*c);
  }
}

const glm::mat4& GameObject::RebuildWorld() const {
  // Scale applies first, then rotation, then translation: with position (1,0,0) and scale 2, point
  // (1,0,0) lands at (3,0,0).
  glm::mat4 local = glm::translate(glm::mat4(1.0f), transform_.localPosition) *
                    glm::mat4_cast(transform_.localRotation) *
                    glm::scale(glm::mat4(1.0f), transform_.localScale);
  // Asking the parent rebuilds stale ancestors first, which keeps the header's invariant.
  world_ = parent_ ? parent_->LocalToWorld() * local : local;
  worldDirty_ = false;
  return world_;
}

void GameObject::MarkWorldDirty() {
  // A stale object's descendants are stale already (see the invariant in the header): stop there.
  // The stamp still moves so that a cache taken since the last rebuild is dropped.
  ++worldStamp_;
  if (worldDirty_) return;
  worldDirty_ = true;
  for (GameObject* c : children_) c->MarkWorldDirty();
}

glm::vec3 GameObject::position() const {
  if (!parent_) return transform_.localPosition;
  return glm::vec3(parent_->LocalToWorld() * glm::vec4(transform_.localPosition, 1.0f));
}

void GameObject::position(const glm::vec3& world) {
  if (!parent_) {
    SetLocal(transform_.localPosition, world);
    return;
  }
  // With an unrotated, unscaled parent at (10,0,0), world (12,0,0) is stored as local (2,0,0).
  SetLocal(transform_.localPosition,
           glm::vec3(glm::inverse(parent_->LocalToWorld()) * glm::vec4(world, 1.0f)));
}

glm::quat GameObject::rotation() const {
  return parent_ ? parent_->rotation() * transform_.localRotation : transform_.localRotation;
}

void GameObject::rotation(const glm::quat& world) {
  SetLocal(transform_.localRotation, parent_ ? glm::inverse(parent_->rotation()) * world : world);
}

glm::vec3 GameObject::lossyScale() const {
  // Multiplies per axis and ignores rotation.
  return parent_ ? parent_->lossyScale() * transform_.localScale : transform_.localScale;
}

void GameObject::RotateLocal(const glm::vec3& eulerDegrees) {
  SetLocal(transform_.localRotation, transform_.localRotation * glm::quat(glm::radians(eulerDegrees)));
}

void GameObject::SetParent(GameObject* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  // A cycle would make the recursive parent and child walks endless.
  if (parent && (parent == this || parent->IsDescendantOf(*this))) {
    Log::Get().Error("SetParent: " + name_ + " can't become a child of its own descendant");
    return;
  }
  // World values must be read before the links change.
  glm::vec3 worldPos = position();
  glm::quat worldRot = rotation();
  glm::vec3 worldScale = lossyScale();
  if (parent_) std::erase(parent_->children_, this);
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  // Needed even when no local value changes, because SetLocal skips equal values.
  MarkWorldDirty();
  ++engine().hierarchyEpoch_;
  if (worldPositionStays) {
    position(worldPos);
    rotation(worldRot);
    glm::vec3 ps = parent_ ? parent_->lossyScale() : glm::vec3(1.0f);
    SetLocal(transform_.localScale, worldScale / ps);
  }
  // Runs last, so lifecycle calls see the final parent and placement.
  if (scene_->live()) RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

GameObject* GameObject::FindChild(std::string_view n) const {
  for (GameObject* c : children_)
    if (c->name_ == n) return c;
  return nullptr;
}

GameObject* GameObject::FindDescendant(std::string_view path) const {
  const GameObject* at = this;
  while (!path.empty() && at) {
    size_t slash = path.find('/');
    // "a/b" yields "a", then "b"; an empty path returns this object itself.
    std::string_view part = path.substr(0, slash);
    at = at->FindChild(part);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return const_cast<GameObject*>(at);
}

bool GameObject::IsDescendantOf(const GameObject& other) const {
  for (const GameObject* p = parent_; p; p = p->parent_)
    if (p == &other) return true;
  return false;
}

bool GameObject::SendMessage(std::string_view method) {
  bool handled = false;
  // CallMethod stands left of ||, so later components are still called after one has handled it.
  for (size_t i = 0; i < components_.size(); ++i) handled = components_[i]->CallMethod(method) || handled;
  if (!handled) Log::Get().Error("SendMessage " + std::string(method) + " on " + name_ + " has no receiver");
  return handled;
}

}  // namespace engine
