// The More sign of the main menu: the store's list of the publisher's games, 2 s after the tap.
// The game stays where it is.
#pragma once

#include "frontend/sc_Placa.h"

class sc_PlacaMore : public sc_Placa {
public:
    static constexpr float kDelay = 2.0f;
    static inline const std::string kLojaEditora = "market://search?q=pub:Tarvelo";

    void Awake() override;
    void OnMouseDown() override;

private:
    Task DelayQuit();
};
