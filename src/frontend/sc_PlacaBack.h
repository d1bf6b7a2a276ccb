// The Back sign of the Survival and Challenge pages: back to the main page, by tap or Escape.
// It takes an Escape press before the city confirmation and the exit sign (see executionOrder).
#pragma once

#include "frontend/sc_Placa.h"

class sc_PlacaBack : public sc_Placa {
public:
    static constexpr int kOrdem = -30;  // first of the menu's Escape handlers
    int executionOrder() const override { return kOrdem; }

    void Awake() override;
    void Update() override;
    void OnMouseDown() override;
    void Back();
};
