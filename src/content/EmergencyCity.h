// The emergency traffic of a city file: the section "emergencia" gives, per street, the paths the
// emergency spawner may use and the warning cross with its trigger; the scene gets the spawner on
// "CarCreator", the crosses and their switchboard.
//
//   "emergencia": {"ruas": [
//     {"caminhos": ["Rua01_Reta", ...],
//      "cruz": {"sprite": [x, y, z], "center": [x, y, z], "size": [w, h, d], "yaw": 0}}, ...]}
//
// Entry k of "ruas" is street k of the file's "streets".
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

namespace emergency {

inline const char* const kCitySection = "emergencia";

// Registers the section with the city loader (before the city files are read).
void registerCitySection();

// Throws city::CityError naming `where` and the field when the section is malformed.
void checkCitySection(const nlohmann::json& section, const std::string& where);

}  // namespace emergency
