// Bodies, volumes and trigger contacts.
// - A contact starts when two enabled volumes on active objects begin to overlap, at least one is a
//   trigger and at least one has a body (on its object or an ancestor), and they do not share a body.
//   Both sides hear OnTriggerEnter once (components on each volume's own object). A volume that is
//   disabled or deactivated leaves all its contacts, so enabling it again over the same object gives a
//   new enter; one switched off by a callback is not told of (or reported in) the rest of that step.
// - Free (non-kinematic) bodies move by velocity, fall under gravity when asked and come to rest on the
//   ground plane; kinematic bodies move only by MovePosition or by their transform.
// - The broad phase sorts volumes along the run axis (z) and sweeps.
#pragma once

#include "engine/scene/component.h"

#include <glm/vec3.hpp>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class Rigidbody : public ComponentOf<Rigidbody> {
 public:
  static constexpr float kMaxAngularSpeed = 7.0f;  // rad/s: faster spins read as a blur

  bool isKinematic = true;
  bool useGravity = false;
  glm::vec3 velocity{0.0f};
  glm::vec3 angularVelocity{0.0f};  // rad/s, world axes

  // Moves a kinematic body to `position` (world) at the next physics step.
  void MovePosition(const glm::vec3& position) {
    pendingMove_ = position;
    hasPendingMove_ = true;
  }

  void Awake() override;
  void OnDestroy() override;

 private:
  friend class PhysicsWorld;
  Collider* OwnCollider() const;  // the first volume on its own object, cached
  glm::vec3 pendingMove_{0.0f};
  bool hasPendingMove_ = false;
  mutable Collider* collider_ = nullptr;
  mutable uint32_t colliderEpoch_ = 0;  // Engine::hierarchyEpoch when collider_ was found
};

struct Aabb {
  glm::vec3 min, max;
};

class Collider : public Component {
 public:
  enum class Shape : uint8_t { Box, Sphere };

  bool isTrigger = false;
  glm::vec3 center{0.0f};  // local to the object

  Shape shape() const { return shape_; }
  Rigidbody* attachedRigidbody() const;  // on this object or the nearest ancestor (cached)
  Rigidbody* attachedRigidbody(
      uint32_t hierarchyEpoch) const;  // the same, with Engine::hierarchyEpoch() at hand
  // World-space bounds, cached: rebuilt when the object's world placement, `center` or the volume's size
  // changed since the last call (the object's world stamp and the settings are kept beside the box).
  Aabb WorldBounds() const;
  uint32_t serial() const { return serial_; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 protected:
  explicit Collider(Shape shape) : shape_(shape) {}
  Collider(const Collider& o) : Component(o), isTrigger(o.isTrigger), center(o.center), shape_(o.shape_) {}
  virtual Aabb ComputeBounds() const = 0;
  glm::vec3 SizeKey() const;  // the shape's own settings, as the cache compares them (read by shape)

 private:
  friend class PhysicsWorld;
  Shape shape_;
  mutable Rigidbody* body_ = nullptr;
  mutable uint32_t bodyEpoch_ = 0;  // Engine::hierarchyEpoch when body_ was found
  mutable Aabb bounds_{};
  mutable glm::vec3 boundsCenter_{0.0f}, boundsSize_{0.0f};
  mutable uint32_t boundsStamp_ = 0;
  mutable bool boundsValid_ = false;
  uint32_t serial_ = 0;
  uint32_t epoch_ = 0;           // bumped when the volume leaves the world: its old contacts no longer match
  size_t liveIndex_ = SIZE_MAX;  // place in PhysicsWorld's list of enabled volumes on active objects
};

class BoxCollider : public ComponentOf<BoxCollider, Collider> {
 public:
  BoxCollider() : ComponentOf(Shape::Box) {}
  glm::vec3 size{1.0f};  // local, before scale

 protected:
  Aabb ComputeBounds() const override;
};

class SphereCollider : public ComponentOf<SphereCollider, Collider> {
 public:
  SphereCollider() : ComponentOf(Shape::Sphere) {}
  float radius = 0.5f;  // local, scaled by the largest axis of the object's scale
  glm::vec3 WorldCenter() const;
  float WorldRadius() const;

 protected:
  Aabb ComputeBounds() const override;
};

// One per engine. Holds every body and volume of every live scene.
class PhysicsWorld {
 public:
  glm::vec3 gravity{0.0f, -9.81f, 0.0f};
  float groundHeight = 0.0f;    // free bodies rest on this plane
  float groundFriction = 4.0f;  // 1/s: how fast a body on the ground loses its slide and spin

  void Add(Rigidbody& b);
  void Remove(Rigidbody& b);
  void Add(Collider& c);
  void Remove(Collider& c);
  // A volume takes part in the sweep from its OnEnable to its OnDisable (enabled, on an active object).
  void Enter(Collider& c);
  void Leave(Collider& c);

  // One tick: apply moves, integrate free bodies, find new contacts, then tell both sides.
  // `hierarchyEpoch`: Engine::hierarchyEpoch(), for the volumes' cached bodies.
  void Step(float dt, uint32_t hierarchyEpoch);

  size_t ActiveContactCount() const { return contacts_.size(); }

 private:
  // The pair's serials, each with its epoch in the low half: ordered as (a, aEpoch, b, bEpoch).
  struct ContactKey {
    uint64_t a, b;
    bool operator==(const ContactKey&) const = default;
    bool operator<(const ContactKey& o) const { return a != o.a ? a < o.a : b < o.b; }
  };
  struct Entry {
    Aabb box;
    Collider* collider;
    Rigidbody* body;  // valid once bodyKnown: looked up only for volumes that overlap something
    uint32_t serial;
    bool trigger;
    bool bodyKnown;
  };
  void Integrate(float dt);
  void FindContacts(uint32_t hierarchyEpoch);
  static bool Overlap(const Entry& a, const Entry& b);

  std::vector<Rigidbody*> bodies_;
  std::vector<Collider*> colliders_;
  // The volumes that take part, kept in the order of the last sweep so that the next sort, of nearly
  // sorted entries, is an insertion sort (the order is total: where a box starts along z, then serial).
  std::vector<Collider*> live_;
  std::vector<Entry> sweep_;
  std::vector<ContactKey> contacts_;                // sorted
  static constexpr size_t kContactsReserved = 256;  // a run keeps a few tens open
  std::vector<ContactKey> next_;
  std::vector<std::pair<Collider*, Collider*>> enters_;
  uint32_t nextSerial_ = 0;
};

}  // namespace engine
