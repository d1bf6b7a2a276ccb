// Everything the game registers with the engine: scenes, templates, resource folders and the
// city file sections.
#pragma once

class World;

void registerGameContent(World& w);
