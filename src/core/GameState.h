// The class-level state of the whole game, as a whole: reset for a fresh run, and written into
// the trace grouped by class.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

class World;

// Every class-level field back to its value at program start.
void resetClassState();
// {"GlobalVar": {...}, "sc_GameCtrl": {...}, "sc_CancelaCtrl": {...}, ...}
nlohmann::json classStateJson();
// What start-up sets before the first menu (numCidades, hiScore, saved progress, levelNum,
// pausaOn, goals, timerOn, idioma), from the world's preference store and platform language.
void preparaEstadoInicial(World& w);

// A copy of the class-level state a city game plays on (the player bot's own counters aside), to
// start a game again exactly as it began.
struct EstadoDeClasse {
    int menuAtual, lastMenu, numCidades, numCidadeAtual, hiScoreChallenger, numLevels, nextLevel, levelNum;
    bool priVez, pausaOn, timerOn, licaoVista;
    int numCarsLevel, numEmergCarsLevel, gameMode;
    std::vector<int> hiScore, estrelasNivel;
    std::string idioma;
    int menorContagem;
    int score, emergencyScore, timeBonus;
    bool gameOver, killAudio, tremOn, canExit, timerVisible;
    int numCruz, menuPrincipal, starsFrame, causaFim;
    int vehiclesCreated, vehiclesAlive, vehiclesPeak;
    bool diarioAtivo;
    int diarioData;
};
EstadoDeClasse guardaEstadoDeClasse();
void repoeEstadoDeClasse(const EstadoDeClasse& e);
