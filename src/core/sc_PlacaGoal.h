// The goal sign of a Challenge level: it pauses the game, states the level and its goal, and
// offers to start playing or to go back to level selection.
#pragma once

#include "platform/Behaviour.h"

class sc_PlacaGoal : public Behaviour {
public:
    void Awake() override;  // writes the sign and pauses the game
    void Continue();        // bound to "BtContinue": the game starts
    void Back();            // bound to "BtBack": back to level selection, nothing saved
};
