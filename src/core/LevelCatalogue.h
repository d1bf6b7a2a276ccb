// The 24 Challenge levels: city and goal of each, the city-to-scene table, and the goal text.
#pragma once

#include <string>

struct LevelRow {
    int city;
    int cars;       // car goal, 0 when the level has an emergency goal
    int emergency;  // emergency-vehicle goal, 0 when the level has a car goal
    int tempoAlvo;  // seconds of play within which the goal earns the time star
};

class LevelCatalogue {
public:
    LevelCatalogue() = delete;
    static constexpr int kLevels = 24;
    // Row of level 1..24; nullptr outside.
    static const LevelRow* row(int level);
    // Makes level L current: numCarsLevel, numEmergCarsLevel, numCidadeAtual. Outside 1..24: nothing.
    static void Objetivos(int level);
    // "Cidade01".."Cidade04" for cities 1..6; empty for any other number.
    static std::string cenaDaCidade(int city);
    // Stars of a finished level: one for the goal, one for reaching it within the level's target
    // time, one for keeping every emergency countdown above a third (with the countdown on).
    // 0 for a game that did not reach its goal.
    static constexpr int kContagemCheia = 100;  // units of a full emergency countdown
    static int Estrelas(int level, bool venceu, double segundos, int menorContagem, bool timerOn);
    // "★★☆" for 2 of 3 stars.
    static std::string textoEstrelas(int estrelas);
    // The goal sign's text for levelNum with the car or the emergency ending, in the language of idioma.
    static std::string textoObjetivo(int levelNum, int goal, bool emergencyGoal);
};
