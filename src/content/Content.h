// Everything the game registers with the engine: scenes, templates, resource folders, and the
// hooks the command-line runner uses.
#pragma once

#include "app/Runner.h"

class World;

void registerGameContent(World& w);
GameHooks gameHooks();
