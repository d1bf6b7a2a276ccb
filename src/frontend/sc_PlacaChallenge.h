// The main page's Challenge sign: opens the Challenge page.
#pragma once

#include "frontend/sc_Placa.h"

class sc_PlacaChallenge : public sc_Placa {
public:
    void Awake() override;
    void OnMouseDown() override;
};
