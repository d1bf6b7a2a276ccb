// The exit sign of the main menu: an advert, then the game quits. Escape leaves the same way
// once canExit is set, and takes its turn after the Back sign and the city confirmation, which
// clear canExit when they go back a page.
#pragma once

#include "frontend/sc_Placa.h"

class sc_PlacaExit : public sc_Placa {
public:
    static inline bool canExit = false;  // the back key may now quit from the main menu

    static constexpr int kOrdem = -10;  // last of the menu's Escape handlers
    static constexpr float kEsperaSaida = 1.5f;
    static constexpr float kEsperaAnuncio = 1.0f;
    int executionOrder() const override { return kOrdem; }

    void Awake() override;
    void Update() override;
    void OnMouseDown() override;

    void ShowInterstitial();
    void GoMenuEnd();
    void EnableExit();
};
