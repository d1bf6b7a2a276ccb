// The title board of the Survival page.
#pragma once

#include "frontend/sc_Placa.h"

class sc_PlacaMenuSurvive : public sc_Placa {
public:
    void Awake() override { EscreveRotulo("SOBREVIVA", "SURVIVAL"); }
};
