#include "core/LevelCatalogue.h"

#include "core/GlobalVar.h"

namespace {
// Each goal asks for more than the one of its kind before it: a level is never easier than the
// last of the same kind, whichever city it is played in.
// city, car goal, emergency goal, target seconds. A target is the goal at a steady pace, 1.15 s a
// car or 8 s an emergency vehicle, to the nearest 10 s: at its best over five seeds the player bot
// reaches three stars on about half the levels, on car levels and emergency levels alike.
constexpr LevelRow kRows[LevelCatalogue::kLevels] = {
    {1, 50, 0, 60},   {1, 0, 10, 80},  {1, 120, 0, 140}, {1, 0, 14, 110}, {2, 160, 0, 180}, {2, 0, 18, 140},
    {2, 200, 0, 230}, {2, 0, 22, 180}, {3, 230, 0, 260}, {3, 0, 26, 210}, {3, 260, 0, 300}, {3, 0, 30, 240},
    {4, 290, 0, 330}, {4, 0, 33, 260}, {4, 320, 0, 370}, {4, 0, 36, 290}, {5, 340, 0, 390}, {5, 0, 39, 310},
    {5, 360, 0, 410}, {5, 0, 42, 340}, {5, 380, 0, 440}, {6, 0, 45, 360}, {6, 400, 0, 460}, {6, 500, 0, 580},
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
