// The player bot of --autoplay: it joins every scene the game opens and plays from there.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

class World;

// One game the bot played, for the statistics.
struct PartidaAutoplay {
    std::string cena;
    int cidade = 0;
    int modo = 0;  // GlobalVar::gameMode
    int nivel = 0;
    double inicio = 0;   // game time of the start
    double duracao = 0;  // game seconds until it ended (or until the run stopped)
    int score = 0;
    bool venceu = false;
    bool terminou = false;
};

// One run of the bot: the games it played, its taps and the mode it goes back to. Whoever starts
// the bot owns it; the bot of every scene of the run writes into the same one.
struct SessaoAutoplay {
    std::vector<PartidaAutoplay> partidas;  // every game of this run, oldest first
    int toques = 0;                         // taps the bot has made
    // What the bot goes back to after a game has ended: 1 Survival, 0 Challenge (the next level).
    int modoDesejado = 1;
    // Writes what the bot weighs at each junction into the trace once a second ("bot" events).
    bool rastreiaCruzamentos = false;

    // The games and the taps, for --stats.
    nlohmann::json json() const;
};

// Puts the bot into the loaded scene and into every scene loaded after it. After a game has
// ended it goes back into the same mode: Survival again, or the next Challenge level.
std::shared_ptr<SessaoAutoplay> iniciaAutoplay(World& w, bool rastreiaCruzamentos = false);
