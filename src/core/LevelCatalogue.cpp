#include "core/LevelCatalogue.h"

#include "core/GlobalVar.h"

namespace {
constexpr LevelRow kRows[LevelCatalogue::kLevels] = {
    {1, 50, 0},  {1, 0, 10},  {1, 200, 0}, {1, 0, 20},  {2, 250, 0}, {2, 0, 35},  {2, 320, 0}, {2, 0, 42},
    {3, 275, 0}, {3, 0, 32},  {3, 300, 0}, {3, 0, 36},  {4, 300, 0}, {4, 0, 36},  {4, 350, 0}, {4, 0, 40},
    {5, 250, 0}, {5, 0, 32},  {5, 280, 0}, {5, 0, 40},  {5, 350, 0}, {6, 0, 45},  {6, 370, 0}, {6, 500, 0},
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
