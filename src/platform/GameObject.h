// Scene objects: a named, tagged node with a transform, a place in the hierarchy and components.
// The World owns every object; parents and children refer to each other by plain pointers that
// are only valid within a frame (destruction is deferred to the end of the frame).
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/Math.h"
#include "platform/Pool.h"
#include "platform/Ref.h"

class World;
class GameObject;
class Behaviour;
class Component;
class Collider;

namespace componentcast {
// A small number for each concrete component class, handed out when the first component of the
// class is added; -1 for a component that came in some other way.
int newClassIndex();
template <class T>
int classIndexOf() {
    static const int index = newClassIndex();
    return index;
}
template <class T>
T* as(Component* c);
}  // namespace componentcast

enum class Space { Self, World };

// An object's children and components: kept memory (a vehicle is made and unmade all game long).
using ChildList = std::vector<GameObject*, PoolAllocator<GameObject*>>;
using ComponentList = std::vector<std::unique_ptr<Component>, PoolAllocator<std::unique_ptr<Component>>>;

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}

    GameObject& gameObject() const { return owner_; }

    const Vec3& localPosition() const { return localPosition_; }
    const Quat& localRotation() const { return localRotation_; }
    const Vec3& localScale() const { return localScale_; }
    // A value the same to the bit as the one held changes nothing: no stamp, no moved colliders.
    void setLocalPosition(const Vec3& p) {
        if (sameBits(p, localPosition_)) return;
        localPosition_ = p;
        touch();
    }
    void setLocalRotation(const Quat& q) { setNormalisedLocalRotation(glm::normalize(q)); }
    // For a rotation that already came out of glm::normalize (the wheels of a body, turned alike,
    // share one): what setLocalRotation does, without normalising it again.
    void setNormalisedLocalRotation(const Quat& n) {
        if (sameBits(n, localRotation_)) return;
        localRotation_ = n;
        touch();
    }
    void setLocalScale(const Vec3& s) {
        if (sameBits(s, localScale_)) return;
        localScale_ = s;
        touch();
    }
    // Changes whenever this transform or one of its ancestors moves (physics skips the rest).
    uint64_t changeStamp() const { return changeStamp_; }
    // Changes whenever this transform or an ancestor below the topmost one changes its own values,
    // or the chain up to the top changes shape; a move of the topmost ancestor alone leaves it.
    uint64_t innerStamp() const { return innerStamp_; }

    // World placement. A child's values are worked out through its parent chain when first read
    // after a move and kept until the next (the same operations in the same order either way).
    Vec3 position() const { return parent_ ? cachedPosition() : localPosition_; }
    Quat rotation() const { return parent_ ? cachedRotation() : localRotation_; }
    Vec3 lossyScale() const { return parent_ ? cachedScale() : localScale_; }
    void setPosition(const Vec3& worldPosition);
    void setRotation(const Quat& worldRotation);
    void setPositionAndRotation(const Vec3& p, const Quat& q);

    Mat4 localToWorldMatrix() const;
    Vec3 transformPoint(const Vec3& local) const;
    // transformPoint for a caller that asks about the same point again and again (a collider's
    // centre). The point taken through every level below the topmost ancestor is kept in `kept`
    // and holds while none of those levels changes its own values or its place in the hierarchy:
    // a moving top object (a vehicle's holder) then costs one level. Bit for bit the same result.
    struct KeptPoint {
        Vec3 local{0.0f};
        Vec3 belowTop{0.0f};
        uint64_t at = 0;  // innerStamp() it was worked out at (0: never)
    };
    Vec3 transformPoint(const Vec3& local, KeptPoint& kept) const;
    Vec3 inverseTransformPoint(const Vec3& world) const;
    Vec3 transformDirection(const Vec3& local) const;  // rotation only

    Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
    Vec3 up() const { return rotation() * Vec3(0, 1, 0); }
    Vec3 right() const { return rotation() * Vec3(1, 0, 0); }

    // Turns by Euler angles (degrees) about the object's own axes (Space::Self) or the world's.
    void rotate(const Vec3& eulerDegrees, Space space = Space::Self);
    void rotate(const Vec3& axis, float degrees, Space space = Space::Self);
    // Moves by `delta`, read in the object's own axes (Space::Self, scale ignored) or the world's.
    void translate(const Vec3& delta, Space space = Space::Self);
    // Turns the object so that its +z points at `target`.
    void lookAt(const Vec3& target, const Vec3& worldUp = Vec3(0, 1, 0));

    GameObject* parent() const { return parent_; }
    // Attaches to `newParent` (nullptr = scene root). With worldPositionStays the object keeps its
    // world placement; otherwise its local values are kept.
    void setParent(GameObject* newParent, bool worldPositionStays = true);
    size_t childCount() const { return children_.size(); }
    GameObject* child(size_t i) const { return children_[i]; }
    const ChildList& children() const { return children_; }
    // Direct child by name; "a/b" walks down the hierarchy. Inactive children are found too.
    GameObject* find(std::string_view name) const;
    bool isChildOf(const GameObject* ancestor) const;

private:
    friend class World;
    friend class GameObject;
    friend class PhysicsWorld;
    void touch() { restamp(nextStamp(), parent_ != nullptr); }
    uint64_t nextStamp() const;
    // One new stamp for the whole subtree; `inner`: the inner stamps take it too.
    void restamp(uint64_t stamp, bool inner);
    template <class V>
    static bool sameBits(const V& a, const V& b) {
        return std::memcmp(&a, &b, sizeof(V)) == 0;
    }
    Vec3 cachedPosition() const;
    Quat cachedRotation() const;
    Vec3 cachedScale() const;
    GameObject& owner_;
    // What a move writes and walks down (restamp) lies together: a moving vehicle restamps a dozen
    // objects each frame, most of which nothing else reads in that frame.
    uint64_t changeStamp_ = 1;
    uint64_t innerStamp_ = 1;
    // This object's colliders, chained by the physics world: a move puts them on its moved list.
    Collider* colliders_ = nullptr;
    ChildList children_;
    GameObject* parent_ = nullptr;
    Vec3 localPosition_{0.0f};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1.0f};
    // Stamps the cached world values were worked out at (0: never); a move restamps the subtree.
    mutable uint64_t positionAt_ = 0, rotationAt_ = 0, scaleAt_ = 0;
    mutable Vec3 worldPosition_{0.0f};
    mutable Quat worldRotation_{1, 0, 0, 0};
    mutable Vec3 worldScale_{1.0f};
};

class Component {
public:
    GW_POOLED_NEW
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject* gameObject() const { return owner_; }
    Transform& transform() const;
    World& world() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool e);
    // Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;

    template <class T>
    T* getComponent() const;
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* getComponentInParent() const;

protected:
    Component() = default;
    // Called when the component's effective activity changes (enabled flag or object activity).
    virtual void onActivityChanged(bool /*nowActive*/) {}
    // Called once when the component is added, after the owner is set.
    virtual void onAttached() {}
    // Called once when the owning object is destroyed, before the component is deleted.
    virtual void onDetached() {}

private:
    friend class GameObject;
    friend class World;
    template <class T>
    friend T* componentcast::as(Component* c);
    GameObject* owner_ = nullptr;
    Behaviour* asBehaviour_ = nullptr;  // this component as a script, set once when attached
    int classIndex_ = -1;               // see componentcast::classIndexOf
    bool enabled_ = true;
    bool lastActive_ = false;  // effective activity last reported through onActivityChanged
};

class GameObject {
public:
    GW_POOLED_NEW
    // `name` is the world's own copy of the text (World::createObject makes objects).
    GameObject(World& world, const std::string& name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    const std::string& name() const { return *name_; }
    void setName(std::string_view n);
    const std::string& tag() const { return tag_; }
    void setTag(std::string t);
    bool compareTag(std::string_view t) const { return tag_ == t; }
    int tagNumber() const { return tagId_; }  // see World::tagNumber

    bool activeSelf() const { return activeSelf_; }
    // This object and every ancestor active (kept up to date by setActive and setParent).
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    World& world() const { return world_; }
    const FrameClock& clock() const { return clock_; }
    ObjectHandle handle() const { return handle_; }
    bool destroyPending() const { return destroyPending_; }

    // True for the root of a template copy (spawned objects are traced on destruction).
    bool isInstantiatedRoot() const { return instantiatedRoot_; }

    template <class T, class... Args>
    T* addComponent(Args&&... args);

    template <class T>
    T* getComponent() const {
        for (const auto& c : components_)
            if (auto* p = componentcast::as<T>(c.get())) return p;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* p = componentcast::as<T>(c.get())) out.push_back(p);
        return out;
    }
    // This object, then its descendants depth-first in child order.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (auto* p = getComponent<T>()) return p;
        for (GameObject* c : transform_.children_)
            if (auto* p = c->getComponentInChildren<T>(includeInactive)) return p;
        return nullptr;
    }
    template <class T>
    void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (const auto& c : components_)
            if (auto* p = componentcast::as<T>(c.get())) out.push_back(p);
        for (GameObject* c : transform_.children_) c->getComponentsInChildren<T>(out, includeInactive);
    }
    // This object, then its ancestors.
    template <class T>
    T* getComponentInParent() const {
        for (const GameObject* o = this; o; o = o->transform_.parent_)
            if (auto* p = o->getComponent<T>()) return p;
        return nullptr;
    }

    const ComponentList& components() const { return components_; }
    // Creation order among everything the world has made (objects and behaviours share the count).
    uint64_t sequence() const { return sequence_; }

private:
    friend class World;
    friend class Transform;
    void attachComponent(Component* c, bool isBehaviour, Behaviour* b);
    // Works activeInHierarchy_ out again for this object and, where it changed, its subtree.
    void refreshActiveInHierarchy();

    World& world_;
    const FrameClock& clock_;  // the world's clock
    const std::string* name_;  // one copy per distinct name, kept by the world (World::nameText)
    std::string tag_ = "Untagged";
    int tagId_ = 0;          // the World's number for tag_ (0: "Untagged")
    bool gathered_ = false;  // taken into the destroy list of the frame
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyPending_ = false;
    bool instantiatedRoot_ = false;
    ObjectHandle handle_{};
    uint64_t sequence_ = 0;  // creation order, for deterministic iteration
    Transform transform_;
    ComponentList components_;
};

// The answer of dynamic_cast, remembered per concrete class: lookups by type run every frame and
// a failed dynamic_cast walks the class graph comparing type names.
template <class T>
T* componentcast::as(Component* c) {
    if constexpr (std::is_base_of_v<Component, T>) {
        const int k = c->classIndex_;
        // 0: not asked yet, 1: no, 2: yes. A plain array, so that reading it costs no set-up.
        thread_local signed char isA[256];
        if (k >= 0 && k < 256) {
            signed char& known = isA[k];
            if (known == 0) known = dynamic_cast<T*>(c) != nullptr ? 2 : 1;
            return known == 2 ? static_cast<T*>(c) : nullptr;
        }
    }
    return dynamic_cast<T*>(c);
}

inline Transform& Component::transform() const { return owner_->transform(); }
inline bool Component::isActiveAndEnabled() const { return enabled_ && owner_->activeInHierarchy(); }
template <class T>
T* Component::getComponent() const {
    return owner_->getComponent<T>();
}
template <class T>
T* Component::getComponentInChildren(bool includeInactive) const {
    return owner_->getComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::getComponentInParent() const {
    return owner_->getComponentInParent<T>();
}
