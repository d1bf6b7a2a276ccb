// The second spawner on "CarCreator": emergency vehicles (ambulance, fire engine, police car),
// far rarer than cars, counted in the car spawner's lane table.
#pragma once

#include <string>
#include <vector>

#include "traffic/CriadorDeVeiculos.h"

class sc_CarCreator;

class sc_EmegencyCarCreator : public CriadorDeVeiculos {
public:
    Ref<sc_CarCreator> carCreator;  // owner of the lane table

    void Awake() override;
    int SelectSpline(int rua) override;

protected:
    Ritmo ritmo(int /*rua*/) const override { return {0.5f, 2.0f, 20.0f}; }
    void bloqueiaOutro(size_t rua) override;
    bool criaEmergencia() const override { return true; }
    void veiculoCriado(int rua, int caminho, GameObject* corpo) override;
};
