// Base of every game script: empty virtual hooks the engine calls, and the script's own
// scheduling (operations once or repeated on game time).
#pragma once

#include <functional>
#include <string>

#include "platform/GameObject.h"

class Collider;
struct Collision;
class Task;

// A reference to a registered template (set in scene builders, used with World::instantiate).
struct Template {
    std::string name;
    explicit operator bool() const { return !name.empty(); }
};

struct GuiEvent {
    enum class Type { Repaint, MouseDown };
    Type type = Type::Repaint;
    Vec2 mousePosition{0.0f};  // GUI pixels, origin top left
};

class Behaviour : public Component {
public:
    /// Once, when the object first becomes active (after a template or scene has been built).
    virtual void Awake() {}
    /// Each time the behaviour becomes enabled on an active object.
    virtual void OnEnable() {}
    /// Each time it stops being enabled and active.
    virtual void OnDisable() {}
    /// Once, before its first Update, in the frame after it was created.
    virtual void Start() {}
    /// Every frame while enabled and active.
    virtual void Update() {}
    /// Physics: a trigger pair involving this object's collider began, goes on, or ended.
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerStay(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    /// Physics: a new solid contact of this object's collider.
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}
    /// The player tapped a collider of this object.
    virtual void OnMouseDown() {}
    /// After rendering: once per frame with Repaint, and once more with MouseDown on a press.
    virtual void OnGUI(const GuiEvent& /*e*/) {}
    /// The object is being destroyed.
    virtual void OnDestroy() {}

    /// Scripts with a lower order take each per-frame step earlier in the frame.
    virtual int executionOrder() const { return 0; }

    /// Does this script answer taps (does it override OnMouseDown)?
    bool takesTaps() const { return takesTaps_; }
    /// Does this script ride something that moves over the board? Where its tap area meets a
    /// standing one's, the standing one keeps the press and this one takes none for the moment.
    virtual bool yieldsTapArea() const { return false; }

    // Scheduling on game time; all of this behaviour's schedules die with its object.
    void invoke(std::function<void()> op, float delay);
    void invokeRepeating(std::function<void()> op, float firstDelay, float interval);
    void cancelInvoke();
    bool isInvoking() const;

    // Starts a routine that takes arguments: startCoroutine(&sc_Cancela::MoveBraco, true).
    template <class Self, class... P, class... A>
    void startCoroutine(Task (Self::*routine)(P...), A&&... args);

    // Shorthands scripts use all the time.
    void destroy(GameObject* o);
    float deltaTime() const { return gameObject()->clock().deltaTime(); }

private:
    friend class World;
    friend class PhysicsWorld;
    template <class T>
    friend void markHooks(Behaviour*);
    bool awoken_ = false;
    bool started_ = false;
    bool dead_ = false;
    bool hasUpdate_ = true;
    bool hasGui_ = true;
    bool takesTaps_ = true;
    bool hasTriggerEnter_ = true, hasTriggerStay_ = true, hasTriggerExit_ = true, hasCollisionEnter_ = true;
    uint64_t sequence_ = 0;
};

// Records at compile time which hooks a script class overrides, so the engine can skip the rest.
template <class T>
void markHooks(Behaviour* b) {
    b->hasUpdate_ = !std::is_same_v<decltype(&T::Update), void (Behaviour::*)()>;
    b->hasGui_ = !std::is_same_v<decltype(&T::OnGUI), void (Behaviour::*)(const GuiEvent&)>;
    b->takesTaps_ = !std::is_same_v<decltype(&T::OnMouseDown), void (Behaviour::*)()>;
    b->hasTriggerEnter_ = !std::is_same_v<decltype(&T::OnTriggerEnter), void (Behaviour::*)(Collider&)>;
    b->hasTriggerStay_ = !std::is_same_v<decltype(&T::OnTriggerStay), void (Behaviour::*)(Collider&)>;
    b->hasTriggerExit_ = !std::is_same_v<decltype(&T::OnTriggerExit), void (Behaviour::*)(Collider&)>;
    b->hasCollisionEnter_ = !std::is_same_v<decltype(&T::OnCollisionEnter), void (Behaviour::*)(const Collision&)>;
}

// Routines need the complete Behaviour (the promise converts its owner to Behaviour&).
#include "platform/Task.h"

template <class Self, class... P, class... A>
void Behaviour::startCoroutine(Task (Self::*routine)(P...), A&&... args) {
    Behaviour* saved = taskdetail::currentOwner;
    taskdetail::currentOwner = this;
    (static_cast<Self*>(this)->*routine)(std::forward<A>(args)...);
    taskdetail::currentOwner = saved;
}

// Adding a component needs the complete Behaviour (its hooks are recorded as it is added).
template <class T, class... Args>
T* GameObject::addComponent(Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T* p = owned.get();
    p->classIndex_ = componentcast::classIndexOf<T>();
    components_.push_back(std::move(owned));
    if constexpr (std::is_base_of_v<Behaviour, T>) {
        markHooks<T>(p);
        attachComponent(p, true, p);
    } else {
        attachComponent(p, false, nullptr);
    }
    return p;
}
