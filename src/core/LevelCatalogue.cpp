#include "core/LevelCatalogue.h"

#include "core/GlobalVar.h"

namespace {
// Each goal asks for more than the one of its kind before it: a level is never easier than the
// last of the same kind, whichever city it is played in.
// city, car goal, emergency goal, target seconds. A target is the goal at the pace the player bot
// keeps in that level's city (its median seconds a car or an emergency vehicle over ten seeds),
// less 4 %, to the nearest 10 s: at its best over five seeds the bot then reaches three stars on
// about half the levels. The cities' traffic differs (city 1 sends a car every few seconds, city 6
// several a second), so one pace for every city would make the first levels' targets unreachable.
// Measured with scripts/star-times.py; re-measure when a city's traffic changes.
constexpr LevelRow kRows[LevelCatalogue::kLevels] = {
    {1, 50, 0, 120},  {1, 0, 10, 130}, {1, 80, 0, 190},  {1, 0, 14, 190}, {2, 160, 0, 200}, {2, 0, 18, 150},
    {2, 200, 0, 240}, {2, 0, 22, 180}, {3, 230, 0, 300}, {3, 0, 26, 200}, {3, 260, 0, 340}, {3, 0, 30, 230},
    {4, 290, 0, 350}, {4, 0, 33, 320}, {4, 320, 0, 390}, {4, 0, 36, 350}, {5, 340, 0, 380}, {5, 0, 39, 300},
    {5, 360, 0, 410}, {5, 0, 42, 330}, {5, 380, 0, 430}, {6, 0, 45, 280}, {6, 400, 0, 450}, {6, 500, 0, 560},
};
}  // namespace

const LevelRow* LevelCatalogue::row(int level) {
    if (level < 1 || level > kLevels) return nullptr;
    return &kRows[level - 1];
}

void LevelCatalogue::Objetivos(int level) {
    const LevelRow* r = row(level);
    if (!r) return;
    GlobalVar::numCarsLevel = r->cars;
    GlobalVar::numEmergCarsLevel = r->emergency;
    GlobalVar::numCidadeAtual = r->city;
}

int LevelCatalogue::Estrelas(int level, bool venceu, double segundos, int menorContagem, bool timerOn) {
    const LevelRow* r = row(level);
    if (!r || !venceu) return 0;
    int n = 1;
    if (segundos <= r->tempoAlvo) ++n;
    if (timerOn && menorContagem * 3 >= kContagemCheia) ++n;
    return n;
}

std::string LevelCatalogue::textoEstrelas(int estrelas) {
    std::string s;
    for (int i = 0; i < 3; ++i) s += i < estrelas ? "\u2605" : "\u2606";
    return s;
}

std::string LevelCatalogue::cenaDaCidade(int city) {
    switch (city) {
        case 1:
        case 2:
        case 3: return "Cidade01";
        case 4: return "Cidade02";
        case 5: return "Cidade03";
        case 6: return "Cidade04";
        default: return "";
    }
}

std::string LevelCatalogue::textoObjetivo(int levelNum, int goal, bool emergencyGoal) {
    const bool pt = GlobalVar::portugues();
    std::string s = pt ? "Objetivo # " : "Goal # ";
    s += std::to_string(levelNum);
    s += pt ? "\nNeste Nivel, Você precisa atravessar " : "\nAt this level, you must cross ";
    s += std::to_string(goal);
    if (emergencyGoal) {
        s += pt ? " Carros de Emergência." : " Emergency Cars.";
    } else {
        s += pt ? " Carros." : " Cars.";
    }
    return s;
}
