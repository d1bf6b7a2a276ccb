#include "platform/Physics.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/World.h"

namespace {

// Collision groups: which kinds of collider may form a pair at all. Static colliders never pair
// with each other, and kinematic bodies do not touch static solids (as in most engines).
enum Group : int {
    StaticTrigger = 1,
    StaticSolid = 2,
    BodyTrigger = 4,
    BodySolid = 8,
    DynamicSolid = 16,
};

int maskFor(int group) {
    switch (group) {
        case StaticTrigger: return BodyTrigger | BodySolid | DynamicSolid;
        case StaticSolid: return BodyTrigger | DynamicSolid;
        case BodyTrigger: return StaticTrigger | StaticSolid | BodyTrigger | BodySolid | DynamicSolid;
        case BodySolid: return StaticTrigger | BodyTrigger | BodySolid | DynamicSolid;
        default: return StaticTrigger | StaticSolid | BodyTrigger | BodySolid | DynamicSolid;
    }
}

btVector3 bt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
btQuaternion bt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }

// Colliders of one rigid body are one compound: they never pair with each other. Layers told
// apart never pair either (the object's user index holds its layer).
struct BodyFilter : btOverlapFilterCallback {
    uint32_t layerMask[32];
    BodyFilter() { std::fill(std::begin(layerMask), std::end(layerMask), ~0u); }
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
        auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
        if (!((layerMask[o0->getUserIndex() & 31] >> (o1->getUserIndex() & 31)) & 1u)) return false;
        const int b0 = o0->getUserIndex2();
        return b0 < 0 || b0 != o1->getUserIndex2();
    }
};

struct NativeCollider {
    btCollisionObject object;
    std::unique_ptr<btCollisionShape> shape;
    bool inWorld = false;
    int group = 0;
    uint64_t lastStamp = 0;  // transform stamp last synced
    Vec3 lastCenter{std::numeric_limits<float>::quiet_NaN()};
    Vec3 lastSize{std::numeric_limits<float>::quiet_NaN()};
};

// Do two boxes (centre, world axes, half extents) overlap or touch? Separating-axis test over
// the 15 axes of two oriented boxes.
bool boxesTouch(const btTransform& ta, const btVector3& ha, const btTransform& tb, const btVector3& hb) {
    const btMatrix3x3& A = ta.getBasis();
    const btMatrix3x3& B = tb.getBasis();
    const btVector3 d = tb.getOrigin() - ta.getOrigin();
    btVector3 a[3] = {A.getColumn(0), A.getColumn(1), A.getColumn(2)};
    btVector3 b[3] = {B.getColumn(0), B.getColumn(1), B.getColumn(2)};
    float R[3][3], AbsR[3][3];
    constexpr float kEps = 1e-6f;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            R[i][j] = a[i].dot(b[j]);
            AbsR[i][j] = std::fabs(R[i][j]) + kEps;
        }
    const float t[3] = {d.dot(a[0]), d.dot(a[1]), d.dot(a[2])};
    for (int i = 0; i < 3; ++i) {
        const float rb = hb[0] * AbsR[i][0] + hb[1] * AbsR[i][1] + hb[2] * AbsR[i][2];
        if (std::fabs(t[i]) > ha[i] + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        const float ra = ha[0] * AbsR[0][j] + ha[1] * AbsR[1][j] + ha[2] * AbsR[2][j];
        if (std::fabs(t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j]) > ra + hb[j]) return false;
    }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const float ra = ha[i1] * AbsR[i2][j] + ha[i2] * AbsR[i1][j];
            const float rb = hb[j1] * AbsR[i][j2] + hb[j2] * AbsR[i][j1];
            if (std::fabs(t[i2] * R[i1][j] - t[i1] * R[i2][j]) > ra + rb) return false;
        }
    return true;
}

// Trigger pairs of two boxes only need to know whether they touch: they skip Bullet's contact
// manifolds and are collected here; every other pair takes Bullet's own contact path.
//
// A trigger pair's answer is kept on the pair (Bullet leaves m_internalInfo1 to the user while it
// has no algorithm): the step it was worked out at, times two, plus 1 when touching. It holds as
// long as neither collider has moved since; each collider's user index 3 holds the step it last
// moved or entered the world at. Queues of standing vehicles keep most pairs unchanged.
struct Dispatcher : btCollisionDispatcher {
    using btCollisionDispatcher::btCollisionDispatcher;
    std::vector<std::pair<Collider*, Collider*>> triggerTouches;
    int step = 0;  // the physics step being run, from 1

    static void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
        auto& self = static_cast<Dispatcher&>(d);
        auto* o0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
        auto* o1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
        auto* c0 = static_cast<Collider*>(o0->getUserPointer());
        auto* c1 = static_cast<Collider*>(o1->getUserPointer());
        const bool triggerBoxes = c0 && c1 && (c0->isTrigger || c1->isTrigger) && c0->shape() == Collider::Shape::Box &&
                                  c1->shape() == Collider::Shape::Box;
        if (triggerBoxes && !pair.m_algorithm) {
            const auto kept = reinterpret_cast<uintptr_t>(pair.m_internalInfo1);
            const auto at = static_cast<int>(kept >> 1);
            if (at > 0 && o0->getUserIndex3() <= at && o1->getUserIndex3() <= at) {
                if (kept & 1u) self.triggerTouches.emplace_back(c0, c1);
                return;
            }
        }
        // Bounds apart (they carry the contact margin): nothing can touch. The broadphase keeps
        // pairs while their enlarged tree leaves overlap, which is often not the case.
        bool touching = TestAabbAgainstAabb2(pair.m_pProxy0->m_aabbMin, pair.m_pProxy0->m_aabbMax,
                                             pair.m_pProxy1->m_aabbMin, pair.m_pProxy1->m_aabbMax);
        if (!triggerBoxes) {
            if (touching) btCollisionDispatcher::defaultNearCallback(pair, d, info);
            return;
        }
        if (touching) {
            auto* s0 = static_cast<const btBoxShape*>(o0->getCollisionShape());
            auto* s1 = static_cast<const btBoxShape*>(o1->getCollisionShape());
            touching = boxesTouch(o0->getWorldTransform(), s0->getHalfExtentsWithMargin(), o1->getWorldTransform(),
                                  s1->getHalfExtentsWithMargin());
        }
        if (touching) self.triggerTouches.emplace_back(c0, c1);
        if (!pair.m_algorithm)
            pair.m_internalInfo1 =
                reinterpret_cast<void*>((static_cast<uintptr_t>(self.step) << 1) | (touching ? 1u : 0u));
    }
};

}  // namespace

struct PhysicsWorld::Native {
    btDefaultCollisionConfiguration config;
    Dispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    BodyFilter filter;
    btCollisionWorld world{&dispatcher, &broadphase, &config};
    Native() {
        world.getPairCache()->setOverlapFilterCallback(&filter);
        world.setForceUpdateAllAabbs(false);
        // Tree leaves stretched ahead of a moving box by its own half size, twice over: a vehicle
        // then leaves its leaf every few steps instead of every step (measured best of 0 to 4).
        broadphase.setVelocityPrediction(2.0f);
        dispatcher.setNearCallback(&Dispatcher::nearCallback);
    }
};

// ---- Collider shapes ----------------------------------------------------------------------

Rigidbody* Collider::attachedRigidbody() const {
    const uint64_t v = world().structureVersion();
    if (v != rbVersion_) {
        cachedRb_ = gameObject()->getComponentInParent<Rigidbody>();
        rbVersion_ = v;
    }
    return cachedRb_;
}

void Collider::onAttached() { world().physics().add(this); }
void Collider::onDetached() { world().physics().remove(this); }
void Collider::onActivityChanged(bool) {
    if (physics_) physics_->queue(this);
}

const Collider::Placement& Collider::placement() const {
    const Transform& t = transform();
    if (placementAt_ != t.changeStamp() || !(placementCenter_ == center)) {
        placement_ = Placement{t.transformPoint(center), t.rotation(), glm::abs(t.lossyScale())};
        placementAt_ = t.changeStamp();
        placementCenter_ = center;
    }
    return placement_;
}

namespace {
// Local frame of a collider: the object's rotation and lossy scale about its world centre.
using Frame = Collider::Placement;
const Frame& frameOf(const Collider& c) { return c.placement(); }
}  // namespace

float BoxCollider::boundingRadius() const {
    const Frame f = frameOf(*this);
    return glm::length(size * f.scale) * 0.5f;
}

bool BoxCollider::containsPoint(const Vec3& p) const { return distanceSquared(p) == 0.0f; }

float BoxCollider::distanceSquared(const Vec3& p) const {
    const Frame f = frameOf(*this);
    const Vec3 half = size * f.scale * 0.5f;
    const Vec3 local = glm::inverse(f.rot) * (p - f.origin);
    const Vec3 closest = glm::clamp(local, -half, half);
    const Vec3 d = local - closest;
    return glm::dot(d, d);
}

std::optional<float> BoxCollider::raycast(const Vec3& origin, const Vec3& dir) const {
    const Frame f = frameOf(*this);
    const Vec3 half = size * f.scale * 0.5f;
    const Quat inv = glm::inverse(f.rot);
    const Vec3 o = inv * (origin - f.origin);
    const Vec3 d = inv * dir;
    float tmin = 0, tmax = std::numeric_limits<float>::max();
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1e-9f) {
            if (o[i] < -half[i] || o[i] > half[i]) return std::nullopt;
            continue;
        }
        float t1 = (-half[i] - o[i]) / d[i];
        float t2 = (half[i] - o[i]) / d[i];
        if (t1 > t2) std::swap(t1, t2);
        tmin = std::max(tmin, t1);
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return std::nullopt;
    }
    return tmin;
}

float SphereCollider::boundingRadius() const {
    const Frame f = frameOf(*this);
    return radius * std::max({f.scale.x, f.scale.y, f.scale.z});
}

bool SphereCollider::containsPoint(const Vec3& p) const { return distanceSquared(p) == 0.0f; }

float SphereCollider::distanceSquared(const Vec3& p) const {
    const Frame f = frameOf(*this);
    const float d = std::max(0.0f, glm::length(p - f.origin) - boundingRadius());
    return d * d;
}

std::optional<float> SphereCollider::raycast(const Vec3& origin, const Vec3& dir) const {
    const Frame f = frameOf(*this);
    const float r = boundingRadius();
    const Vec3 m = origin - f.origin;
    const float b = glm::dot(m, dir);
    const float c = glm::dot(m, m) - r * r;
    if (c > 0 && b > 0) return std::nullopt;
    const float disc = b * b - c;
    if (disc < 0) return std::nullopt;
    return std::max(0.0f, -b - std::sqrt(disc));
}

// ---- Rigidbody ----------------------------------------------------------------------------

void Rigidbody::onAttached() { world().physics().bodies_.push_back(this); }
void Rigidbody::onDetached() {
    auto& b = world().physics().bodies_;
    b.erase(std::remove(b.begin(), b.end(), this), b.end());
}

void Rigidbody::addExplosionForce(float force, const Vec3& center, float radius, float upwardsModifier) {
    if (isKinematic || radius <= 0) return;
    const Vec3 pos = position();
    const float dist = glm::length(pos - center);
    if (dist > radius) return;
    Vec3 dir = pos - (center - Vec3(0, upwardsModifier, 0));
    const float len = glm::length(dir);
    dir = len > 1e-6f ? dir / len : Vec3(0, 1, 0);
    pendingForce_ += dir * (force * (1.0f - dist / radius));
}

void Rigidbody::addForce(const Vec3& f) {
    if (!isKinematic) pendingForce_ += f;
}

void Rigidbody::addImpulse(const Vec3& impulse) {
    if (!isKinematic && mass > 0) velocity += impulse / mass;
}

// ---- PhysicsWorld -------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(World& w) : world_(w), native_(std::make_unique<Native>()) {}

PhysicsWorld::~PhysicsWorld() {
    for (Collider* c : colliders_) {
        auto* n = static_cast<NativeCollider*>(c->native_);
        if (n && n->inWorld) native_->world.removeCollisionObject(&n->object);
        delete n;
        c->native_ = nullptr;
    }
}

void PhysicsWorld::add(Collider* c) {
    c->id_ = nextId_++;
    c->native_ = new NativeCollider();
    c->physics_ = this;
    Transform& t = c->transform();
    c->nextOnObject_ = t.colliders_;
    t.colliders_ = c;
    colliders_.push_back(c);
    queue(c);
}

void PhysicsWorld::remove(Collider* c) {
    for (Collider** link = &c->transform().colliders_; *link; link = &(*link)->nextOnObject_) {
        if (*link == c) {
            *link = c->nextOnObject_;
            break;
        }
    }
    c->nextOnObject_ = nullptr;
    c->physics_ = nullptr;
    if (c->queued_) {
        moved_.erase(std::find(moved_.begin(), moved_.end(), c));
        c->queued_ = false;
    }
    auto* n = static_cast<NativeCollider*>(c->native_);
    if (n) {
        if (n->inWorld) native_->world.removeCollisionObject(&n->object);
        delete n;
        c->native_ = nullptr;
    }
    colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), c), colliders_.end());
    pairs_.erase(std::remove_if(pairs_.begin(), pairs_.end(), [c](const PairState& p) { return p.a == c || p.b == c; }),
                 pairs_.end());
}

void PhysicsWorld::ignoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) return;
    uint32_t* m = native_->filter.layerMask;
    if (ignore) {
        m[a] &= ~(1u << b);
        m[b] &= ~(1u << a);
    } else {
        m[a] |= 1u << b;
        m[b] |= 1u << a;
    }
    // Pairs already in the cache are dropped; the broadphase finds the allowed ones again.
    for (Collider* c : colliders_) {
        auto* n = static_cast<NativeCollider*>(c->native_);
        if (n && n->inWorld && ((n->object.getUserIndex() & 31) == a || (n->object.getUserIndex() & 31) == b)) {
            native_->world.removeCollisionObject(&n->object);
            n->inWorld = false;
            queue(c);
        }
    }
}

bool PhysicsWorld::layersCollide(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return true;
    return (native_->filter.layerMask[a] >> b) & 1u;
}

void PhysicsWorld::clear() { pairs_.clear(); }

std::vector<Collider*> PhysicsWorld::overlapSphere(const Vec3& center, float radius) const {
    std::vector<Collider*> out;
    for (Collider* c : colliders_) {
        if (!c->isActiveAndEnabled() || c->gameObject()->destroyPending()) continue;
        if (c->distanceSquared(center) <= radius * radius) out.push_back(c);
    }
    return out;
}

Collider* PhysicsWorld::raycast(const Vec3& origin, const Vec3& dir, float maxDistance,
                                const std::function<bool(const Collider&)>& accept, float* hitDistance) const {
    Collider* best = nullptr;
    float bestT = maxDistance;
    const Vec3 d = glm::normalize(dir);
    for (Collider* c : colliders_) {
        if (!c->isActiveAndEnabled() || c->gameObject()->destroyPending()) continue;
        if (accept && !accept(*c)) continue;
        if (auto t = c->raycast(origin, d); t && *t <= bestT) {
            if (!best || *t < bestT) {
                best = c;
                bestT = *t;
            }
        }
    }
    if (best && hitDistance) *hitDistance = bestT;
    return best;
}

void PhysicsWorld::integrateFreeBodies(float dt) {
    for (Rigidbody* rb : bodies_) {
        if (rb->isKinematic != rb->syncedKinematic_) {
            rb->syncedKinematic_ = rb->isKinematic;
            syncAll_ = true;  // its colliders change kind
        }
        if (rb->isKinematic || !rb->isActiveAndEnabled()) continue;
        const float m = rb->mass > 0 ? rb->mass : 1.0f;
        Vec3 acc = rb->pendingForce_ / m;
        if (rb->useGravity) acc += gravity;
        rb->pendingForce_ = Vec3(0.0f);
        rb->velocity += acc * dt;
        Transform& t = rb->transform();
        Vec3 p = t.position() + rb->velocity * dt;
        if (groundHeight && p.y < *groundHeight) {
            p.y = *groundHeight;
            if (rb->velocity.y < 0) rb->velocity.y = -rb->velocity.y * 0.3f;
            rb->velocity.x *= 0.9f;
            rb->velocity.z *= 0.9f;
            rb->angularVelocity *= 0.9f;
        }
        t.setPosition(p);
        const float w = glm::length(rb->angularVelocity);
        if (w > 1e-6f) t.setRotation(glm::angleAxis(w * dt, rb->angularVelocity / w) * t.rotation());
    }
}

void PhysicsWorld::sync(Collider* c) {
    auto* n = static_cast<NativeCollider*>(c->native_);
    c->syncedCenter_ = c->center;
    c->syncedSize_ = c->shape() == Collider::Shape::Box ? static_cast<BoxCollider*>(c)->size
                                                        : Vec3(static_cast<SphereCollider*>(c)->radius);
    c->syncedTrigger_ = c->isTrigger;
    c->syncedLayer_ = c->layer;
    const bool live = c->isActiveAndEnabled() && !c->gameObject()->destroyPending();
    if (!live) {
        if (n->inWorld) {
            native_->world.removeCollisionObject(&n->object);
            n->inWorld = false;
            pairs_.erase(
                std::remove_if(pairs_.begin(), pairs_.end(), [c](const PairState& p) { return p.a == c || p.b == c; }),
                pairs_.end());
        }
        return;
    }
    Rigidbody* rb = c->attachedRigidbody();
    int group;
    if (!rb) {
        group = c->isTrigger ? StaticTrigger : StaticSolid;
    } else if (c->isTrigger) {
        group = BodyTrigger;
    } else {
        group = rb->isKinematic ? BodySolid : DynamicSolid;
    }
    const Transform& t = c->transform();
    if (!n->shape) {
        if (c->shape() == Collider::Shape::Box) {
            n->shape = std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f));
            n->shape->setMargin(0.0f);
        } else {
            n->shape = std::make_unique<btSphereShape>(1.0f);
        }
        n->object.setCollisionShape(n->shape.get());
        n->object.setUserPointer(c);
    }
    auto* box = c->shape() == Collider::Shape::Box ? static_cast<BoxCollider*>(c) : nullptr;
    const Vec3 size = box ? box->size : Vec3(static_cast<SphereCollider*>(c)->radius);
    const bool moved = t.changeStamp() != n->lastStamp || c->center != n->lastCenter || size != n->lastSize;
    if (moved) {
        const Vec3 pos = t.transformPoint(c->center);
        const Quat rot = t.rotation();
        const Vec3 scale = glm::abs(t.lossyScale());
        if (box) {
            n->shape->setLocalScaling(bt(glm::max(box->size * scale, Vec3(1e-4f))));
        } else {
            const float r = std::max(1e-4f, static_cast<SphereCollider*>(c)->boundingRadius());
            n->shape->setLocalScaling(btVector3(r, r, r));
        }
        n->object.setWorldTransform(btTransform(bt(rot), bt(pos)));
        n->object.setUserIndex3(native_->dispatcher.step);
        n->lastStamp = t.changeStamp();
        n->lastCenter = c->center;
        n->lastSize = size;
    }
    const int bodyId = rb ? static_cast<int>(rb->gameObject()->handle().index) : -1;
    const int layer = c->layer & 31;
    if (n->inWorld && (n->group != group || n->object.getUserIndex2() != bodyId || n->object.getUserIndex() != layer)) {
        native_->world.removeCollisionObject(&n->object);
        n->inWorld = false;
    }
    if (!n->inWorld) {
        n->group = group;
        n->object.setUserIndex2(bodyId);
        n->object.setUserIndex(layer);
        n->object.setUserIndex3(native_->dispatcher.step);
        int flags = btCollisionObject::CF_NO_CONTACT_RESPONSE;
        flags |= rb ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
        n->object.setCollisionFlags(flags);
        entering_.push_back(c);
    } else if (moved) {
        native_->world.updateSingleAabb(&n->object);
    }
}

void PhysicsWorld::enterWorld() {
    // By creation order, whatever order they changed in: the broadphase numbers its entries, and a
    // pair's two sides are taken in that order.
    std::sort(entering_.begin(), entering_.end(), [](const Collider* a, const Collider* b) { return a->id_ < b->id_; });
    for (Collider* c : entering_) {
        auto* n = static_cast<NativeCollider*>(c->native_);
        native_->world.addCollisionObject(&n->object, n->group, maskFor(n->group));
        n->inWorld = true;
        // Static colliders sleep: the broadphase skips their bounds until they move. Bodies
        // stay awake, as the narrow phase skips pairs of two sleeping objects.
        const bool body = n->group != StaticTrigger && n->group != StaticSolid;
        n->object.forceActivationState(body ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
        if (body) native_->world.updateSingleAabb(&n->object);
    }
    entering_.clear();
}

void PhysicsWorld::step(float dt) {
    world_.profilePhase(FrameProfile::PhysicsSync);
    ++native_->dispatcher.step;
    integrateFreeBodies(dt);

    // Follow what changed since the last step: moved transforms come through the moved list;
    // the plain fields (centre, size, trigger, layer) are compared here.
    if (world_.structureVersion() != syncedStructure_) {
        syncedStructure_ = world_.structureVersion();
        syncAll_ = true;  // a body added or a parent changed: any collider may belong elsewhere
    }
    for (GameObject* o : world_.destroyQueue())
        for (Collider* c = o->transform().colliders_; c; c = c->nextOnObject_) queue(c);
    if (syncAll_) {
        syncAll_ = false;
        for (Collider* c : moved_) c->queued_ = false;
        moved_.clear();
        for (Collider* c : colliders_) sync(c);
    } else {
        for (Collider* c : colliders_) {
            if (c->queued_) continue;
            const Vec3 size = c->shape() == Collider::Shape::Box ? static_cast<BoxCollider*>(c)->size
                                                                 : Vec3(static_cast<SphereCollider*>(c)->radius);
            if (c->isTrigger != c->syncedTrigger_ || c->layer != c->syncedLayer_ || !(c->center == c->syncedCenter_) ||
                !(size == c->syncedSize_))
                queue(c);
        }
        for (Collider* c : moved_) {
            c->queued_ = false;
            sync(c);
        }
        moved_.clear();
    }
    enterWorld();

    world_.profilePhase(FrameProfile::Collision);
    // Fresh contact points every step: a stale manifold must not keep a pair alive.
    btDispatcher* disp = native_->world.getDispatcher();
    for (int i = 0; i < disp->getNumManifolds(); ++i) disp->getManifoldByIndexInternal(i)->clearManifold();
    native_->dispatcher.triggerTouches.clear();
    // Bounds were refitted above for what moved only; Bullet's own pass would refit every awake
    // body, standing vehicles included, each step.
    native_->world.computeOverlappingPairs();
    disp->dispatchAllCollisionPairs(native_->world.getPairCache(), native_->world.getDispatchInfo(), disp);

    std::vector<PairState>& now = touchingNow_;
    now.clear();
    for (auto [a, b] : native_->dispatcher.triggerTouches) {
        if (a->id_ > b->id_) std::swap(a, b);
        now.push_back(PairState{{a->id_, b->id_}, a, b, true});
    }
    for (int i = 0; i < disp->getNumManifolds(); ++i) {
        btPersistentManifold* m = disp->getManifoldByIndexInternal(i);
        bool touching = false;
        for (int k = 0; k < m->getNumContacts() && !touching; ++k)
            touching = m->getContactPoint(k).getDistance() <= 0.0f;
        if (!touching) continue;
        auto* a = static_cast<Collider*>(static_cast<const btCollisionObject*>(m->getBody0())->getUserPointer());
        auto* b = static_cast<Collider*>(static_cast<const btCollisionObject*>(m->getBody1())->getUserPointer());
        if (!a || !b) continue;
        if (a->id_ > b->id_) std::swap(a, b);
        now.push_back(PairState{{a->id_, b->id_}, a, b, a->isTrigger || b->isTrigger});
    }
    world_.profilePhase(FrameProfile::Events);
    std::sort(now.begin(), now.end(), [](const PairState& x, const PairState& y) { return x.key < y.key; });
    now.erase(
        std::unique(now.begin(), now.end(), [](const PairState& x, const PairState& y) { return x.key == y.key; }),
        now.end());

    using Ev = PairEvent;
    std::vector<PendingEvent>& events = events_;
    events.clear();
    size_t i = 0, j = 0;
    auto push = [&](Ev e, const PairState& p) {
        events.push_back({e, p.a, p.b, p.a->gameObject()->handle(), p.b->gameObject()->handle()});
    };
    while (i < pairs_.size() || j < now.size()) {
        if (j == now.size() || (i < pairs_.size() && pairs_[i].key < now[j].key)) {
            if (pairs_[i].trigger) push(Ev::Exit, pairs_[i]);
            ++i;
        } else if (i == pairs_.size() || now[j].key < pairs_[i].key) {
            push(now[j].trigger ? Ev::Enter : Ev::Collide, now[j]);
            ++j;
        } else {
            if (now[j].trigger) push(Ev::Stay, now[j]);
            ++i;
            ++j;
        }
    }
    pairs_.swap(now);

    // Hand the events out after the step; scripts may mark objects for destruction meanwhile.
    for (const PendingEvent& e : events) {
        for (int side = 0; side < 2; ++side) {
            Collider* self = side == 0 ? e.a : e.b;
            Collider* other = side == 0 ? e.b : e.a;
            const ObjectHandle hs = side == 0 ? e.ha : e.hb;
            const ObjectHandle ho = side == 0 ? e.hb : e.ha;
            if (!world_.isAlive(hs) || !world_.isAlive(ho)) continue;
            // Colliders go only with their objects, and destruction waits for the end of the frame,
            // so both colliders of a live pair still exist here.
            std::vector<Behaviour*>& targets = targets_;
            targets.clear();
            world_.forEachBehaviour(*self->gameObject(), [&](Behaviour& b) {
                if (b.isActiveAndEnabled()) targets.push_back(&b);
            });
            for (Behaviour* b : targets) {
                switch (e.ev) {
                    case Ev::Enter: b->OnTriggerEnter(*other); break;
                    case Ev::Stay: b->OnTriggerStay(*other); break;
                    case Ev::Exit: b->OnTriggerExit(*other); break;
                    case Ev::Collide: {
                        Collision col{other, other->gameObject(), (self->worldCenter() + other->worldCenter()) * 0.5f};
                        b->OnCollisionEnter(col);
                        break;
                    }
                }
            }
        }
    }
}
