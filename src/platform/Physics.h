// Colliders, rigid bodies and the physics world. Objects move by their transforms; each fixed
// step the collision world follows them, and trigger and contact events are collected during
// the step and handed out after it. Bodies that are not kinematic fly freely (gravity, a ground
// plane) so that a crash push shows.
#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "platform/GameObject.h"

class Rigidbody;
class PhysicsWorld;

class Collider : public Component {
public:
    bool isTrigger() const { return isTrigger_; }
    void setTrigger(bool on) {
        if (on != isTrigger_) {
            isTrigger_ = on;
            fieldsChanged();
        }
    }
    // 0..31. Pairs of layers told apart by PhysicsWorld::ignoreLayerCollision never meet: no
    // events, and no cost in the collision step.
    int layer() const { return layer_; }
    void setLayer(int l) {
        if (l != layer_) {
            layer_ = l;
            fieldsChanged();
        }
    }
    const Vec3& center() const { return center_; }  // in the object's own space
    void setCenter(const Vec3& c) {
        const bool same = c == center_;
        center_ = c;
        if (!same) {
            placementAt_ = 0;
            fieldsChanged();
        }
    }

    // The rigid body of this object or of its nearest ancestor that has one.
    Rigidbody* attachedRigidbody() const;
    // World-space bounding sphere radius (for cheap queries).
    virtual float boundingRadius() const = 0;
    // Does the world point lie inside? (used by content checks and sphere queries)
    virtual bool containsPoint(const Vec3& worldPoint) const = 0;
    // Squared distance from a world point to the collider (0 inside).
    virtual float distanceSquared(const Vec3& worldPoint) const = 0;
    // Ray hit distance along a unit direction, if any.
    virtual std::optional<float> raycast(const Vec3& origin, const Vec3& dir) const = 0;
    Vec3 worldCenter() const { return placement().origin; }

    uint64_t id() const { return id_; }
    enum class Shape { Box, Sphere };
    Shape shape() const { return shape_; }

protected:
    explicit Collider(Shape s) : shape_(s) {}
    // A field the collision world reads changed: the collider is looked at again at the next step.
    void fieldsChanged();
    void onAttached() override;
    void onDetached() override;
    void onActivityChanged(bool nowActive) override;

public:
    // The collider's world frame: its centre, the object's rotation and lossy scale. Kept until
    // the object (or an ancestor) moves or the centre changes: static areas are asked often.
    struct Placement {
        Vec3 origin;
        Quat rot;
        Vec3 scale;
    };
    const Placement& placement() const;

private:
    friend class PhysicsWorld;
    // Read rarely (entering the world, a change of structure).
    uint64_t id_ = 0;
    void* native_ = nullptr;  // owned by PhysicsWorld
    mutable Rigidbody* cachedRb_ = nullptr;
    mutable uint64_t rbVersion_ = 0;
    // What a move and the next step read, in that order, together (a box's size follows).
    PhysicsWorld* physics_ = nullptr;
    Collider* nextOnObject_ = nullptr;  // the chain of the object's colliders (Transform::colliders_)
    bool queued_ = false;               // on the moved list
    bool queuedFull_ = false;
    bool isTrigger_ = false;
    Shape shape_;
    uint32_t slot_ = 0;  // its record in the physics world's pair finder
    int layer_ = 0;
    Vec3 center_{0.0f};
    mutable uint64_t placementAt_ = 0;  // the transform stamp it was worked out at (0: never)
    mutable Placement placement_{};
    mutable Transform::KeptPoint centerBelowTop_;  // the centre up to the top object's own space
};

class BoxCollider : public Collider {
public:
    BoxCollider() : Collider(Shape::Box) {}
    const Vec3& size() const { return size_; }
    void setSize(const Vec3& s) {
        const bool same = s == size_;
        size_ = s;
        if (!same) fieldsChanged();
    }
    float boundingRadius() const override;
    bool containsPoint(const Vec3& worldPoint) const override;
    float distanceSquared(const Vec3& worldPoint) const override;
    std::optional<float> raycast(const Vec3& origin, const Vec3& dir) const override;

private:
    Vec3 size_{1.0f};
};

class SphereCollider : public Collider {
public:
    SphereCollider() : Collider(Shape::Sphere) {}
    float radius() const { return radius_; }
    void setRadius(float r) {
        const bool same = r == radius_;
        radius_ = r;
        if (!same) fieldsChanged();
    }
    float boundingRadius() const override;
    bool containsPoint(const Vec3& worldPoint) const override;
    float distanceSquared(const Vec3& worldPoint) const override;
    std::optional<float> raycast(const Vec3& origin, const Vec3& dir) const override;

private:
    float radius_ = 0.5f;
};

class Rigidbody : public Component {
public:
    float mass = 1.0f;
    // True: moved by its transform only. False: it flies freely (gravity, pushes, the ground
    // plane) from the next step on.
    bool isKinematic() const { return isKinematic_; }
    void setKinematic(bool on);
    bool useGravity = true;
    Vec3 velocity{0.0f};
    Vec3 angularVelocity{0.0f};  // radians per second, world axes

    Vec3 position() const { return transform().position(); }
    // An explosion push: full strength at `center`, falling linearly to 0 at `radius`; the
    // direction is taken from `center` lowered by `upwardsModifier`, so bodies lift. Applied as
    // a force over one fixed step. Kinematic bodies are not moved.
    void addExplosionForce(float force, const Vec3& center, float radius, float upwardsModifier);
    void addForce(const Vec3& force);      // over one fixed step
    void addImpulse(const Vec3& impulse);  // at once

protected:
    void onAttached() override;
    void onDetached() override;

private:
    friend class PhysicsWorld;
    Vec3 pendingForce_{0.0f};
    bool isKinematic_ = true;
    bool attached_ = false;
    uint64_t order_ = 0;  // attach number: free bodies fly in this order
};

struct Collision {
    Collider* collider = nullptr;  // the other collider
    GameObject* gameObject = nullptr;
    Vec3 point{0.0f};
};

// The collision world. Owned by World; scripts reach it as world().physics().
class PhysicsWorld {
public:
    explicit PhysicsWorld(World& w);
    ~PhysicsWorld();

    float fixedDeltaTime = 1.0f / 60.0f;
    Vec3 gravity{0, -9.81f, 0};
    std::optional<float> groundHeight;  // free bodies rest on this plane when set

    // Colliders of layers `a` and `b` stop (or start again) forming pairs. Set it up before the
    // colliders meet: a pair that already exists ends at the next step.
    void ignoreLayerCollision(int a, int b, bool ignore = true);
    bool layersCollide(int a, int b) const;

    // Every active, enabled collider overlapping the sphere (triggers included), by creation order.
    std::vector<Collider*> overlapSphere(const Vec3& center, float radius) const;
    // Nearest collider hit by the ray whose object passes `accept`.
    Collider* raycast(const Vec3& origin, const Vec3& dir, float maxDistance,
                      const std::function<bool(const Collider&)>& accept, float* hitDistance = nullptr) const;

    // One fixed step: sync, detect, integrate free bodies, then deliver events.
    void step(float dt);
    void clear();  // scene unload

    // Runs Bullet's own broadphase and pair cache beside the pair finder and compares the touching
    // pairs of every step (slow: for tests and check runs). On, ending the program at the first
    // disagreement, in every world of a build configured with -DGW_COLLISION_CHECK=ON or of a
    // process started with GREENWAVE_COLLISION_CHECK=1.
    void checkAgainstBullet(bool on, bool abortOnMismatch = false);
    // Steps at which the two disagreed, each reported on stderr with the pairs in question.
    int checkMismatches() const { return checkMismatches_; }

    size_t colliderCount() const { return colliders_.size(); }
    size_t activePairCount() const { return pairs_.size(); }

    // A transform moved: its object's colliders (chained from `first`) go on the moved list.
    static void collidersMoved(Collider* first) {
        for (Collider* c = first; c; c = c->nextOnObject_) c->physics_->queueMoved(c);
    }

private:
    friend class Collider;
    friend class Rigidbody;
    void add(Collider* c);
    void remove(Collider* c);
    // On the list for any change (its kind, activity or fields may differ: a full look) or for a
    // move only (just its place is worked out again).
    void queue(Collider* c) {
        c->queuedFull_ = true;
        queueMoved(c);
    }
    void queueMoved(Collider* c) {
        if (c->queued_) return;
        c->queued_ = true;
        moved_.push_back(c);
    }
    void sync(Collider* c, bool full);
    bool follow(Collider* c);
    // Which contact hooks the object's scripts override (bits by PairEvent), kept by the
    // collider's slot until the structure changes.
    uint8_t hooksOf(Collider* c, uint32_t slot);
    void enterWorld();
    std::vector<Collider*> entering_;  // colliders (re-)entering the collision world this step
    // The step's moved list: colliders whose transform (or a parent's), fields, activity or
    // body may have changed since the last step. The rest are left as they are.
    std::vector<Collider*> moved_;
    bool syncAll_ = true;  // a change that may touch any collider (structure, a body's kind, layers)
    uint64_t syncedStructure_ = 0;
    int checkMismatches_ = 0;
    std::vector<std::pair<Collider*, Collider*>> checkPairs_;
#ifdef GW_COLLISION_CHECK
    bool checkAborts_ = true;
#else
    bool checkAborts_ = false;
#endif
    std::vector<Rigidbody*> freeBodies_;  // the bodies that are not kinematic, by attach number
    uint64_t bodiesAttached_ = 0;
    void integrateFreeBodies(float dt);

    struct Native;
    World& world_;
    std::unique_ptr<Native> native_;
    std::vector<Collider*> colliders_;
    uint64_t nextId_ = 1;
    struct PairKey {
        uint64_t a, b;
        bool operator<(const PairKey& o) const { return a != o.a ? a < o.a : b < o.b; }
        bool operator==(const PairKey& o) const = default;
    };
    struct PairState {
        PairKey key;
        Collider* a;
        Collider* b;
        uint32_t sa, sb;  // their slots in the pair finder
        ObjectHandle ha, hb;
        bool trigger;
    };
    std::vector<PairState> pairs_;  // touching after the last step, sorted by key
    // Buffers of one step, kept so that a step allocates nothing once they have grown.
    enum class PairEvent { Enter, Stay, Exit, Collide };
    struct PendingEvent {
        PairEvent ev;
        Collider* a;
        Collider* b;
        uint32_t sa, sb;
        ObjectHandle ha, hb;
    };
    std::vector<PairState> touchingNow_;
    std::vector<PendingEvent> events_;
    std::vector<Behaviour*> targets_;
    // The step's touching pairs in key order, each once.
    void putInKeyOrder(std::vector<PairState>& now);
    std::vector<PairKey> finderKeys_;  // the last step's keys in the pair finder's order
    std::vector<uint32_t> keyOrder_;   // their places in key order
    std::vector<PairState> sortedNow_;
    // Per slot, for each kind of event, the one script of the collider's object that listens
    // when only one does (nullptr: none or several, and the hand-out walks the object's
    // scripts). Worked out with the slot's hooks, and as long as they hold.
    static constexpr int kPairEvents = 4;
    static bool listensFor(const Behaviour& b, PairEvent ev);
    struct Listeners {
        Behaviour* only[kPairEvents] = {};
    };
    std::vector<Listeners> listeners_;
};
