#pragma once
// A Survival game of one city entered straight, as the menus would enter it.

#include "content/Content.h"
#include "core/GameState.h"
#include "core/GlobalVar.h"
#include "core/LevelCatalogue.h"
#include "support/TestWorld.h"

inline void enterSurvival(TestWorld& t, int city) {
    registerGameContent(t.world);
    resetClassState();
    preparaEstadoInicial(t.world);
    GlobalVar::gameMode = 1;
    GlobalVar::numCidadeAtual = city;
    t.world.loadSceneNow(LevelCatalogue::cenaDaCidade(city));
}
