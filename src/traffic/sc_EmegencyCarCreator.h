// The second spawner on "CarCreator": emergency vehicles (ambulance, fire engine, police car),
// far rarer than cars, counted in the car spawner's lane table.
#pragma once

#include <vector>

#include "platform/World.h"

class sc_EmegencyCarCreator : public Behaviour {
public:
    // Per street: the entry is free, an emergency vehicle may be created there. The car spawner
    // and the spawn areas write it.
    std::vector<bool> podeCriar;
};
