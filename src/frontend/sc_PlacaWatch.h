// "Watch": plays a stored replay and comes back to the page it was tapped on. On the Cities page
// it plays the shown city's Survival record, on the level grid (a small sign on the light of each
// won level) that level's winning game. It stands only while there is a replay to watch; a file
// that cannot be played gets one line at the foot of the page, and the page stays.
#pragma once

#include <string>

#include "frontend/sc_Placa.h"

class sc_PlacaWatch : public sc_Placa {
public:
    bool nivel = false;  // on a level's light (the level is the light's); else on the Cities page

    static constexpr float kDelay = 0.2f;  // the click is heard before the city opens

    void Awake() override;
    void Update() override;
    void OnMouseDown() override;

    // The city or level whose replay the sign plays, and that replay's file.
    int alvo() const;
    std::string arquivo() const;

private:
    void Assiste();
    void Mostra(bool temReplay);
    Vec3 escala_{1.0f};
    int escrito_ = -1;
    bool temReplay_ = false;
};
