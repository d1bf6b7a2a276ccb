// The second spawner on "CarCreator": emergency vehicles (ambulance, fire engine, police car),
// far rarer than cars, counted in the car spawner's lane table.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "traffic/CriadorDeVeiculos.h"

class sc_CarCreator;

class sc_EmegencyCarCreator : public CriadorDeVeiculos {
public:
    Ref<sc_CarCreator> carCreator;  // owner of the lane table

    void Awake() override;
    int SelectSpline(int rua) override;

    // The first gap between two emergency vehicles of a street, in seconds (drawn between the
    // two); it narrows as the game goes on. Later cities send them sooner and more often; the
    // fourth city and the railway cities start a little gentler than their pace of cars would
    // suggest, since a ring and a train hold the vehicles up anyway.
    static std::pair<float, float> esperaDaCidade(int cidade);

protected:
    Ritmo ritmo(int /*rua*/) const override { return {0.5f, 2.0f, 20.0f}; }
    void bloqueiaOutro(size_t rua) override;
    bool criaEmergencia() const override { return true; }
    void veiculoCriado(int rua, int caminho, GameObject* corpo) override;
};
