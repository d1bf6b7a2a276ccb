// The Play sign of the two mode pages: a Survival game in the current city, or level selection
// for Challenge, 0.2 s after the tap.
#pragma once

#include "frontend/sc_Placa.h"

class sc_PlacaPlay : public sc_Placa {
public:
    static constexpr float kDelay = 0.2f;

    void Awake() override;
    void OnMouseDown() override;
    // Reads the page when it runs, not at the tap.
    void GoGame();
};
