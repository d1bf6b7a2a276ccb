// The exit sign of the main menu: an advert, then the game quits.
#pragma once

#include "platform/World.h"

class sc_PlacaExit : public Behaviour {
public:
    static inline bool canExit = false;  // the back key may now quit from the main menu
};
