// The main menu: one sign pole per page, shrinking and growing between pages.
#pragma once

#include "platform/World.h"

class sc_MenuCtrl : public Behaviour {
public:
    enum menu { Principal = 0, Survival = 1, Challenge = 2, Play = 3, Cities = 4, More = 5, _Help = 6 };
    static inline menu menuAtual = Principal;  // the current page; the signs write it
};
