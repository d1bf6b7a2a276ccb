// The win sign of a Challenge level: it pauses the game, congratulates, unlocks and saves the
// next level, and offers the next level or the way back to level selection.
#pragma once

#include "platform/Behaviour.h"

class sc_PlacaWin : public Behaviour {
public:
    void Awake() override;  // writes the sign, advances the progress and saves it
    void Proximo();         // bound to "BtNext": the next level's city scene
    void Back();            // bound to "BtBack": back to level selection

private:
    void EscreveEstrelas(bool pt);  // the stars earned, and the time against the level's target
};
