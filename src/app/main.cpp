#include <csignal>
#include <iostream>

#include "app/GameHooks.h"
#include "app/Runner.h"
#ifdef GW_HAVE_SDL
#include "platform/ContentDir.h"
#include "platform/sdl/SdlServices.h"
#endif

int main(int argc, char** argv) {
    // Past a file-size limit (ulimit -f) a write then fails with EFBIG, and the save and the trace
    // report it, instead of the signal killing the game.
    std::signal(SIGXFSZ, SIG_IGN);
    std::vector<std::string> args(argv + 1, argv + argc);
#ifdef GW_HAVE_SDL
    // Messages go through SDL's log (the system log on a phone), content through SDL's file
    // streams (which also read inside an Android package).
    SdlLogRedirect log(std::cerr);
    setContentReader(sdlReadFile);
#endif
    return runGreenwave(args, gameHooks(), std::cout, std::cerr);
}
