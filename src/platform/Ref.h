// Weak references to scene objects and their components: an object id is a slot index plus a
// generation, so a reference to an object that has been destroyed reads as empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

class World;
class GameObject;
class Component;

struct ObjectHandle {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0 = no object
    bool operator==(const ObjectHandle&) const = default;
};

// Which objects are alive: per slot, the generation of the object in it (0 while the slot is
// free). The World keeps it; references read it without a call.
class HandleTable {
public:
    bool isAlive(ObjectHandle h) const {
        return h.generation != 0 && h.index < live_.size() && live_[h.index] == h.generation;
    }

protected:
    std::vector<uint32_t> live_;
};

// The game time step of the frame running, kept where every object can read it without a call
// (the World sets it at the start of each step).
class FrameClock {
public:
    float deltaTime() const { return deltaTime_; }

protected:
    float deltaTime_ = 0;
};

// Is the object behind `h` still alive in `w`?
bool handleAlive(const World* w, ObjectHandle h);

namespace refdetail {
const HandleTable* worldOf(const GameObject* o);
ObjectHandle handleOf(const GameObject* o);
const GameObject* ownerOf(const Component* c);
}  // namespace refdetail

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) { reset(p); }

    Ref& operator=(T* p) {
        reset(p);
        return *this;
    }
    Ref& operator=(std::nullptr_t) {
        reset(nullptr);
        return *this;
    }

    T* get() const { return (ptr_ && world_->isAlive(handle_)) ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }

private:
    void reset(T* p) {
        ptr_ = p;
        if (!p) {
            world_ = nullptr;
            handle_ = {};
            return;
        }
        const GameObject* owner;
        if constexpr (std::is_base_of_v<GameObject, T>) {
            owner = p;
        } else {
            owner = refdetail::ownerOf(p);
        }
        world_ = refdetail::worldOf(owner);
        handle_ = refdetail::handleOf(owner);
    }

    const HandleTable* world_ = nullptr;  // set whenever ptr_ is
    ObjectHandle handle_{};
    T* ptr_ = nullptr;
};
