// The switchboard that lights the warning cross of the street an emergency vehicle enters.
#pragma once

#include <vector>

#include "devices/sc_PiscaCruzEmergency.h"
#include "platform/Behaviour.h"

class sc_CruzOnOff : public Behaviour {
public:
    static inline int numCruz = 0;  // pending request: street index + 1, 0 = none

    std::vector<Ref<sc_PiscaCruzEmergency>> cruzes;  // entry k: the cross of street k

    void Awake() override;
    void Update() override;
};
