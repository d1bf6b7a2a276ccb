// The Help sign of the main menu: the help screen for the page the player is on, 0.2 s later.
#pragma once

#include "frontend/sc_Placa.h"

class sc_PlacaHelp : public sc_Placa {
public:
    static constexpr float kDelay = 0.2f;

    void Awake() override;
    void OnMouseDown() override;
    void GoHelp();

private:
    Task DelayQuit();
};
