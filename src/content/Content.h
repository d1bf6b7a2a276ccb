// Everything the game registers with the engine: scenes, templates, resource folders and the
// city file sections.
#pragma once

#include <string>

class World;

void registerGameContent(World& w);
// What the registered content lacks of the six cities, as one line; empty when all are there.
std::string missingCityContent(const World& w);
