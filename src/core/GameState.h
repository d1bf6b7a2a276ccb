// The class-level state of the whole game, as a whole: reset for a fresh run, and written into
// the trace grouped by class.
#pragma once

#include <nlohmann/json_fwd.hpp>

class World;

// Every class-level field back to its value at program start.
void resetClassState();
// {"GlobalVar": {...}, "sc_GameCtrl": {...}, "sc_CancelaCtrl": {...}, ...}
nlohmann::json classStateJson();
// What start-up sets before the first menu (numCidades, hiScore, saved progress, levelNum,
// pausaOn, goals, timerOn, idioma), from the world's preference store and platform language.
void preparaEstadoInicial(World& w);
