#include "core/LevelCatalogue.h"

#include "core/GlobalVar.h"

namespace {
// Each goal asks for more than the one of its kind before it: a level is never easier than the
// last of the same kind, whichever city it is played in.
constexpr LevelRow kRows[LevelCatalogue::kLevels] = {
    {1, 50, 0},  {1, 0, 10},  {1, 120, 0}, {1, 0, 14},  {2, 160, 0}, {2, 0, 18},  {2, 200, 0}, {2, 0, 22},
    {3, 230, 0}, {3, 0, 26},  {3, 260, 0}, {3, 0, 30},  {4, 290, 0}, {4, 0, 33},  {4, 320, 0}, {4, 0, 36},
    {5, 340, 0}, {5, 0, 39},  {5, 360, 0}, {5, 0, 42},  {5, 380, 0}, {6, 0, 45},  {6, 400, 0}, {6, 500, 0},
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
