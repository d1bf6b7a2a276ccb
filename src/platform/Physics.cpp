#include "platform/Physics.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>
#include <variant>

#include "platform/Pool.h"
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

// Bullet's objects for a collider, brought up to date only when Bullet's narrow phase (or the
// check) needs them: the pair finder keeps the collider's place and shape in its own records.
struct NativeCollider {
    GW_POOLED_NEW
    btCollisionObject object;
    // The collider's own shape, held here rather than apart on the heap: a vehicle made or
    // unmade takes nothing new from it.
    std::variant<btBoxShape, btSphereShape> shapes{std::in_place_index<1>, 1.0f};
    btConvexInternalShape* shape = nullptr;
    // The same collider in Bullet's own world (checks), its shape rescaled by Bullet at each move.
    std::unique_ptr<btCollisionObject> reference;
    std::unique_ptr<btCollisionShape> referenceShape;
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
        const bool triggerBoxes = c0 && c1 && (c0->isTrigger() || c1->isTrigger()) &&
                                  c0->shape() == Collider::Shape::Box && c1->shape() == Collider::Shape::Box;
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

// ---- The pair finder ----------------------------------------------------------------------
//
// Which colliders touch, worked out over flat records: a uniform grid of ground cells holds each
// collider's bounds stretched by a margin, so that a moving vehicle is filed again only every few
// steps; pairs whose stretched bounds meet are kept from step to step. Every step then tests the
// kept pairs: exact bounds first (the same bounds Bullet's broadphase would keep, contact margin
// included), then the narrow phase: trigger boxes by the separating-axis test, every other pair
// by Bullet's own collision algorithm. The answers are Bullet's, pair for pair: with the check
// on (PhysicsWorld::checkAgainstBullet, or every world of a GW_COLLISION_CHECK build) Bullet's own
// broadphase runs beside it and the two are compared every step.
namespace {
// The index of a freed entry of ITEMS taken back, or of a new one at its end.
template <class T>
uint32_t reuseOrAppend(std::vector<uint32_t>& freed, std::vector<T>& items) {
    if (freed.empty()) {
        items.emplace_back();
        return static_cast<uint32_t>(items.size() - 1);
    }
    const uint32_t i = freed.back();
    freed.pop_back();
    return i;
}
}  // namespace

class PairGrid {
public:
    // A margin-less box's half extents rescaled the way btBoxShape::setLocalScaling does it:
    // through the unscaled size, so that they drift by rounding from rescale to rescale exactly as
    // Bullet's own shape would.
    static btVector3 rescaled(const btVector3& dims, const btVector3& oldScaling, const btVector3& newScaling) {
        const btVector3 margin(0, 0, 0);
        const btVector3 unscaled = (dims + margin) / oldScaling;
        return unscaled * newScaling - margin;
    }
    // A margin-less box's bounds, as btBoxShape::getAabb works them out.
    static void boxBounds(const btVector3& dims, const btTransform& t, btVector3& lo, btVector3& hi) {
        btTransformAabb(dims, 0.0f, t, lo, hi);
    }
    // A record's pairs, in kept memory (a record made for a new vehicle takes no heap of its own).
    using PairList = std::vector<uint32_t, PoolAllocator<uint32_t>>;
    // What the pair test reads first comes first (exact bounds, place, half extents).
    struct alignas(64) Slot {
        btVector3 lo{0, 0, 0}, hi{0, 0, 0};  // exact bounds
        // The place and shape as Bullet's object and shape would hold them: the box's half
        // extents follow every rescale the way btBoxShape::setLocalScaling works them out.
        btTransform t = btTransform::getIdentity();
        btVector3 dims{0, 0, 0}, scaling{1, 1, 1};
        float fx0 = 0, fz0 = 0, fx1 = 0, fz1 = 0;  // stretched bounds on the ground
        uint64_t lastStamp = 0;                    // transform stamp last synced
        Vec3 lastCenter{std::numeric_limits<float>::quiet_NaN()};
        Vec3 lastSize{std::numeric_limits<float>::quiet_NaN()};
        bool nativeStale = true;  // Bullet's object and shape not brought up to date yet
        bool big = false;         // too many cells: in the list of big ones
        bool box = true;
        bool trigger = false;
        bool live = false;
        int cx0 = 0, cz0 = 0, cx1 = -1, cz1 = -1;  // cells filed in
        int group = 0, mask = 0, layer = 0, body = -1;
        Collider* collider = nullptr;
        NativeCollider* native = nullptr;
        uint64_t id = 0;  // the collider's
        ObjectHandle object;
        uint64_t order = 0;  // entry number: a pair's two sides are taken in this order
        PairList pairs;
        // Moved, not copied, when the records grow: a copied list would lose its room.
        Slot() = default;
        Slot(Slot&&) noexcept = default;
        Slot& operator=(Slot&&) noexcept = default;
    };
    // The little of each collider that every step reads, packed apart from its record.
    struct Hot {
        int movedAt = 0;  // step it last moved or entered at
        uint8_t hooks = 0;
        uint64_t hooksAt = 0;  // the structure version `hooks` was worked out at (0: never)
    };
    // A touching pair as the step hands it on: sides by collider id, with what the events need.
    struct Touch {
        uint64_t ida = 0, idb = 0;
        Collider* a = nullptr;
        Collider* b = nullptr;
        uint32_t sa = 0, sb = 0;  // slots
        ObjectHandle ha, hb;
        bool trigger = false;
    };
    struct Pair {
        uint32_t a = kNone, b = kNone;  // a entered first
        int memoAt = 0;                 // trigger boxes: step the answer below was worked out at
        bool memoTouch = false;
        bool triggerBoxes = false;
        btCollisionAlgorithm* algorithm = nullptr;
        Touch touch;
    };
    static constexpr uint32_t kNone = ~0u;
    static constexpr float kCell = 8.0f;
    static constexpr float kStretch = 2.0f;  // a vehicle is filed again after moving this far
    static constexpr uint32_t kBuckets = 4096;
    static constexpr size_t kPairsRoom = 16;
    static constexpr size_t kStandingPairsRoom = 64;

    const uint32_t* layerMask = nullptr;
    btCollisionDispatcher* dispatcher = nullptr;

    PairGrid() : buckets_(kBuckets) {
        pairs_.reserve(256);
        freePairs_.reserve(256);
        scratchBox_.setMargin(0.0f);
        boxDims_ = scratchBox_.getImplicitShapeDimensions();
    }
    ~PairGrid() {
        for (Pair& p : pairs_) freeAlgorithm(p);
    }

    uint32_t newSlot(Collider* c, NativeCollider* n) {
        if (freeSlots_.empty()) addSlots();
        const uint32_t i = freeSlots_.back();
        freeSlots_.pop_back();
        Slot& s = slots_[i];
        PairList pairs = std::move(s.pairs);  // keeps its room
        s = Slot{};
        s.pairs = std::move(pairs);
        if (s.pairs.capacity() < kPairsRoom) s.pairs.reserve(kPairsRoom);
        s.collider = c;
        s.native = n;
        s.id = c->id();
        s.object = c->gameObject()->handle();
        s.box = c->shape() == Collider::Shape::Box;
        s.dims = s.box ? boxDims_ : btVector3(1, 0, 0);
        hot_[i] = Hot{};
        return i;
    }
    // Records made ahead, as many again as there are (at least 64), each with room for the pairs a
    // vehicle's collider has at once in a busy junction: a city that is busier than before takes
    // nothing new from the heap for its colliders most of the time. The lowest new number is
    // handed out first, as if each record were appended when needed.
    void addSlots() {
        const size_t from = slots_.size();
        slots_.resize(from + std::max<size_t>(64, from));
        hot_.resize(slots_.size());
        freeSlots_.reserve(slots_.size());
        for (size_t k = slots_.size(); k-- > from;) {
            slots_[k].pairs.reserve(kPairsRoom);
            freeSlots_.push_back(static_cast<uint32_t>(k));
        }
    }
    void freeSlot(uint32_t i) {
        Slot& s = slots_[i];
        s.collider = nullptr;
        s.native = nullptr;
        freeSlots_.push_back(i);
    }
    Slot& slot(uint32_t i) { return slots_[i]; }
    void prefetch(uint32_t i) const {
        const char* s = reinterpret_cast<const char*>(&slots_[i]);
        __builtin_prefetch(s);
        __builtin_prefetch(s + 64);
        __builtin_prefetch(s + 128);
    }
    Hot& hot(uint32_t i) { return hot_[i]; }

    // A new place and scale (Bullet's local scaling: a box's size times the object's scale, a
    // sphere's radius).
    void place(uint32_t i, const btTransform& t, const btVector3& scaling) {
        Slot& s = slots_[i];
        const btVector3 newScaling = scaling.absolute();  // as btConvexInternalShape keeps it
        if (s.box) s.dims = rescaled(s.dims, s.scaling, newScaling);
        s.scaling = newScaling;
        s.t = t;
        s.nativeStale = true;
    }
    // Bullet's object and shape as the record says.
    NativeCollider* native(uint32_t i) {
        Slot& s = slots_[i];
        NativeCollider* n = s.native;
        if (s.nativeStale) {
            n->object.setWorldTransform(s.t);
            btConvexInternalShape* shape = n->shape;
            if (s.box) shape->setImplicitShapeDimensions(s.dims);
            shape->btConvexInternalShape::setLocalScaling(s.scaling);
            s.nativeStale = false;
        }
        return n;
    }

    // Into the world with the bounds of its present place (no contact margin yet, as Bullet).
    void enter(uint32_t i, int step) {
        Slot& s = slots_[i];
        // A standing area (a junction's, a street's) meets every vehicle collider passing by.
        if (s.body < 0 && s.pairs.capacity() < kStandingPairsRoom) s.pairs.reserve(kStandingPairsRoom);
        s.live = true;
        s.order = ++entries_;
        hot_[i].movedAt = step;
        bounds(s);
        file(i);
    }
    // Moved: bounds with the contact margin, filed again when they leave the stretched ones.
    void moved(uint32_t i, int step) {
        Slot& s = slots_[i];
        hot_[i].movedAt = step;
        bounds(s);
        const btVector3 m(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
        s.lo -= m;
        s.hi += m;
        if (s.lo.x() < s.fx0 || s.lo.z() < s.fz0 || s.hi.x() > s.fx1 || s.hi.z() > s.fz1) {
            unfile(i);
            file(i);
        }
    }
    void exit(uint32_t i) {
        Slot& s = slots_[i];
        if (!s.live) return;
        unfile(i);
        while (!s.pairs.empty()) dropPair(s.pairs.back());
        s.live = false;
    }

    // A trigger-box pair's kept answer holds while neither side has moved since.
    bool memoHolds(const Pair& p) const {
        return p.triggerBoxes && p.memoAt > 0 && hot_[p.a].movedAt <= p.memoAt && hot_[p.b].movedAt <= p.memoAt;
    }
    // Every touching pair, each once.
    template <class F>
    void touching(int step, btDispatcherInfo& info, F&& out) {
        for (Pair& p : pairs_) {
            if (p.a == kNone) continue;
            if (memoHolds(p)) {
                if (p.memoTouch) out(p.touch);
                continue;
            }
            Slot& A = slots_[p.a];
            Slot& B = slots_[p.b];
            if (p.triggerBoxes) {
                bool touch = TestAabbAgainstAabb2(A.lo, A.hi, B.lo, B.hi);
                if (touch) {
                    // The half extents with the margin, which boxes keep at 0.
                    const btVector3 none(0, 0, 0);
                    touch = boxesTouch(A.t, A.dims + none, B.t, B.dims + none);
                }
                p.memoAt = step;
                p.memoTouch = touch;
                if (touch) out(p.touch);
                continue;
            }
            if (!TestAabbAgainstAabb2(A.lo, A.hi, B.lo, B.hi)) continue;
            btCollisionObject* oa = &native(p.a)->object;
            btCollisionObject* ob = &native(p.b)->object;
            btCollisionObjectWrapper wa(nullptr, oa->getCollisionShape(), oa, oa->getWorldTransform(), -1, -1);
            btCollisionObjectWrapper wb(nullptr, ob->getCollisionShape(), ob, ob->getWorldTransform(), -1, -1);
            if (!p.algorithm) {
                p.algorithm = dispatcher->findAlgorithm(&wa, &wb, nullptr, BT_CONTACT_POINT_ALGORITHMS);
                if (!p.algorithm) continue;
            }
            manifolds_.resize(0);
            p.algorithm->getAllContactManifolds(manifolds_);
            for (int k = 0; k < manifolds_.size(); ++k) manifolds_[k]->clearManifold();
            btManifoldResult result(&wa, &wb);
            p.algorithm->processCollision(&wa, &wb, info, &result);
            manifolds_.resize(0);
            p.algorithm->getAllContactManifolds(manifolds_);
            bool touch = false;
            for (int k = 0; k < manifolds_.size() && !touch; ++k)
                for (int c = 0; c < manifolds_[k]->getNumContacts() && !touch; ++c)
                    touch = manifolds_[k]->getContactPoint(c).getDistance() <= 0.0f;
            if (touch) out(p.touch);
        }
    }

private:
    std::vector<Slot> slots_;
    std::vector<Hot> hot_;
    std::vector<uint32_t> freeSlots_;
    std::vector<Pair> pairs_;
    std::vector<uint32_t> freePairs_;
    // A cell's entries carry the stretched bounds, so that a look into the cell reads no record
    // that cannot meet.
    struct Entry {
        float fx0, fz0, fx1, fz1;
        uint32_t slot;
    };
    std::vector<std::vector<Entry, PoolAllocator<Entry>>> buckets_;
    std::vector<uint32_t> big_;
    btManifoldArray manifolds_;
    uint64_t entries_ = 0;
    btBoxShape scratchBox_{btVector3(0.5f, 0.5f, 0.5f)};  // works a record's shape out as Bullet's would
    btSphereShape scratchSphere_{1.0f};
    btVector3 boxDims_;  // a new box's half extents

    void bounds(Slot& s) {
        if (s.box) {
            boxBounds(s.dims, s.t, s.lo, s.hi);
        } else {
            scratchSphere_.btConvexInternalShape::setLocalScaling(s.scaling);
            scratchSphere_.getAabb(s.t, s.lo, s.hi);
        }
    }

    static int cellOf(float v) { return static_cast<int>(std::floor(v / kCell)); }
    static uint32_t bucketOf(int cx, int cz) {
        const uint32_t h = static_cast<uint32_t>(cx) * 73856093u ^ static_cast<uint32_t>(cz) * 19349663u;
        return h & (kBuckets - 1);
    }

    bool mayPair(const Slot& a, const Slot& b) const {
        if (!(a.group & b.mask) || !(b.group & a.mask)) return false;
        if (!((layerMask[a.layer & 31] >> (b.layer & 31)) & 1u)) return false;
        return a.body < 0 || a.body != b.body;
    }
    static bool stretchedMeet(const Slot& a, const Slot& b) {
        return !(a.fx0 > b.fx1 || a.fx1 < b.fx0 || a.fz0 > b.fz1 || a.fz1 < b.fz0);
    }

    void file(uint32_t i) {
        Slot& s = slots_[i];
        // Standing colliders (no body) keep their exact bounds; bodies get room to move.
        const float m = s.body >= 0 ? kStretch : 0.0f;
        s.fx0 = s.lo.x() - m;
        s.fz0 = s.lo.z() - m;
        s.fx1 = s.hi.x() + m;
        s.fz1 = s.hi.z() + m;
        // Drop the pairs whose stretched bounds no longer meet.
        for (size_t k = 0; k < s.pairs.size();) {
            const Pair& p = pairs_[s.pairs[k]];
            const Slot& o = slots_[p.a == i ? p.b : p.a];
            if (!stretchedMeet(s, o)) {
                dropPair(s.pairs[k]);  // removes it from s.pairs
            } else {
                ++k;
            }
        }
        // Big ones, and bounds far out or not numbers, are tested against everything instead.
        constexpr float kFar = 1e6f;
        s.big = !(s.fx1 - s.fx0 < kCell * 8 && s.fz1 - s.fz0 < kCell * 8 && s.fx0 > -kFar && s.fz0 > -kFar &&
                  s.fx1 < kFar && s.fz1 < kFar);
        if (s.big) {
            big_.push_back(i);
            for (uint32_t j = 0; j < slots_.size(); ++j) consider(i, j);
            return;
        }
        s.cx0 = cellOf(s.fx0);
        s.cz0 = cellOf(s.fz0);
        s.cx1 = cellOf(s.fx1);
        s.cz1 = cellOf(s.fz1);
        for (int cx = s.cx0; cx <= s.cx1; ++cx)
            for (int cz = s.cz0; cz <= s.cz1; ++cz) {
                auto& b = buckets_[bucketOf(cx, cz)];
                if (b.capacity() == 0) b.reserve(8);
                for (const Entry& e : b)
                    if (!(s.fx0 > e.fx1 || s.fx1 < e.fx0 || s.fz0 > e.fz1 || s.fz1 < e.fz0)) consider(i, e.slot);
                b.push_back(Entry{s.fx0, s.fz0, s.fx1, s.fz1, i});
            }
        for (uint32_t j : big_) consider(i, j);
    }
    void unfile(uint32_t i) {
        Slot& s = slots_[i];
        if (s.big) {
            big_.erase(std::find(big_.begin(), big_.end(), i));
            s.big = false;
            return;
        }
        for (int cx = s.cx0; cx <= s.cx1; ++cx)
            for (int cz = s.cz0; cz <= s.cz1; ++cz) {
                auto& b = buckets_[bucketOf(cx, cz)];
                auto it = std::find_if(b.begin(), b.end(), [i](const Entry& e) { return e.slot == i; });
                *it = b.back();
                b.pop_back();
            }
        s.cx1 = s.cx0 - 1;
    }
    void consider(uint32_t i, uint32_t j) {
        if (i == j) return;
        Slot& a = slots_[i];
        Slot& b = slots_[j];
        if (!b.live || !mayPair(a, b) || !stretchedMeet(a, b)) return;
        for (uint32_t k : a.pairs) {
            const Pair& p = pairs_[k];
            if (p.a == j || p.b == j) return;
        }
        const uint32_t k = reuseOrAppend(freePairs_, pairs_);
        // Every pair may be dropped at once: the list of free ones keeps room for them all.
        if (freePairs_.capacity() < pairs_.size()) freePairs_.reserve(pairs_.capacity());
        Pair& p = pairs_[k];
        p = Pair{};
        p.a = a.order < b.order ? i : j;
        p.b = a.order < b.order ? j : i;
        p.triggerBoxes = (a.trigger || b.trigger) && a.box && b.box;
        const bool aFirst = a.id < b.id;
        const Slot& lo = aFirst ? a : b;
        const Slot& hi = aFirst ? b : a;
        p.touch = Touch{lo.id,          hi.id,     lo.collider, hi.collider,           aFirst ? i : j,
                        aFirst ? j : i, lo.object, hi.object,   a.trigger || b.trigger};
        a.pairs.push_back(k);
        b.pairs.push_back(k);
    }
    void dropPair(uint32_t k) {
        Pair& p = pairs_[k];
        for (uint32_t side : {p.a, p.b}) {
            PairList& list = slots_[side].pairs;
            auto it = std::find(list.begin(), list.end(), k);
            *it = list.back();
            list.pop_back();
        }
        freeAlgorithm(p);
        p = Pair{};
        freePairs_.push_back(k);
    }
    void freeAlgorithm(Pair& p) {
        if (!p.algorithm) return;
        p.algorithm->~btCollisionAlgorithm();
        dispatcher->freeCollisionAlgorithm(p.algorithm);
        p.algorithm = nullptr;
    }
};

namespace {
// Bullet's contact path takes only the few pairs the pair finder hands it (one or two at a time
// in a busy city): small pools, not its default of 4,096 manifolds and algorithms (4.3 MB, all
// written when the pools are made). Past a pool's end Bullet takes memory from the heap.
btDefaultCollisionConstructionInfo smallPools() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 128;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 128;
    return info;
}
}  // namespace

struct PhysicsWorld::Native {
    btDefaultCollisionConfiguration config{smallPools()};
    btCollisionDispatcher dispatcher{&config};
    btDispatcherInfo info;
    BodyFilter filter;  // its layer table serves the pair finder too
    PairGrid grid;
    int step = 0;  // the physics step being run, from 1
    std::vector<std::pair<Collider*, Collider*>> touches;
    // The rotation matrix last worked out, and its quaternion bit for bit: the colliders of one
    // vehicle come one after another on the moved list and mostly share their rotation.
    Quat basisRot{std::numeric_limits<float>::quiet_NaN(), 0, 0, 0};
    btMatrix3x3 basis;
    const btMatrix3x3& basisOf(const Quat& q) {
        if (std::memcmp(&q, &basisRot, sizeof q) != 0) {
            basis.setRotation(bt(q));
            basisRot = q;
        }
        return basis;
    }
    Native() {
        basis.setRotation(bt(basisRot));
        grid.layerMask = filter.layerMask;
        grid.dispatcher = &dispatcher;
        world.getPairCache()->setOverlapFilterCallback(&filter);
        world.setForceUpdateAllAabbs(false);
        broadphase.setVelocityPrediction(2.0f);
        referenceDispatcher.setNearCallback(&Dispatcher::nearCallback);
    }

    void enter(Collider* c) {
        PairGrid::Slot& s = grid.slot(c->slot_);
        s.trigger = c->isTrigger();
        s.mask = maskFor(s.group);
        grid.enter(c->slot_, step);
        if (s.body >= 0) grid.moved(c->slot_, step);
        if (check) enterReference(c);
    }
    void enterReference(Collider* c) {
        PairGrid::Slot& s = grid.slot(c->slot_);
        NativeCollider* n = grid.native(c->slot_);
        const bool body = s.body >= 0;
        if (!n->reference) n->reference = std::make_unique<btCollisionObject>();
        if (!n->referenceShape) {
            // The check was turned on while the collider lived: its shape as the record has it.
            makeReferenceShape(c);
            auto* shape = static_cast<btConvexInternalShape*>(n->referenceShape.get());
            if (s.box) shape->setImplicitShapeDimensions(s.dims);
            shape->btConvexInternalShape::setLocalScaling(s.scaling);
        }
        btCollisionObject& r = *n->reference;
        r.setCollisionShape(n->referenceShape.get());
        r.setUserPointer(c);
        r.setUserIndex(s.layer);
        r.setUserIndex2(s.body);
        r.setUserIndex3(grid.hot(c->slot_).movedAt);
        r.setCollisionFlags(n->object.getCollisionFlags());
        r.setWorldTransform(s.t);
        world.addCollisionObject(&r, s.group, maskFor(s.group));
        r.forceActivationState(body ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
        if (body) world.updateSingleAabb(&r);
    }
    void makeReferenceShape(Collider* c) {
        auto* n = static_cast<NativeCollider*>(c->native_);
        if (c->shape() == Collider::Shape::Box) {
            n->referenceShape = std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f));
            n->referenceShape->setMargin(0.0f);
        } else {
            n->referenceShape = std::make_unique<btSphereShape>(1.0f);
        }
    }
    // The check: Bullet's own shape rescaled as the pair finder's record was.
    void placeReference(Collider* c, const btVector3& scaling) {
        auto* n = static_cast<NativeCollider*>(c->native_);
        if (n->referenceShape) n->referenceShape->setLocalScaling(scaling);
    }
    void moved(Collider* c) {
        grid.moved(c->slot_, step);
        if (check) {
            NativeCollider* n = static_cast<NativeCollider*>(c->native_);
            n->reference->setWorldTransform(grid.slot(c->slot_).t);
            n->reference->setUserIndex3(grid.hot(c->slot_).movedAt);
            world.updateSingleAabb(n->reference.get());
        }
    }
    void exit(Collider* c) {
        grid.exit(c->slot_);
        if (check) world.removeCollisionObject(static_cast<NativeCollider*>(c->native_)->reference.get());
    }

    // Bullet's own broadphase and pair cache, run beside the pair finder as its reference.
#ifdef GW_COLLISION_CHECK
    bool check = true;
#else
    bool check = false;
#endif
    Dispatcher referenceDispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&referenceDispatcher, &broadphase, &config};
    void referenceTouches(std::vector<std::pair<Collider*, Collider*>>& out) {
        referenceDispatcher.step = step;
        btDispatcher* disp = &referenceDispatcher;
        for (int i = 0; i < disp->getNumManifolds(); ++i) disp->getManifoldByIndexInternal(i)->clearManifold();
        referenceDispatcher.triggerTouches.clear();
        world.computeOverlappingPairs();
        disp->dispatchAllCollisionPairs(world.getPairCache(), world.getDispatchInfo(), disp);
        out = referenceDispatcher.triggerTouches;
        for (int i = 0; i < disp->getNumManifolds(); ++i) {
            btPersistentManifold* m = disp->getManifoldByIndexInternal(i);
            bool touching = false;
            for (int k = 0; k < m->getNumContacts() && !touching; ++k)
                touching = m->getContactPoint(k).getDistance() <= 0.0f;
            if (!touching) continue;
            auto* a = static_cast<Collider*>(static_cast<const btCollisionObject*>(m->getBody0())->getUserPointer());
            auto* b = static_cast<Collider*>(static_cast<const btCollisionObject*>(m->getBody1())->getUserPointer());
            if (a && b) out.emplace_back(a, b);
        }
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
void Collider::fieldsChanged() {
    if (physics_) physics_->queue(this);
}

const Collider::Placement& Collider::placement() const {
    const Transform& t = transform();
    if (placementAt_ != t.changeStamp()) {
        placement_ = Placement{t.transformPoint(center_, centerBelowTop_), t.rotation(), glm::abs(t.lossyScale())};
        placementAt_ = t.changeStamp();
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
    return glm::length(size_ * f.scale) * 0.5f;
}

bool BoxCollider::containsPoint(const Vec3& p) const { return distanceSquared(p) == 0.0f; }

float BoxCollider::distanceSquared(const Vec3& p) const {
    const Frame f = frameOf(*this);
    const Vec3 half = size_ * f.scale * 0.5f;
    const Vec3 local = glm::inverse(f.rot) * (p - f.origin);
    const Vec3 closest = glm::clamp(local, -half, half);
    const Vec3 d = local - closest;
    return glm::dot(d, d);
}

std::optional<float> BoxCollider::raycast(const Vec3& origin, const Vec3& dir) const {
    const Frame f = frameOf(*this);
    const Vec3 half = size_ * f.scale * 0.5f;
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
    return radius_ * std::max({f.scale.x, f.scale.y, f.scale.z});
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

void Rigidbody::onAttached() {
    order_ = ++world().physics().bodiesAttached_;
    attached_ = true;
    if (!isKinematic_) {  // made free before it was attached
        isKinematic_ = true;
        setKinematic(false);
    }
}
void Rigidbody::onDetached() {
    auto& b = world().physics().freeBodies_;
    b.erase(std::remove(b.begin(), b.end(), this), b.end());
    attached_ = false;
}

void Rigidbody::setKinematic(bool on) {
    if (on == isKinematic_) return;
    isKinematic_ = on;
    if (!attached_) return;
    PhysicsWorld& p = world().physics();
    p.syncAll_ = true;  // its colliders change kind
    auto& b = p.freeBodies_;
    if (on) {
        b.erase(std::remove(b.begin(), b.end(), this), b.end());
    } else {
        b.insert(std::upper_bound(b.begin(), b.end(), this,
                                  [](const Rigidbody* x, const Rigidbody* y) { return x->order_ < y->order_; }),
                 this);
    }
}

void Rigidbody::addExplosionForce(float force, const Vec3& center, float radius, float upwardsModifier) {
    if (isKinematic_ || radius <= 0) return;
    const Vec3 pos = position();
    const float dist = glm::length(pos - center);
    if (dist > radius) return;
    Vec3 dir = pos - (center - Vec3(0, upwardsModifier, 0));
    const float len = glm::length(dir);
    dir = len > 1e-6f ? dir / len : Vec3(0, 1, 0);
    pendingForce_ += dir * (force * (1.0f - dist / radius));
}

void Rigidbody::addForce(const Vec3& f) {
    if (!isKinematic_) pendingForce_ += f;
}

void Rigidbody::addImpulse(const Vec3& impulse) {
    if (!isKinematic_ && mass > 0) velocity += impulse / mass;
}

// ---- PhysicsWorld -------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(World& w) : world_(w), native_(std::make_unique<Native>()) {
    // GREENWAVE_COLLISION_CHECK=1 turns the check on in any build (scripts/ci-collision-check.sh).
    const char* check = std::getenv("GREENWAVE_COLLISION_CHECK");
    if (check && *check && std::string_view(check) != "0") checkAgainstBullet(true, true);
}

PhysicsWorld::~PhysicsWorld() {
    for (Collider* c : colliders_) {
        auto* n = static_cast<NativeCollider*>(c->native_);
        if (native_->grid.slot(c->slot_).live) native_->exit(c);
        native_->grid.freeSlot(c->slot_);
        delete n;
        c->native_ = nullptr;
    }
}

void PhysicsWorld::add(Collider* c) {
    c->id_ = nextId_++;
    auto* n = new NativeCollider();
    if (c->shape() == Collider::Shape::Box) {
        n->shape = &n->shapes.emplace<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f));
        n->shape->setMargin(0.0f);
    } else {
        n->shape = &std::get<btSphereShape>(n->shapes);
    }
    n->object.setCollisionShape(n->shape);
    n->object.setUserPointer(c);
    c->native_ = n;
    c->slot_ = native_->grid.newSlot(c, n);
    if (native_->check) native_->makeReferenceShape(c);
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
        if (native_->grid.slot(c->slot_).live) native_->exit(c);
        native_->grid.freeSlot(c->slot_);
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
        const PairGrid::Slot& s = native_->grid.slot(c->slot_);
        if (s.live && ((s.layer & 31) == a || (s.layer & 31) == b)) {
            native_->exit(c);
            queue(c);
        }
    }
}

bool PhysicsWorld::layersCollide(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return true;
    return (native_->filter.layerMask[a] >> b) & 1u;
}

void PhysicsWorld::checkAgainstBullet(bool on, bool abortOnMismatch) {
    checkAborts_ = abortOnMismatch;
    if (on == native_->check) return;
    native_->check = on;
    // What is in the world already enters Bullet's in the order it entered the pair finder.
    std::vector<Collider*> in;
    for (Collider* c : colliders_)
        if (native_->grid.slot(c->slot_).live) in.push_back(c);
    auto orderOf = [this](const Collider* c) { return native_->grid.slot(c->slot_).order; };
    std::sort(in.begin(), in.end(), [&](const Collider* a, const Collider* b) { return orderOf(a) < orderOf(b); });
    for (Collider* c : in) {
        if (on) {
            native_->enterReference(c);
        } else {
            native_->world.removeCollisionObject(static_cast<NativeCollider*>(c->native_)->reference.get());
        }
    }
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
    for (Rigidbody* rb : freeBodies_) {
        if (!rb->isActiveAndEnabled()) continue;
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

// Takes the collider's new place into its record when its transform, centre or size changed;
// says whether it did.
bool PhysicsWorld::follow(Collider* c) {
    PairGrid::Slot& s = native_->grid.slot(c->slot_);
    const Transform& t = c->transform();
    auto* box = c->shape() == Collider::Shape::Box ? static_cast<BoxCollider*>(c) : nullptr;
    const Vec3 size = box ? box->size() : Vec3(static_cast<SphereCollider*>(c)->radius());
    const bool moved = t.changeStamp() != s.lastStamp || c->center_ != s.lastCenter || size != s.lastSize;
    if (moved) {
        // The collider's kept world frame: queries made since the move have worked it out already.
        const Collider::Placement& frame = c->placement();
        const Vec3 pos = frame.origin;
        const Quat rot = frame.rot;
        const Vec3 scale = frame.scale;
        btVector3 scaling;
        if (box) {
            scaling = bt(glm::max(box->size() * scale, Vec3(1e-4f)));
        } else {
            const float r = std::max(1e-4f, static_cast<SphereCollider*>(c)->boundingRadius());
            scaling = btVector3(r, r, r);
        }
        native_->grid.place(c->slot_, btTransform(native_->basisOf(rot), bt(pos)), scaling);
        if (native_->check) native_->placeReference(c, scaling);
        native_->grid.hot(c->slot_).movedAt = native_->step;
        s.lastStamp = t.changeStamp();
        s.lastCenter = c->center_;
        s.lastSize = size;
    }
    return moved;
}

void PhysicsWorld::sync(Collider* c, bool full) {
    PairGrid::Slot& s = native_->grid.slot(c->slot_);
    if (!full && s.live) {
        // Only moved since the last step: its kind, activity and fields are as they were.
        if (follow(c)) native_->moved(c);
        return;
    }
    const bool live = c->isActiveAndEnabled() && !c->gameObject()->destroyPending();
    if (!live) {
        if (s.live) {
            native_->exit(c);
            pairs_.erase(
                std::remove_if(pairs_.begin(), pairs_.end(), [c](const PairState& p) { return p.a == c || p.b == c; }),
                pairs_.end());
        }
        return;
    }
    Rigidbody* rb = c->attachedRigidbody();
    int group;
    if (!rb) {
        group = c->isTrigger_ ? StaticTrigger : StaticSolid;
    } else if (c->isTrigger_) {
        group = BodyTrigger;
    } else {
        group = rb->isKinematic_ ? BodySolid : DynamicSolid;
    }
    const bool moved = follow(c);
    const int bodyId = rb ? static_cast<int>(rb->gameObject()->handle().index) : -1;
    const int layer = c->layer_ & 31;
    if (s.live && (s.group != group || s.body != bodyId || s.layer != layer)) native_->exit(c);
    if (!s.live) {
        s.group = group;
        s.body = bodyId;
        s.layer = layer;
        native_->grid.hot(c->slot_).movedAt = native_->step;
        entering_.push_back(c);
    } else if (moved) {
        native_->moved(c);
    }
}

void PhysicsWorld::enterWorld() {
    // By creation order, whatever order they changed in: the broadphase numbers its entries, and a
    // pair's two sides are taken in that order.
    std::sort(entering_.begin(), entering_.end(), [](const Collider* a, const Collider* b) { return a->id_ < b->id_; });
    for (Collider* c : entering_) {
        auto* n = static_cast<NativeCollider*>(c->native_);
        const PairGrid::Slot& s = native_->grid.slot(c->slot_);
        // Static colliders sleep, bodies stay awake (Bullet's narrow phase reads this).
        const bool body = s.body >= 0;
        int flags = btCollisionObject::CF_NO_CONTACT_RESPONSE;
        flags |= body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
        n->object.setCollisionFlags(flags);
        n->object.forceActivationState(body ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
        native_->enter(c);
    }
    entering_.clear();
}

bool PhysicsWorld::listensFor(const Behaviour& b, PairEvent ev) {
    switch (ev) {
        case PairEvent::Enter: return b.hasTriggerEnter_;
        case PairEvent::Stay: return b.hasTriggerStay_;
        case PairEvent::Exit: return b.hasTriggerExit_;
        case PairEvent::Collide: break;
    }
    return b.hasCollisionEnter_;
}

uint8_t PhysicsWorld::hooksOf(Collider* c, uint32_t slot) {
    PairGrid::Hot& h = native_->grid.hot(slot);
    const uint64_t v = world_.structureVersion();
    if (h.hooksAt != v) {
        uint8_t mask = 0;
        if (listeners_.size() <= slot) listeners_.resize(slot + 1);
        Listeners& only = listeners_[slot];
        int count[kPairEvents] = {};
        world_.forEachBehaviour(*c->gameObject(), [&](Behaviour& b) {
            for (int ev = 0; ev < kPairEvents; ++ev)
                if (listensFor(b, static_cast<PairEvent>(ev))) {
                    mask |= static_cast<uint8_t>(1u << ev);
                    only.only[ev] = ++count[ev] == 1 ? &b : nullptr;
                }
        });
        for (int ev = 0; ev < kPairEvents; ++ev)
            if (count[ev] == 0) only.only[ev] = nullptr;
        h.hooks = mask;
        h.hooksAt = v;
    }
    return h.hooks;
}

void PhysicsWorld::putInKeyOrder(std::vector<PairState>& now) {
    // The pair finder hands the pairs on in an order of its own, which stays from step to step
    // while the same pairs touch: the order worked out then holds again.
    bool same = now.size() == finderKeys_.size();
    for (size_t i = 0; same && i < now.size(); ++i) same = now[i].key == finderKeys_[i];
    if (!same) {
        finderKeys_.clear();
        keyOrder_.clear();
        for (size_t i = 0; i < now.size(); ++i) {
            finderKeys_.push_back(now[i].key);
            keyOrder_.push_back(static_cast<uint32_t>(i));
        }
        const std::vector<PairKey>& keys = finderKeys_;
        std::sort(keyOrder_.begin(), keyOrder_.end(), [&keys](uint32_t x, uint32_t y) { return keys[x] < keys[y]; });
        keyOrder_.erase(std::unique(keyOrder_.begin(), keyOrder_.end(),
                                    [&keys](uint32_t x, uint32_t y) { return keys[x] == keys[y]; }),
                        keyOrder_.end());
    }
    std::vector<PairState>& sorted = sortedNow_;
    sorted.clear();
    for (uint32_t i : keyOrder_) sorted.push_back(now[i]);
    now.swap(sorted);
}

void PhysicsWorld::step(float dt) {
    world_.profilePhase(FrameProfile::PhysicsSync);
    ++native_->step;
    integrateFreeBodies(dt);

    // Follow what changed since the last step: moved transforms and changed fields come through
    // the moved list.
    if (world_.structureVersion() != syncedStructure_) {
        syncedStructure_ = world_.structureVersion();
        syncAll_ = true;  // a body added or a parent changed: any collider may belong elsewhere
    }
    for (GameObject* o : world_.destroyQueue())
        for (Collider* c = o->transform().colliders_; c; c = c->nextOnObject_) queue(c);
    if (syncAll_) {
        syncAll_ = false;
        for (Collider* c : moved_) c->queued_ = c->queuedFull_ = false;
        moved_.clear();
        for (Collider* c : colliders_) sync(c, true);
    } else {
        // A busy street's colliders, records and transforms lie all over memory: ask for the
        // next ones' while this one is worked out (a hint only: nothing is read ahead of time).
        const size_t n = moved_.size();
        for (size_t k = 0; k < n; ++k) {
            if (k + 6 < n) {
                const char* next = reinterpret_cast<const char*>(moved_[k + 6]);
                __builtin_prefetch(next);
                __builtin_prefetch(next + 64);
                __builtin_prefetch(next + 128);
            }
            if (k + 3 < n) {
                const Collider* next = moved_[k + 3];
                native_->grid.prefetch(next->slot_);
                const Transform& t = next->transform();
                __builtin_prefetch(&t);
                if (t.parent()) __builtin_prefetch(&t.parent()->transform());
            }
            Collider* c = moved_[k];
            const bool full = c->queuedFull_;
            c->queued_ = c->queuedFull_ = false;
            sync(c, full);
        }
        moved_.clear();
    }
    enterWorld();

    world_.profilePhase(FrameProfile::Collision);
    std::vector<PairState>& now = touchingNow_;
    now.clear();
    native_->grid.touching(native_->step, native_->info, [&](const PairGrid::Touch& t) {
        now.push_back(PairState{{t.ida, t.idb}, t.a, t.b, t.sa, t.sb, t.ha, t.hb, t.trigger});
    });
    world_.profilePhase(FrameProfile::Events);
    putInKeyOrder(now);
    if (native_->check) {
        // Bullet's broadphase must find exactly the same touching pairs.
        std::vector<std::pair<Collider*, Collider*>>& ref = checkPairs_;
        native_->referenceTouches(ref);
        for (auto& [a, b] : ref)
            if (a->id_ > b->id_) std::swap(a, b);
        auto byKey = [](const std::pair<Collider*, Collider*>& x, const std::pair<Collider*, Collider*>& y) {
            return x.first->id_ != y.first->id_ ? x.first->id_ < y.first->id_ : x.second->id_ < y.second->id_;
        };
        std::sort(ref.begin(), ref.end(), byKey);
        ref.erase(std::unique(ref.begin(), ref.end()), ref.end());
        bool same = ref.size() == now.size();
        for (size_t k = 0; same && k < ref.size(); ++k) same = ref[k].first == now[k].a && ref[k].second == now[k].b;
        if (!same) {
            if (++checkMismatches_ <= 5) {
                std::fprintf(stderr, "collision check: step %d: the pair finder and Bullet disagree\n", native_->step);
                auto show = [](const char* who, Collider* a, Collider* b) {
                    std::fprintf(stderr, "  only %s: %s (collider %llu) and %s (collider %llu)\n", who,
                                 a->gameObject()->name().c_str(), static_cast<unsigned long long>(a->id_),
                                 b->gameObject()->name().c_str(), static_cast<unsigned long long>(b->id_));
                };
                for (const auto& r : ref)
                    if (std::none_of(now.begin(), now.end(),
                                     [&r](const PairState& p) { return p.a == r.first && p.b == r.second; }))
                        show("Bullet", r.first, r.second);
                for (const PairState& p : now)
                    if (std::find(ref.begin(), ref.end(), std::pair{p.a, p.b}) == ref.end())
                        show("the pair finder", p.a, p.b);
            }
            if (checkAborts_) std::abort();
        }
    }

    using Ev = PairEvent;
    std::vector<PendingEvent>& events = events_;
    events.clear();
    size_t i = 0, j = 0;
    auto push = [&](Ev e, const PairState& p) { events.push_back({e, p.a, p.b, p.sa, p.sb, p.ha, p.hb}); };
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
            // Colliders go only with their objects, and destruction waits for the end of the frame,
            // so both colliders of a live pair still exist here.
            const uint32_t slot = side == 0 ? e.sa : e.sb;
            if (!(hooksOf(self, slot) & (1u << static_cast<int>(e.ev)))) continue;  // nobody listens
            if (!world_.isAlive(hs) || !world_.isAlive(ho)) continue;
            std::vector<Behaviour*>& targets = targets_;
            targets.clear();
            if (Behaviour* only = listeners_[slot].only[static_cast<int>(e.ev)]) {
                // The one script of the object that listens (most do): no walk over its components.
                if (!only->dead_ && only->isActiveAndEnabled()) targets.push_back(only);
            } else {
                world_.forEachBehaviour(*self->gameObject(), [&](Behaviour& b) {
                    if (b.isActiveAndEnabled() && listensFor(b, e.ev)) targets.push_back(&b);
                });
            }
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
