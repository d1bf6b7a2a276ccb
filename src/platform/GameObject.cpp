/*
 * Keeps the tree of game objects: their placement, their active state and the attaching of
 * components. A Transform stores local values and works out world values when asked, keeping them
 * until its change stamp moves on; restamp spreads a new stamp over the subtree below a change, so
 * code that alters a local value or a parent has to lead to it. Active state flows down the same
 * tree through refreshActiveInHierarchy, and the World is told of changes to structure, names,
 * tags and activity.
 */
#include "platform/GameObject.h"

#include <algorithm>
#include <atomic>

#include "platform/Physics.h"
#include "platform/World.h"

// ---- Math helpers -----------------------------------------------------------------------------

namespace gwmath {

// Angles are in degrees. The rightmost factor acts first, so the turn goes about z, then x, then
// y; (0, 90, 0) turns the z axis onto the x axis.
Quat fromEuler(const Vec3& d) {
    const Quat qx = glm::angleAxis(radians(d.x), Vec3(1, 0, 0));
    const Quat qy = glm::angleAxis(radians(d.y), Vec3(0, 1, 0));
    const Quat qz = glm::angleAxis(radians(d.z), Vec3(0, 0, 1));
    return qy * qx * qz;
}

// Builds the rotation that points the z axis along forward, with y as near to up as it can be. A
// forward of almost no length gives the identity.
Quat lookRotation(const Vec3& forward, const Vec3& up) {
    const float len = glm::length(forward);
    if (len < 1e-6f) return Quat(1, 0, 0, 0);
    const Vec3 f = forward / len;
    Vec3 r = glm::cross(up, f);
    // When up runs along forward, world z stands in for it: looking straight up with up = y gives
    // the x axis (-1, 0, 0) and the y axis (0, 0, 1). If forward is along z as well, the next line
    // settles on x.
    if (glm::length(r) < 1e-6f) r = glm::cross(Vec3(0, 0, 1), f);
    if (glm::length(r) < 1e-6f) r = Vec3(1, 0, 0);
    r = glm::normalize(r);
    const Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);  // columns: x, y, z axes
    return glm::normalize(glm::quat_cast(m));
}

Quat angleAxis(float degrees, const Vec3& axis) {
    const float len = glm::length(axis);
    // An axis without length means no turn; dividing by it would fill the quaternion with NaN.
    if (len < 1e-9f) return Quat(1, 0, 0, 0);
    return glm::angleAxis(radians(degrees), axis / len);
}

}  // namespace gwmath

// ---- Transform ----------------------------------------------------------------------------

Vec3 Transform::cachedPosition() const {
    // This and the two functions below use parent_ untested, so they may only be called on a
    // transform that has a parent.
    if (positionAt_ != changeStamp_) {
        worldPosition_ = parent_->transform_.transformPoint(localPosition_);
        positionAt_ = changeStamp_;
    }
    return worldPosition_;
}

Quat Transform::cachedRotation() const {
    if (rotationAt_ != changeStamp_) {
        worldRotation_ = parent_->transform_.rotation() * localRotation_;
        rotationAt_ = changeStamp_;
    }
    return worldRotation_;
}

Vec3 Transform::cachedScale() const {
    if (scaleAt_ != changeStamp_) {
        // A product per component, with rotations left out: under a parent scaled (2, 1, 1) an
        // unscaled child reports (2, 1, 1) however it is turned.
        worldScale_ = parent_->transform_.lossyScale() * localScale_;
        scaleAt_ = changeStamp_;
    }
    return worldScale_;
}

uint64_t Transform::nextStamp() const { return owner_.world().nextTransformStamp(); }

// One new stamp for the whole subtree: each transform's kept values only ask whether its stamp is
// still the one they were worked out at. A change of a topmost object's own values leaves the
// inner stamps below it as they were (what lies between them and the top is unchanged).
void Transform::restamp(uint64_t stamp, bool inner) {
    changeStamp_ = stamp;
    if (inner) innerStamp_ = stamp;
    if (colliders_) PhysicsWorld::collidersMoved(colliders_);
    // The children lie apart in memory: ask for them all before the first one is written to.
    if (children_.size() > 1)
        for (GameObject* c : children_) __builtin_prefetch(&c->transform_.changeStamp_, 1);
    // The leaf case repeats the steps at the top of this function, so a step added there is needed
    // here too.
    for (GameObject* c : children_) {
        Transform& t = c->transform_;
        if (!t.children_.empty()) {
            t.restamp(stamp, inner);
            continue;
        }
        // A leaf (most of a vehicle's objects): the same, without a call of its own.
        t.changeStamp_ = stamp;
        if (inner) t.innerStamp_ = stamp;
        if (t.colliders_) PhysicsWorld::collidersMoved(t.colliders_);
    }
}

void Transform::setPosition(const Vec3& p) {
    localPosition_ = parent_ ? parent_->transform_.inverseTransformPoint(p) : p;
    touch();
}

void Transform::setRotation(const Quat& q) {
    // Normalised on each set, so that rounding does not build up over many turns.
    localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->transform_.rotation()) * q) : glm::normalize(q);
    touch();
}

void Transform::setPositionAndRotation(const Vec3& p, const Quat& q) {
    if (!parent_) {
        // One stamp for both, and none when nothing moves (a vehicle standing in a queue is
        // placed on its path every frame).
        const Quat nq = glm::normalize(q);
        if (p == localPosition_ && nq == localRotation_) return;
        localPosition_ = p;
        localRotation_ = nq;
        touch();
        return;
    }
    setPosition(p);
    setRotation(q);
}

Mat4 Transform::localToWorldMatrix() const {
    // Scale acts first, then rotation, then offset, the same order as in transformPoint.
    Mat4 local = glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                 glm::scale(Mat4(1.0f), localScale_);
    if (!parent_) return local;
    return parent_->transform_.localToWorldMatrix() * local;
}

Vec3 Transform::transformPoint(const Vec3& p) const {
    // Up the parent chain, each level's own scale, rotation and offset in turn.
    Vec3 v = p;
    for (const Transform* t = this;; t = &t->parent_->transform_) {
        // A point (1, 0, 0) at a level with scale 2, no rotation and offset (1, 0, 0) becomes (3,
        // 0, 0).
        v = t->localPosition_ + t->localRotation_ * (t->localScale_ * v);
        if (!t->parent_) return v;
    }
}

Vec3 Transform::transformPoint(const Vec3& p, KeptPoint& kept) const {
    if (!parent_) return localPosition_ + localRotation_ * (localScale_ * p);
    // The levels below the top, each one's own scale, rotation and offset in turn (as above).
    const Transform* top = this;
    // On a hit only the topmost object's own placement is applied, which makes a moving vehicle's
    // fixed points cheap. restamp can give a whole subtree the same inner stamp, so a KeptPoint
    // must stay with one transform: on another the test could pass with a wrong value.
    if (kept.at == innerStamp_ && sameBits(kept.local, p)) {
        while (top->parent_) top = &top->parent_->transform_;
    } else {
        Vec3 v = p;
        for (; top->parent_; top = &top->parent_->transform_)
            v = top->localPosition_ + top->localRotation_ * (top->localScale_ * v);
        kept.local = p;
        kept.belowTop = v;
        kept.at = innerStamp_;
    }
    return top->localPosition_ + top->localRotation_ * (top->localScale_ * kept.belowTop);
}

Vec3 Transform::inverseTransformPoint(const Vec3& w) const {
    // Undoes the levels from the top downwards, each in reverse order: offset, rotation, scale.
    // With scale 2 and offset 1, a 3 comes back as (3 - 1) / 2 = 1. An axis scaled to 0 gives 0
    // instead of infinity.
    Vec3 v = parent_ ? parent_->transform_.inverseTransformPoint(w) : w;
    v = glm::inverse(localRotation_) * (v - localPosition_);
    auto safeDiv = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
    return Vec3(safeDiv(v.x, localScale_.x), safeDiv(v.y, localScale_.y), safeDiv(v.z, localScale_.z));
}

Vec3 Transform::transformDirection(const Vec3& d) const { return rotation() * d; }

void Transform::rotate(const Vec3& e, Space space) {
    const Quat q = gwmath::fromEuler(e);
    // A factor on the right turns about the object's own axes, one on the left about the world's.
    if (space == Space::Self) {
        setLocalRotation(localRotation_ * q);
    } else {
        setRotation(q * rotation());
    }
}

void Transform::rotate(const Vec3& axis, float degrees, Space space) {
    const Quat q = gwmath::angleAxis(degrees, axis);
    if (space == Space::Self) {
        setLocalRotation(localRotation_ * q);
    } else {
        setRotation(q * rotation());
    }
}

void Transform::translate(const Vec3& d, Space space) {
    if (space == Space::Self) {
        // Only the rotation is applied to d, so the distance moved does not depend on the object's
        // scale.
        setPosition(position() + rotation() * d);
    } else {
        setPosition(position() + d);
    }
}

void Transform::lookAt(const Vec3& target, const Vec3& worldUp) {
    const Vec3 dir = target - position();
    // A target at the object's own position gives no direction, so the rotation stays as it is.
    if (glm::length(dir) < 1e-6f) return;
    setRotation(gwmath::lookRotation(dir, worldUp));
}

void Transform::setParent(GameObject* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    for (GameObject* p = newParent; p; p = p->transform_.parent_)
        if (p == &owner_) return;  // would make a cycle
    // These must be read before parent_ changes, since they are worked out through the old chain.
    const bool wasActive = owner_.activeInHierarchy();
    const Vec3 wp = position();
    const Quat wr = rotation();
    const Vec3 ws = lossyScale();
    if (parent_) {
        auto& siblings = parent_->transform_.children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), &owner_), siblings.end());
    }
    parent_ = newParent;
    if (parent_) parent_->transform_.children_.push_back(&owner_);
    owner_.refreshActiveInHierarchy();
    owner_.world().bumpStructure();
    if (worldPositionStays) {
        setPosition(wp);
        setRotation(wr);
        // Setting the scale aside, the setters above already convert through the new parent. A
        // world scale of 2 under a parent scaled 4 becomes a local 0.5.
        const Vec3 ps = parent_ ? parent_->transform_.lossyScale() : Vec3(1.0f);
        auto safeDiv = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
        localScale_ = Vec3(safeDiv(ws.x, ps.x), safeDiv(ws.y, ps.y), safeDiv(ws.z, ps.z));
    }
    // Needed even when the local values were kept, because the world values now come through other
    // parents.
    restamp(nextStamp(), true);  // the chain up to the top is another one
    if (wasActive != owner_.activeInHierarchy()) owner_.world().activityChanged(owner_);
}

// Matches direct children by name, and a path such as "a/b" level by level. If the first "a" has
// no "b", the next child named "a" is tried.
GameObject* Transform::find(std::string_view name) const {
    const size_t slash = name.find('/');
    const std::string_view head = name.substr(0, slash);
    for (GameObject* c : children_) {
        if (c->name() == head && !c->destroyPending()) {
            if (slash == std::string_view::npos) return c;
            if (GameObject* deeper = c->transform_.find(name.substr(slash + 1))) return deeper;
        }
    }
    return nullptr;
}

bool Transform::isChildOf(const GameObject* ancestor) const {
    for (GameObject* p = parent_; p; p = p->transform_.parent_)
        if (p == ancestor) return true;
    return false;
}

// ---- Component ----------------------------------------------------------------------------

World& Component::world() const { return owner_->world(); }

void Component::setEnabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    owner_->world().activityChanged(*owner_);
}

// ---- GameObject ---------------------------------------------------------------------------

GameObject::GameObject(World& world, const std::string& name)
    : world_(world), clock_(world), name_(&name), transform_(*this) {}

GameObject::~GameObject() = default;

void GameObject::setName(std::string_view n) {
    // The object holds a pointer and no copy, so the text must stay in place for as long as the
    // name is in use.
    name_ = &world_.nameText(n);
    world_.nameTaken(*this);
}

void GameObject::setTag(std::string t) {
    if (t == tag_) return;
    tag_ = std::move(t);
    // Taken before the new id overwrites it, so that the World learns both the old tag and the
    // new.
    const int old = tagId_;
    tagId_ = world_.tagIdFor(tag_);
    world_.tagChanged(*this, old);
}

void GameObject::refreshActiveInHierarchy() {
    const GameObject* p = transform_.parent_;
    // Under an inactive parent a child stays inactive whatever its own flag says. The new value
    // has to be stored before the children are visited, as they read it from here.
    const bool now = activeSelf_ && (!p || p->activeInHierarchy_);
    if (now == activeInHierarchy_) return;  // the subtree below depends on this value only
    activeInHierarchy_ = now;
    if (now) world_.nameTaken(*this);
    for (GameObject* c : transform_.children_) c->refreshActiveInHierarchy();
}

void GameObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    refreshActiveInHierarchy();
    world_.activityChanged(*this);
}

void GameObject::attachComponent(Component* c, bool isBehaviour, Behaviour* b) {
    // The owner comes first because onAttached may already ask for world(), as AudioSource does.
    // By now addComponent has stored the component and recorded a behaviour's hooks.
    c->owner_ = this;
    c->asBehaviour_ = isBehaviour ? b : nullptr;
    world_.componentAdded(*this, c->classIndex_);
    world_.bumpStructure();
    c->onAttached();
    if (isBehaviour) {
        world_.behaviourAdded(b);
    } else {
        c->lastActive_ = c->isActiveAndEnabled();
    }
}

// Hands out 0, 1, 2 and so on; the atomic counter keeps two threads from getting the same number.
int componentcast::newClassIndex() {
    static std::atomic<int> next{0};
    return next++;
}

// ---- Ref support --------------------------------------------------------------------------

namespace refdetail {
// Turning a World into its HandleTable base needs the complete World class, which is why these
// helpers are defined here.
const HandleTable* worldOf(const GameObject* o) { return &o->world(); }
ObjectHandle handleOf(const GameObject* o) { return o->handle(); }
const GameObject* ownerOf(const Component* c) { return c->gameObject(); }
}  // namespace refdetail
