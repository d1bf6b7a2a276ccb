// The back sign of the help screen: Escape or a press anywhere on the screen returns to the
// main menu 0.2 s later.
#pragma once

#include "frontend/sc_Placa.h"

class sc_PlacaHelpBack : public sc_Placa {
public:
    static constexpr float kDelay = 0.2f;

    void Awake() override;
    void Update() override;
    void OnGUI(const GuiEvent& e) override;
    void Back();

private:
    void Pressiona();
};
