// The title board of the Challenge page.
#pragma once

#include "frontend/sc_Placa.h"

class sc_PlacaMenuChallenge : public sc_Placa {
public:
    void Awake() override { EscreveRotulo("DESAFIO", "CHALLENGE"); }
};
