// Physics: integration of free bodies, the sweep along z and trigger-enter bookkeeping.
#include "engine/physics/physics.h"

#include "engine/engine.h"
#include "engine/scene/game_object.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

void Rigidbody::Awake() {
  engine().physics().Add(*this);
}
void Rigidbody::OnDestroy() {
  engine().physics().Remove(*this);
}

namespace {
// A component found by a search of the hierarchy, searched again only after the hierarchy changed.
template <class T, class Search>
T* Found(T*& cached, uint32_t& cachedEpoch, uint32_t epoch, Search search) {
  if (cachedEpoch != epoch) {
    cached = search();
    cachedEpoch = epoch;
  }
  return cached;
}
}  // namespace

Collider* Rigidbody::OwnCollider() const {
  return Found(collider_, colliderEpoch_, engine().hierarchyEpoch(),
               [&] { return gameObject().GetComponent<Collider>(); });
}

Rigidbody* Collider::attachedRigidbody() const {
  return attachedRigidbody(engine().hierarchyEpoch());
}

Rigidbody* Collider::attachedRigidbody(uint32_t hierarchyEpoch) const {
  return Found(body_, bodyEpoch_, hierarchyEpoch,
               [&] { return gameObject().GetComponentInParent<Rigidbody>(); });
}

glm::vec3 Collider::SizeKey() const {
  if (shape_ == Shape::Box) return static_cast<const BoxCollider*>(this)->size;
  return glm::vec3(static_cast<const SphereCollider*>(this)->radius);
}

Aabb Collider::WorldBounds() const {
  const GameObject& o = gameObject();
  o.LocalToWorld();  // brings the stamp up to date with a clean matrix
  const glm::vec3 size = SizeKey();
  // Bitwise comparison: a -0 for a 0 must not keep a box built from the other.
  auto same = [](const glm::vec3& x, const glm::vec3& y) {
    return std::memcmp(&x, &y, sizeof(x)) == 0;  // NOLINT(bugprone-suspicious-memory-comparison)
  };
  if (!boundsValid_ || boundsStamp_ != o.worldStamp() || !same(boundsCenter_, center) ||
      !same(boundsSize_, size)) {
    bounds_ = ComputeBounds();
    boundsStamp_ = o.worldStamp();
    boundsCenter_ = center;
    boundsSize_ = size;
    boundsValid_ = true;
  }
  return bounds_;
}

void Collider::Awake() {
  engine().physics().Add(*this);
}
void Collider::OnEnable() {
  engine().physics().Enter(*this);
}
void Collider::OnDisable() {
  ++epoch_;
  engine().physics().Leave(*this);
}
void Collider::OnDestroy() {
  engine().physics().Remove(*this);
}

namespace {
Aabb BoundsOfBox(const glm::mat4& m, const glm::vec3& center, const glm::vec3& half) {
  // Transformed box: centre plus the absolute matrix times the half extents.
  glm::vec3 c(m * glm::vec4(center, 1.0f));
  glm::vec3 e(0.0f);
  for (int axis = 0; axis < 3; ++axis)
    for (int k = 0; k < 3; ++k) e[axis] += std::fabs(m[k][axis]) * half[k];
  return {c - e, c + e};
}
}  // namespace

Aabb BoxCollider::ComputeBounds() const {
  return BoundsOfBox(gameObject().LocalToWorld(), center, size * 0.5f);
}

glm::vec3 SphereCollider::WorldCenter() const {
  return glm::vec3(gameObject().LocalToWorld() * glm::vec4(center, 1.0f));
}

float SphereCollider::WorldRadius() const {
  glm::vec3 s = glm::abs(gameObject().lossyScale());
  return radius * std::max(s.x, std::max(s.y, s.z));
}

Aabb SphereCollider::ComputeBounds() const {
  glm::vec3 c = WorldCenter();
  float r = WorldRadius();
  return {c - glm::vec3(r), c + glm::vec3(r)};
}

void PhysicsWorld::Add(Rigidbody& b) {
  if (std::find(bodies_.begin(), bodies_.end(), &b) == bodies_.end()) bodies_.push_back(&b);
}
void PhysicsWorld::Remove(Rigidbody& b) {
  std::erase(bodies_, &b);
}

void PhysicsWorld::Add(Collider& c) {
  if (std::find(colliders_.begin(), colliders_.end(), &c) != colliders_.end()) return;
  c.serial_ = ++nextSerial_;
  colliders_.push_back(&c);
  sweep_.reserve(colliders_.size());
  live_.reserve(colliders_.size());
}
void PhysicsWorld::Enter(Collider& c) {
  if (c.liveIndex_ != SIZE_MAX) return;
  c.liveIndex_ = live_.size();
  live_.push_back(&c);
}

void PhysicsWorld::Leave(Collider& c) {
  if (c.liveIndex_ == SIZE_MAX) return;
  // The last one takes its place: the next sort puts it back where it belongs.
  Collider* last = live_.back();
  live_[c.liveIndex_] = last;
  last->liveIndex_ = c.liveIndex_;
  live_.pop_back();
  c.liveIndex_ = SIZE_MAX;
}

void PhysicsWorld::Remove(Collider& c) {
  Leave(c);
  std::erase(colliders_, &c);
  ++c.epoch_;
  // A contact still waiting to be told in this step is dropped, without shifting the others.
  for (auto& p : enters_)
    if (p.first == &c || p.second == &c) p = {nullptr, nullptr};
}

void PhysicsWorld::Integrate(float dt) {
  for (Rigidbody* b : bodies_) {
    GameObject& o = b->gameObject();
    if (!o.activeInHierarchy()) continue;
    if (b->hasPendingMove_) {
      b->hasPendingMove_ = false;
      o.position(b->pendingMove_);
    }
    if (b->isKinematic) continue;
    if (b->useGravity) b->velocity += gravity * dt;
    glm::vec3 p = o.position() + b->velocity * dt;
    float w = glm::length(b->angularVelocity);
    if (w > Rigidbody::kMaxAngularSpeed) {
      b->angularVelocity *= Rigidbody::kMaxAngularSpeed / w;
      w = Rigidbody::kMaxAngularSpeed;
    }
    if (w > 1e-6f) o.rotation(glm::angleAxis(w * dt, b->angularVelocity / w) * o.rotation());
    // Rest on the ground: the lowest point of the body's volume never goes below it.
    float bottom = p.y;
    bool placed = false;  // the object already stands at p
    if (Collider* c = b->OwnCollider()) {
      o.position(p);
      placed = true;
      bottom = c->WorldBounds().min.y;
    }
    if (bottom < groundHeight) {
      p.y += groundHeight - bottom;
      placed = false;
      if (b->velocity.y < 0) b->velocity.y = 0;
      float keep = std::max(0.0f, 1.0f - groundFriction * dt);
      b->velocity.x *= keep;
      b->velocity.z *= keep;
      b->angularVelocity *= keep;
    }
    if (!placed) o.position(p);
  }
}

bool PhysicsWorld::Overlap(const Entry& a, const Entry& b) {
  const Aabb& x = a.box;
  const Aabb& y = b.box;
  if (x.max.x < y.min.x || y.max.x < x.min.x || x.max.y < y.min.y || y.max.y < x.min.y || x.max.z < y.min.z ||
      y.max.z < x.min.z)
    return false;
  // Sphere pairs get the exact test; boxes use their world bounds.
  auto sphere = [](const Collider* c) {
    return c->shape() == Collider::Shape::Sphere ? static_cast<const SphereCollider*>(c) : nullptr;
  };
  const SphereCollider* sa = sphere(a.collider);
  const SphereCollider* sb = sphere(b.collider);
  if (sa && sb) {
    float r = sa->WorldRadius() + sb->WorldRadius();
    glm::vec3 d = sa->WorldCenter() - sb->WorldCenter();
    return glm::dot(d, d) <= r * r;
  }
  if (sa || sb) {
    const SphereCollider* s = sa ? sa : sb;
    const Aabb& box = sa ? y : x;
    glm::vec3 c = s->WorldCenter();
    glm::vec3 q = glm::clamp(c, box.min, box.max);
    float r = s->WorldRadius();
    return glm::dot(c - q, c - q) <= r * r;
  }
  return true;
}

void PhysicsWorld::FindContacts(uint32_t hierarchyEpoch) {
  sweep_.clear();
  for (Collider* c : live_) sweep_.push_back({c->WorldBounds(), c, nullptr, c->serial_, c->isTrigger, false});
  auto before = [](const Entry& a, const Entry& b) {
    if (a.box.min.z != b.box.min.z) return a.box.min.z < b.box.min.z;
    return a.serial < b.serial;
  };
  for (size_t i = 1; i < sweep_.size(); ++i) {
    if (!before(sweep_[i], sweep_[i - 1])) continue;
    Entry moving = sweep_[i];
    size_t k = i;
    for (; k > 0 && before(moving, sweep_[k - 1]); --k) sweep_[k] = sweep_[k - 1];
    sweep_[k] = moving;
  }
  for (size_t i = 0; i < sweep_.size(); ++i) {
    live_[i] = sweep_[i].collider;
    live_[i]->liveIndex_ = i;
  }
  if (next_.capacity() < kContactsReserved) {  // once: room for a busy run's contacts, not grown in play
    next_.reserve(kContactsReserved);
    contacts_.reserve(kContactsReserved);
    enters_.reserve(kContactsReserved);
  }
  next_.clear();
  enters_.clear();
  auto body = [hierarchyEpoch](Entry& e) {
    if (!e.bodyKnown) {
      e.body = e.collider->attachedRigidbody(hierarchyEpoch);
      e.bodyKnown = true;
    }
    return e.body;
  };
  auto half = [](const Entry& e) {
    return uint64_t{e.serial} << 32 | e.collider->epoch_;
  };  // of a ContactKey
  // The tests are pure, so the cheap ones come first; the contacts found and their order are the same.
  for (size_t i = 0; i < sweep_.size(); ++i) {
    Entry& a = sweep_[i];
    const float end = a.box.max.z;
    for (size_t j = i + 1; j < sweep_.size() && sweep_[j].box.min.z <= end; ++j) {
      Entry& b = sweep_[j];
      if (!a.trigger && !b.trigger) continue;
      Rigidbody* ba = body(a);
      Rigidbody* bb = body(b);
      if (!ba && !bb) continue;
      if (ba == bb) continue;  // volumes of one body never touch each other
      if (!Overlap(a, b)) continue;
      const bool aLow = a.serial < b.serial;
      const Entry& lo = aLow ? a : b;
      const Entry& hi = aLow ? b : a;
      ContactKey key{half(lo), half(hi)};
      next_.push_back(key);
      if (!std::binary_search(contacts_.begin(), contacts_.end(), key))
        enters_.push_back({a.collider, b.collider});
    }
  }
  std::sort(next_.begin(), next_.end());
  contacts_.swap(next_);
}

void PhysicsWorld::Step(float dt, uint32_t hierarchyEpoch) {
  Integrate(dt);
  FindContacts(hierarchyEpoch);
  // Tell both sides. A contact whose volume stopped taking part (disabled, deactivated, destroyed) during
  // earlier callbacks of this step is not told any more: a finish line switched off by the first knife
  // that touched it is not touched again by the second in the same tick.
  auto live = [](const Collider& c) { return c.enabled() && c.gameObject().activeInHierarchy(); };
  for (size_t i = 0; i < enters_.size(); ++i) {
    auto [a, b] = enters_[i];
    if (!a || !b) continue;
    auto deliver = [](Collider& self, Collider& other) {
      auto& comps = self.gameObject().components();
      for (size_t k = 0; k < comps.size(); ++k) comps[k]->OnTriggerEnter(other);
    };
    if (live(*a) && live(*b)) deliver(*a, *b);
    if (enters_[i].first == a && live(*a) && live(*b)) deliver(*b, *a);
  }
}

}  // namespace engine
