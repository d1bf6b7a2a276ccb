// The Back sign of level selection: back to the main menu 2 s after a tap or Escape.
#pragma once

#include "frontend/sc_Placa.h"

class sc_PlacaBack_Level : public sc_Placa {
public:
    static constexpr float kDelay = 2.0f;

    void Awake() override;
    void Update() override;
    void OnMouseDown() override;
    void Back();

private:
    void Pressiona();
};
