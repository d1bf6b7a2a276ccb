/*
 * Chooses when, in which lane and on which path emergency vehicles appear, on top of the shared
 * spawner base. Awake sets each street's waiting times from the current city; SelectSpline later
 * picks a lane from the car spawner's counts and leaves it in faixaEscolhida, which veiculoCriado
 * reports in the trace.
 */
#include "traffic/sc_EmegencyCarCreator.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/GlobalVar.h"
#include "platform/World.h"
#include "traffic/sc_CarCreator.h"

void sc_EmegencyCarCreator::Awake() {
    nomeCidade = world().sceneName();
    carCreator = getComponentInChildren<sc_CarCreator>(true);
    montaRuas();
    const auto ruas = static_cast<size_t>(numRuas);
    delayNewtimeDelay = 20;
    const auto [primeiro, ultimo] = esperaDaCidade(GlobalVar::numCidadeAtual);
    minDelayRua.assign(ruas, primeiro);
    maxDelayRua.assign(ruas, ultimo);
    delayNewCar.resize(ruas);
    // Each street draws its own first wait, so the streets need not start together: in city 2 one
    // may wait 12.5 seconds and another 15.
    for (size_t r = 0; r < ruas; ++r) delayNewCar[r] = world().random().range(primeiro, ultimo);
    carros = world().loadAll("CarrosEmergencia");
}

std::pair<float, float> sc_EmegencyCarCreator::esperaDaCidade(int cidade) {
    switch (cidade) {
        case 1: return {28.0f, 34.0f};
        case 2: return {12.0f, 16.0f};
        case 3: return {18.0f, 23.0f};
        case 4: return {18.0f, 23.0f};
        case 5: return {18.0f, 23.0f};
        case 6: return {7.0f, 10.0f};
        default: return {16.0f, 21.0f};
    }
}

void sc_EmegencyCarCreator::bloqueiaOutro(size_t rua) {
    if (sc_CarCreator* c = carCreator.get())
        if (rua < c->podeCriar.size()) c->podeCriar[rua] = false;
}

void sc_EmegencyCarCreator::veiculoCriado(int rua, int caminho, GameObject* corpo) {
    if (world().tracing())
        world().trace("emergency",
                      {{"rua", rua}, {"faixa", faixaEscolhida}, {"caminho", caminho}, {"body", corpo->name()}});
}

int sc_EmegencyCarCreator::SelectSpline(int rua) {
    sc_CarCreator* c = carCreator.get();
    if (!c) return kNenhumCaminho;
    // The emptier lane wins and a tie goes to lane 0: counts of 5 and 4 choose lane 1. Since the
    // smaller count is tested below, a refusal means both lanes hold at least 9.
    faixaEscolhida = c->naFaixa(rua, 1) < c->naFaixa(rua, 0) ? 1 : 0;
    // One more vehicle per lane than the car spawner allows: an emergency may join a full queue.
    if (c->naFaixa(rua, faixaEscolhida) > 8) return kNenhumCaminho;
    const int d = world().random().range(0, 3);
    return sc_CarCreator::caminhoDaCidade(nomeCidade, rua, faixaEscolhida, d);
}
