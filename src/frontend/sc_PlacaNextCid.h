// The city browser's Next sign: the next city, 0.2 s after each tap (each tap its own step).
#pragma once

#include "frontend/sc_Placa.h"

class sc_PlacaNextCid : public sc_Placa {
public:
    static constexpr float kDelay = 0.2f;

    void Awake() override;
    void OnMouseDown() override;
    void ChangeCity();

private:
    Task DelayQuit();
};
