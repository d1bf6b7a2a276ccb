// The player bot of --autoplay: it joins every scene the game opens and plays from there.
#pragma once

#include <nlohmann/json.hpp>

class World;

// Puts the bot into the loaded scene and into every scene loaded after it. After a game has
// ended it goes back into the same mode: Survival again, or the next Challenge level.
void iniciaAutoplay(World& w);

// Has the bot been started in this run (since the last resetClassState)?
bool autoplayAtivo();

// The games the bot has played in this run and its taps, for --stats.
nlohmann::json autoplayStats();
