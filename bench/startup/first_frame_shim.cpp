// Preloaded into the game by bench/startup.sh: when the first frame has been handed to the
// window (the first SDL_GL_SwapWindow has returned), prints how long after the launch that was
// (GW_FIRST_FRAME_T0: the launch time in seconds since the epoch) and ends the process at once,
// so that the clean-up is not timed.
#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

extern "C" void SDL_GL_SwapWindow(void* window) {
    using Swap = void (*)(void*);
    static Swap real = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    if (!real) {
        std::fprintf(stderr, "first_frame_shim: SDL_GL_SwapWindow not found\n");
        _exit(3);
    }
    real(window);
    const char* t0 = std::getenv("GW_FIRST_FRAME_T0");
    if (!t0) return;
    const double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    std::fprintf(stderr, "first frame after %.1f ms\n", (now - std::strtod(t0, nullptr)) * 1000.0);
    std::fflush(stderr);
    _exit(0);
}
