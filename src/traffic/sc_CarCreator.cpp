#include "traffic/sc_CarCreator.h"

#include <algorithm>

#include "traffic/sc_EmegencyCarCreator.h"

void sc_CarCreator::Awake() {
    nomeCidade = world().sceneName();
    eCarCriator = getComponentInChildren<sc_EmegencyCarCreator>(true);
    montaRuas();
    numNaFaixa.assign(static_cast<size_t>(numRuas), {0, 0});
    delayNewtimeDelay = 10;
    minDelayRua.assign(static_cast<size_t>(numRuas), 2.5f);
    maxDelayRua.assign(static_cast<size_t>(numRuas), 5.0f);
    delayNewCar.assign(static_cast<size_t>(numRuas), 1.0f);
    carros = world().loadAll("Carros");
}

CriadorDeVeiculos::Ritmo sc_CarCreator::ritmoDaCidade(int cidade, int rua) {
    switch (cidade) {
        case 1: return rua == 1 ? Ritmo{9.0f, 12.0f, 15.0f} : Ritmo{4.0f, 6.0f, 15.0f};
        case 2: return {2.6f, 3.8f, 15.0f};
        case 3: return {1.2f, 1.8f, 15.0f};
        case 4: return {1.1f, 1.6f, 15.0f};
        case 5: return {1.2f, 1.8f, 15.0f};
        case 6: return {0.8f, 1.2f, 15.0f};
        default: return {1.0f, 1.5f, 15.0f};
    }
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

int sc_CarCreator::caminhoDaCidade(const std::string& nomeCidade, int rua, int L, int d) {
    if (nomeCidade == "Cidade01" || nomeCidade == "Cidade03") {
        if (rua == 0) return (L == 0 && d == 0) ? 1 : 0;
        if (rua == 1) return (L == 1 && d == 0) ? 1 : 0;
        return d;
    }
    if (nomeCidade == "Cidade02") {
        if (rua == 0) return (L == 0 && d == 0) ? 1 : 0;
        if (rua == 1) return (L == 1 && d == 0) ? 1 : 0;
        if (rua == 2) return L == 1 ? (d == 0 ? 1 : 0) : (d == 0 ? 2 : 0);
        return d;
    }
    if (nomeCidade == "Cidade04") {
        if (rua == 0) return (L == 1 && d == 0) ? 1 : 0;
        if (rua == 1) return (L == 0 && d == 0) ? 1 : 0;
        return d;
    }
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
