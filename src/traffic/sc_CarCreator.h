// The car spawner on "CarCreator": a countdown per street that narrows as play goes on, the
// lane and path choice per city scene, and the lane table both spawners keep queues bounded by.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/GlobalVar.h"
#include "traffic/CriadorDeVeiculos.h"

class sc_EmegencyCarCreator;

class sc_CarCreator : public CriadorDeVeiculos {
public:
    Ref<sc_EmegencyCarCreator> eCarCriator;
    std::vector<std::array<int, 2>> numNaFaixa;  // vehicles per street and lane before "StopTimer"

    void Awake() override;
    int SelectSpline(int rua) override;
    // The path number the scene's rule gives street `rua`, lane `faixa`, for the draw d (0..2);
    // both spawners use it.
    static int caminhoDaCidade(const std::string& nomeCidade, int rua, int faixa, int d);

    // Adds `delta` to the lane count of a vehicle; street or lane numbers outside the table
    // (a broken vehicle) change nothing.
    void contaNaFaixa(int rua, int faixa, int delta);
    int naFaixa(int rua, int faixa) const;

    // How busy the streets of a city grow: the shortest gaps between two cars of a street that
    // the countdown narrows to. In cities 1 and 3 the south street has no light at all and the
    // west street yields to it: its cars come far apart, so the west queue always gets a gap;
    // city 3 fills its north street fast instead.
    static Ritmo ritmoDaCidade(int cidade, int rua);
    // Seconds before the first car of a street.
    static float primeiroCarro(int cidade, int rua);

protected:
    Ritmo ritmo(int rua) const override { return ritmoDaCidade(GlobalVar::numCidadeAtual, rua); }
    void bloqueiaOutro(size_t rua) override;
    bool criaEmergencia() const override { return false; }
};
