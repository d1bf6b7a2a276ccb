// Content of the emergency traffic: the ghost, the countdown bar and bonus button that every
// emergency body carries, the star image of the score panel, the warning crosses and their
// switchboard.
#pragma once

#include <string>
#include <vector>

#include "platform/Behaviour.h"

class sc_PiscaCruzEmergency;

namespace emergency {

inline const char* const kFantasma = "pref_Fantasma";
inline const char* const kFolder = "CarrosEmergencia";
inline const char* const kAmbulancia = "pref_Ambulancia";
inline const char* const kBombeiro = "pref_Bombeiro";
inline const char* const kPolicia = "pref_Policia";

// The ghost, the three emergency bodies and the folder "CarrosEmergencia".
void registerEmergencyVehicles(World& w);

// The ghost template.
void registerFantasma(World& w);

// The countdown bar ("BarraTempo") and the bonus button ("BtBonus") as direct children of an
// emergency body, `height` above its origin.
void addBarAndBonus(World& w, GameObject* body, float height);

// A name tag on the screen beside `anchor` (in `o`'s own space), `side` world units to the
// screen's right of it: `pt` in Portuguese, `en` otherwise, white on a plate of colour `plate`.
void addRotulo(GameObject* o, const Vec3& anchor, float side, const std::string& pt, const std::string& en,
               Color plate);

// The star image, a child of the score panel object `panel` (or a screen root when null).
GameObject* addStarsBonus(World& w, GameObject* panel);

// A warning cross tagged "CruzEmergencia": its sprite stands at `spritePos`, its trigger volume
// lies across the street at `triggerPos` (size `triggerSize`, turned by `yawDegrees`).
sc_PiscaCruzEmergency* addCruz(World& w, const std::string& name, const Vec3& spritePos, const Vec3& triggerPos,
                               const Vec3& triggerSize, float yawDegrees);

// The switchboard with its crosses, entry k for street k.
GameObject* addCruzOnOff(World& w, const std::vector<sc_PiscaCruzEmergency*>& cruzes);

}  // namespace emergency
