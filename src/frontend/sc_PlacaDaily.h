// The Daily sign of the Survival page: the day's city (the same for everyone that day, from the
// date alone), played from the day's seed; its scores are kept apart from the city's record.
#pragma once

#include "frontend/sc_Placa.h"

class sc_PlacaDaily : public sc_Placa {
public:
    static constexpr float kDelay = 0.2f;

    void Awake() override;
    void OnMouseDown() override;
    void GoGame();
};
