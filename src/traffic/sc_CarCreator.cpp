#include "traffic/sc_CarCreator.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/World.h"
#include "traffic/sc_EmegencyCarCreator.h"

void sc_CarCreator::Awake() {
    nomeCidade = world().sceneName();
    eCarCriator = getComponentInChildren<sc_EmegencyCarCreator>(true);
    montaRuas();
    numNaFaixa.assign(static_cast<size_t>(numRuas), {0, 0});
    delayNewtimeDelay = 10;
    minDelayRua.assign(static_cast<size_t>(numRuas), 2.5f);
    maxDelayRua.assign(static_cast<size_t>(numRuas), 5.0f);
    delayNewCar.resize(static_cast<size_t>(numRuas));
    for (int r = 0; r < numRuas; ++r) delayNewCar[static_cast<size_t>(r)] = primeiroCarro(GlobalVar::numCidadeAtual, r);
    carros = world().loadAll("Carros");
}

CriadorDeVeiculos::Ritmo sc_CarCreator::ritmoDaCidade(int cidade, int rua) {
    switch (cidade) {
        case 1: return rua == 1 ? Ritmo{16.0f, 20.0f, 15.0f} : Ritmo{7.0f, 10.0f, 15.0f};
        case 2: return {2.0f, 3.0f, 15.0f};
        case 3:
            if (rua == 1) return {16.0f, 20.0f, 15.0f};
            if (rua == 2) return {1.5f, 2.5f, 15.0f};
            return {7.0f, 10.0f, 15.0f};
        case 4: return {1.6f, 2.2f, 15.0f};
        case 5: return {2.9f, 3.9f, 15.0f};
        case 6: return {0.7f, 1.0f, 15.0f};
        default: return {1.0f, 1.5f, 15.0f};
    }
}

float sc_CarCreator::primeiroCarro(int cidade, int rua) {
    // City 6's west and south streets meet at their first junction, the same way from their
    // entries: first cars that came together would meet there a few seconds in.
    return cidade == 6 && rua == 1 ? 5.0f : 1.0f;
}

void sc_CarCreator::bloqueiaOutro(size_t rua) {
    if (sc_EmegencyCarCreator* e = eCarCriator.get())
        if (rua < e->podeCriar.size()) e->podeCriar[rua] = false;
}

int sc_CarCreator::SelectSpline(int rua) {
    const auto r = static_cast<size_t>(rua);
    faixaEscolhida = numNaFaixa[r][1] < numNaFaixa[r][0] ? 1 : 0;
    if (numNaFaixa[r][static_cast<size_t>(faixaEscolhida)] > 7) return kNenhumCaminho;
    const int d = world().random().range(0, 3);
    return caminhoDaCidade(nomeCidade, rua, faixaEscolhida, d);
}

namespace {

// The path a new car takes, by city scene, street and lane, for each draw d = 0, 1, 2. A car
// turns from the lane on the side it turns to (lane 0 is the right-hand lane): a turn from the
// other lane would cut across the cars going straight beside it (on street 1 of "Cidade02" the
// cars of street 0 join the right-hand lane before street 1 turns right, so its left lane goes
// straight on). A street of a scene not listed takes path d.
struct RegraDeCaminho {
    std::string_view cena;
    int rua;
    std::array<std::array<int, 3>, 2> caminho;  // [lane][d]
};
// clang-format off
constexpr RegraDeCaminho kRegrasDeCaminho[] = {
    //  scene        street   lane 0: d = 0, 1, 2    lane 1: d = 0, 1, 2
    {"Cidade01",    0,       {{{1, 0, 0},           {0, 0, 0}}}},
    {"Cidade01",    1,       {{{0, 0, 0},           {1, 0, 0}}}},
    {"Cidade01",    2,       {{{1, 2, 0},           {0, 0, 0}}}},
    {"Cidade03",    0,       {{{1, 0, 0},           {0, 0, 0}}}},
    {"Cidade03",    1,       {{{0, 0, 0},           {1, 0, 0}}}},
    {"Cidade03",    2,       {{{1, 1, 0},           {2, 2, 0}}}},
    {"Cidade02",    0,       {{{1, 0, 0},           {0, 0, 0}}}},
    {"Cidade02",    1,       {{{0, 0, 0},           {1, 1, 1}}}},
    {"Cidade02",    2,       {{{2, 0, 0},           {1, 0, 0}}}},
    {"Cidade04",    0,       {{{0, 0, 0},           {1, 0, 0}}}},
    {"Cidade04",    1,       {{{1, 0, 0},           {0, 0, 0}}}},
    {"Cidade04",    2,       {{{0, 0, 2},           {1, 1, 2}}}},
};
// clang-format on

}  // namespace

int sc_CarCreator::caminhoDaCidade(const std::string& nomeCidade, int rua, int L, int d) {
    for (const RegraDeCaminho& r : kRegrasDeCaminho)
        if (r.cena == nomeCidade && r.rua == rua)
            return r.caminho[L == 1 ? 1 : 0][static_cast<size_t>(d >= 0 && d < 3 ? d : 2)];
    return d;
}

void sc_CarCreator::contaNaFaixa(int rua, int faixa, int delta) {
    if (rua < 0 || static_cast<size_t>(rua) >= numNaFaixa.size() || faixa < 0 || faixa > 1) return;
    numNaFaixa[static_cast<size_t>(rua)][static_cast<size_t>(faixa)] += delta;
}

int sc_CarCreator::naFaixa(int rua, int faixa) const {
    if (rua < 0 || static_cast<size_t>(rua) >= numNaFaixa.size() || faixa < 0 || faixa > 1) return 0;
    return numNaFaixa[static_cast<size_t>(rua)][static_cast<size_t>(faixa)];
}
