// The level crossing as a piece of scene content: the railway (track and train) once per scene,
// and one barrier (button with its lamp and stop zone, arm on its post with two warning lamps,
// bell) for every road that crosses the track. Scene builders and the city loader place them.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "content/JsonReader.h"

#include "platform/Behaviour.h"

class sc_CancelaCtrl;
class sc_Cancela;
class sc_TremCtrl;

namespace crossing {

// The track: the train runs along world x = kTrilhoX from z = 55 down to z = -36. The train is
// kTremComprimento long, so a road crossing the track lies between z = -25 and z = 44 to be
// clear of the train while it waits at either end of its run.
inline constexpr float kTrilhoX = 17.53f;
inline constexpr float kTremAltura = 1.89f;
inline constexpr float kTrilhoInicioZ = 55.0f;
inline constexpr float kTrilhoFimZ = -36.0f;
inline constexpr float kTremLargura = 2.6f;       // across the track (world x)
inline constexpr float kTremComprimento = 22.0f;  // along the track (world z)

// Where one barrier's pieces stand, in world coordinates.
struct BarrierLayout {
    std::string name = "BotaoCancela";  // the button's object name
    Vec3 botao{0.0f};                   // the button, beside the road
    Vec3 poste{0.0f};                   // the arm's post, at the road's edge before the track
    // Heading of the lowered arm, degrees about world y (0: the arm points along world +x,
    // 90: along world -z). The raised arm stands upright.
    float bracoYaw = 0;
    float bracoComprimento = 6;
    Vec3 bloqueioCentro{0.0f};      // the stop zone, in the lane before the track
    Vec3 bloqueioTamanho{4, 2, 2};  // its full size along world x, y, z before bloqueioYaw
    float bloqueioYaw = 0;          // degrees about world y
    Vec3 sino{0.0f};                // the bell
};

struct Barrier {
    GameObject* botao = nullptr;    // carries sc_CancelaCtrl, children "Farol" and "Bloqueio"
    GameObject* cancela = nullptr;  // the post with sc_Cancela; its child "Braco" is the pivot
    sc_CancelaCtrl* ctrl = nullptr;
    sc_Cancela* braco = nullptr;
};

// A whole crossing: the railway and every barrier of one scene.
struct LevelCrossingLayout {
    std::vector<BarrierLayout> barriers;
};

// A malformed level-crossing section of a content file; the message names the bad entry.
using LayoutError = city::CityError;

// Reads the "levelCrossing" section of a city file:
//   {"barriers": [{"name": "BotaoCancela", "button": [x, y, z], "post": [x, y, z],
//                  "armHeading": 0, "armLength": 6, "bell": [x, y, z],
//                  "stopZone": {"center": [x, y, z], "size": [x, y, z], "heading": 0}}]}
// "name", "armHeading", "armLength" and "stopZone.heading" may be left out. `where` names the
// section in every error message ("Cidade03.json: levelCrossing"). Throws LayoutError.
LevelCrossingLayout parseLevelCrossing(const nlohmann::json& section, const std::string& where);

// The railway and all barriers of `layout`; answers the train.
sc_TremCtrl* buildLevelCrossing(World& w, const LevelCrossingLayout& layout, std::vector<Barrier>* barriers = nullptr);

// Lets city files carry a "levelCrossing" section (before the city scenes are registered).
void registerLevelCrossingSection();

// The rails and sleepers, and the train tagged "Trem" (solid collider, kinematic body,
// rolling sound and horn) with its controller. One per scene.
sc_TremCtrl* buildRailway(World& w);
// One barrier with its button, arm, lamps, bell and stop zone.
Barrier buildBarrier(World& w, const BarrierLayout& layout);

}  // namespace crossing
