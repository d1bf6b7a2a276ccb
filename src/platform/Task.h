// Timed routines as C++20 coroutines. A routine is a member function of a Behaviour returning
// Task. Calling it (or, for a routine with arguments, startCoroutine(&Class::Routine, args...))
// runs it at once up to its first co_await. The engine resumes it at one fixed
// point of the frame, and destroying the owning object ends it.
//
//   Task sc_TelaPause::DelayDestroy() {
//       co_await waitSeconds(0.2f);   // game time: stands still while paused
//       destroy(gameObject());
//   }
#pragma once

#include <concepts>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <type_traits>

#include "platform/Behaviour.h"

namespace taskdetail {
inline thread_local Behaviour* currentOwner = nullptr;
[[noreturn]] void noOwner();
void registerRoutine(Behaviour& owner, std::coroutine_handle<> h, void* promise);
double gameTimeOf(const Behaviour& owner);
uint64_t frameOf(const Behaviour& owner);
}  // namespace taskdetail

class Task {
public:
    struct promise_type {
        enum class Wait { None, Seconds, Frame };
        Behaviour* owner = nullptr;
        Wait wait = Wait::None;
        double resumeAt = 0;       // game time, for Wait::Seconds
        uint64_t resumeAfter = 0;  // frame number, for Wait::Frame

        // A routine without arguments finds its owner in the object it is called on. Routines
        // with arguments are started through Behaviour::startCoroutine, which names the owner
        // (GCC 12 does not hand a member routine's arguments to the promise's constructor).
        // GCC 12 only matches the object argument against a template parameter, which it
        // deduces as a reference type: hence the template and remove_cvref.
        template <class Self>
        requires std::derived_from<std::remove_cvref_t<Self>, Behaviour>
        explicit promise_type(Self& self) : owner(&self) {}
        promise_type() : owner(taskdetail::currentOwner) {
            if (!owner) taskdetail::noOwner();
        }

        Task get_return_object() {
            auto h = std::coroutine_handle<promise_type>::from_promise(*this);
            taskdetail::registerRoutine(*owner, h, this);
            return Task{};
        }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
};

struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Task::promise_type> h) const {
        auto& p = h.promise();
        p.wait = Task::promise_type::Wait::Seconds;
        p.resumeAt = taskdetail::gameTimeOf(*p.owner) + static_cast<double>(seconds);
    }
    void await_resume() const noexcept {}
};

struct WaitFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Task::promise_type> h) const {
        auto& p = h.promise();
        p.wait = Task::promise_type::Wait::Frame;
        p.resumeAfter = taskdetail::frameOf(*p.owner);
    }
    void await_resume() const noexcept {}
};

// Seconds of game time (scaled by the time scale; 0 while paused).
inline WaitSeconds waitSeconds(float s) { return WaitSeconds{s}; }
// The next frame, whatever the time scale.
inline WaitFrame nextFrame() { return WaitFrame{}; }
