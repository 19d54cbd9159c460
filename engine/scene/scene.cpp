// Scene: object storage, the per-phase walks over its components, and end-of-frame destruction.
#include "engine/scene/scene.h"

#include "engine/core/assert.h"
#include "engine/engine.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace engine {

Scene::Scene(Engine& engine, std::string name, Kind kind, Container* parentContainer)
    : engine_(&engine), name_(std::move(name)), kind_(kind), container_(parentContainer) {}

Scene::~Scene() {
  DestroyAll();
}

GameObject& Scene::NewObject(std::string name) {
  objects_.push_back(std::unique_ptr<GameObject>(new GameObject(*this, std::move(name))));
  return *objects_.back();
}

GameObject& Scene::CreateObject(std::string name, GameObject* parent) {
  GameObject& o = NewObject(std::move(name));
  if (parent) {
    ENGINE_ASSERT(&parent->scene() == this, "CreateObject: the parent belongs to another scene");
    o.parent_ = parent;
    parent->children_.push_back(&o);
  }
  if (live_) o.RefreshActive(parent ? parent->activeInHierarchy_ : true);
  return o;
}

void Scene::Destroy(GameObject& object) {
  if (object.destroyPending_) return;
  // The object and its children stop being active now, and go at the end of the frame.
  object.RefreshActive(false);
  std::vector<GameObject*> stack{&object};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    o->destroyPending_ = true;
    for (GameObject* c : o->children_) stack.push_back(c);
  }
  pendingDestroy_.push_back(&object);
}

GameObject* Scene::Find(std::string_view n) const {
  for (const auto& o : objects_)
    if (o->name_ == n && !o->destroyPending_) return o.get();
  return nullptr;
}

void Scene::GoLive() {
  live_ = true;
  // Collaborators first, then wake every active object in creation order (parents before children).
  for (size_t i = 0; i < components_.size(); ++i) components_[i]->Inject(container_);
  for (size_t i = 0; i < objects_.size(); ++i) {
    GameObject& o = *objects_[i];
    if (!o.parent_) o.RefreshActive(true);
  }
}

bool Scene::EarlierThan(const Component* c, uint64_t order) {
  return c->order_ < order;
}

void Scene::List(Component& c) {
  if (c.listed_ || c.destroyed_) return;
  c.listed_ = true;
  ++listVersion_;
  startsPending_ = true;
  InsertInOrder(listed_, c);
  if (!c.started_) InsertInOrder(unstarted_, c);
  const uint8_t hooks = c.Hooks();
  for (size_t h = 0; h < kHookCount; ++h)
    if (hooks & (1u << h)) InsertInOrder(hooked_[h], c);
}

void Scene::InsertInOrder(std::vector<Component*>& list, Component& c) {
  if (list.empty() || list.back()->order_ < c.order_)
    list.push_back(&c);
  else
    list.insert(std::lower_bound(list.begin(), list.end(), c.order_, EarlierThan), &c);
}

void Scene::MarkBusy(Component& c) {
  if (c.busy_ || c.destroyed_) return;
  c.busy_ = true;
  ++listVersion_;
  InsertInOrder(busy_, c);
}

void Scene::Unlist(Component& c) {
  if (!c.listed_) return;
  c.listed_ = false;
  ++listVersion_;
  auto erase = [&](std::vector<Component*>& list) {
    auto at = std::lower_bound(list.begin(), list.end(), c.order_, EarlierThan);
    ENGINE_ASSERT(at != list.end() && *at == &c,
                  "Scene::Unlist: the list of active components lost its order");
    list.erase(at);
  };
  erase(listed_);
  if (!c.started_) erase(unstarted_);
  const uint8_t hooks = c.Hooks();
  for (size_t h = 0; h < kHookCount; ++h)
    if (hooks & (1u << h)) erase(hooked_[h]);
}

template <class F>
void Scene::ForEachListed(const std::vector<Component*>& list, bool onlyOlder, F f) {
  const uint64_t limit = onlyOlder ? nextOrder_ : UINT64_MAX;
  size_t i = 0;
  while (i < list.size()) {
    Component* c = list[i];
    const uint64_t order = c->order_;
    if (order >= limit) break;
    const uint32_t version = listVersion_;
    f(c);
    if (version == listVersion_) {
      ++i;
    } else {  // f changed the list: go on after the one just met, wherever it is now
      i = static_cast<size_t>(std::lower_bound(list.begin(), list.end(), order + 1, EarlierThan) -
                              list.begin());
    }
  }
}

// The list of the components a pass calls: Hook bit -> index.
const std::vector<Component*>& Scene::Hooked(Hook hook) const {
  return hooked_[static_cast<size_t>(std::countr_zero(static_cast<unsigned>(hook)))];
}

// A listed component is on an active object and not destroyed (see List): that part needs no test.
bool Scene::Runs(const Component* c) {
  return c->started_ && c->enabled_;
}

void Scene::RunStarts() {
  // Nothing became startable since the last walk that left none: a component becomes startable only
  // by being listed (its object turned active, or it was added there) or by being enabled.
  if (!startsPending_) return;
  startsPending_ = false;
  // Components created by a Start are met in the same walk.
  ForEachListed(unstarted_, false, [](Component* c) {
    if (!c->started_ && c->awoken_ && c->enabled_) {
      c->started_ = true;
      c->Start();
    }
  });
  std::erase_if(unstarted_, [](const Component* c) { return c->started_; });
}

void Scene::FixedUpdateAll() {
  ForEachListed(Hooked(kFixedUpdateHook), true, [](Component* c) {
    if (Runs(c)) c->FixedUpdate();
  });
}

void Scene::UpdateAll() {
  ForEachListed(Hooked(kUpdateHook), true, [](Component* c) {
    if (Runs(c)) c->Update();
  });
}

void Scene::RoutinesAll() {
  ForEachListed(busy_, true, [](Component* c) {
    if (c->listed_ && c->HasRoutinesOrTimers()) c->StepRoutinesAndTimers();
  });
  // Those left with nothing to run leave the list until they take a timer or a routine again.
  std::erase_if(busy_, [](Component* c) {
    if (c->HasRoutinesOrTimers()) return false;
    c->busy_ = false;
    return true;
  });
}

void Scene::AnimationAll() {
  ForEachListed(Hooked(kAnimationUpdateHook), true, [](Component* c) {
    if (Runs(c)) c->OnAnimationUpdate();
  });
}

void Scene::LateUpdateAll() {
  ForEachListed(Hooked(kLateUpdateHook), true, [](Component* c) {
    if (Runs(c)) c->LateUpdate();
  });
}

void Scene::DestroyNow(GameObject& object) {
  // Children first, so a parent's OnDestroy still sees a consistent subtree above it.
  while (!object.children_.empty()) DestroyNow(*object.children_.back());
  for (auto& c : object.components_) {
    c->StopAllRoutines();
    c->CancelInvoke();
    if (c->enabledCalled_) {
      c->enabledCalled_ = false;
      c->OnDisable();
    }
  }
  for (auto& c : object.components_) {
    if (c->awoken_ && !c->destroyed_) c->OnDestroy();
    Unlist(*c);
    c->destroyed_ = true;
  }
  ++engine_->hierarchyEpoch_;  // bodies and volumes that went may have been what others attached to
  if (object.parent_) std::erase(object.parent_->children_, &object);
  object.parent_ = nullptr;
  object.destroyPending_ = true;
  engine_->ReleaseSlot(object.slot_);
  object.slot_ = nullptr;
  hasDestroyed_ = true;
}

void Scene::FlushDestroyed() {
  if (pendingDestroy_.empty()) return;
  std::vector<GameObject*> batch;
  batch.swap(pendingDestroy_);
  for (GameObject* o : batch) DestroyNow(*o);
  std::erase_if(components_, [](Component* c) { return c->destroyed_; });
  std::erase_if(busy_, [](Component* c) { return c->destroyed_; });
  std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return o->slot_ == nullptr; });
  hasDestroyed_ = false;
}

void Scene::DestroyAll() {
  pendingDestroy_.clear();
  live_ = false;
  // Roots in reverse order of creation; every component hears OnDisable and OnDestroy.
  for (size_t i = objects_.size(); i-- > 0;) {
    GameObject& o = *objects_[i];
    if (!o.parent_ && o.slot_) DestroyNow(o);
  }
  components_.clear();
  listed_.clear();
  unstarted_.clear();
  for (auto& list : hooked_) list.clear();
  busy_.clear();
  objects_.clear();
  container_.Clear();
}

}  // namespace engine
