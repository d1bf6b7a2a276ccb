// The main page's Survival sign: opens the Survival page and shows the countdown switch.
#pragma once

#include "frontend/sc_Placa.h"

class sc_PlacaSurvival : public sc_Placa {
public:
    void Awake() override;
    void OnMouseDown() override;
};
