#include <iostream>

#include "app/Runner.h"
#include "app/GameHooks.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return runGreenwave(args, gameHooks(), std::cout, std::cerr);
}
