// The game as the runner sees it: its content, its start scene, its trace state and statistics,
// the direct entry into a game (--city/--mode/--level) and the player bot (--autoplay).
#pragma once

#include "app/Runner.h"

GameHooks gameHooks();
