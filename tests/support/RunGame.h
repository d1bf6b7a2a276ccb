#pragma once
// The game's command line run in this process, with what it prints captured; the class-level
// state is reset afterwards so the next run starts as a fresh process would.

#include <sstream>
#include <string>
#include <vector>

#include "app/GameHooks.h"
#include "app/Runner.h"
#include "core/GameState.h"

struct RunResult {
    int code;
    std::string out, err;
};

inline RunResult run(std::vector<std::string> args) {
    std::ostringstream out, err;
    const int code = runGreenwave(args, gameHooks(), out, err);
    resetClassState();
    return {code, out.str(), err.str()};
}
