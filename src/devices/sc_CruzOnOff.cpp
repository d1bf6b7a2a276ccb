#include "devices/sc_CruzOnOff.h"

#include <nlohmann/json.hpp>

#include "platform/World.h"

void sc_CruzOnOff::Awake() { numCruz = 0; }

void sc_CruzOnOff::Update() {
    if (numCruz < 1) return;
    const size_t k = static_cast<size_t>(numCruz - 1);
    // A street without a cross has nothing to light; the request is dropped all the same.
    if (k < cruzes.size())
        if (sc_PiscaCruzEmergency* cruz = cruzes[k].get()) {
            cruz->liga = true;
            if (world().tracing()) world().trace("cruz", {{"op", "on"}, {"rua", static_cast<int>(k)}});
        }
    numCruz = 0;
}
