#include <csignal>
#include <iostream>

#include "app/Runner.h"
#include "app/GameHooks.h"

int main(int argc, char** argv) {
    // Past a file-size limit (ulimit -f) a write then fails with EFBIG, and the save and the trace
    // report it, instead of the signal killing the game.
    std::signal(SIGXFSZ, SIG_IGN);
    std::vector<std::string> args(argv + 1, argv + argc);
    return runGreenwave(args, gameHooks(), std::cout, std::cerr);
}
