// The Survival page's Cities sign: opens the city browser.
#pragma once

#include "frontend/sc_Placa.h"

class sc_PlacaCities : public sc_Placa {
public:
    void Awake() override;
    void OnMouseDown() override;
};
