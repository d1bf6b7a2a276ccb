/*
 * Adds emergency traffic to a city through two callbacks handed to the city loader: one checks the
 * section's JSON when the file is read, the other turns it into a spawner, warning crosses and
 * their switchboard when the scene is built. The builder leans on the checker for the section's
 * shape, so a new field needs handling in both.
 */
#include "content/EmergencyCity.h"

#include <iostream>

#include <nlohmann/json.hpp>

#include "content/CityLoader.h"
#include "content/EmergencyContent.h"
#include "content/Vehicles.h"
#include "devices/sc_PiscaCruzEmergency.h"
#include "platform/Path.h"
#include "platform/World.h"
#include "traffic/sc_EmegencyCarCreator.h"

namespace emergency {

namespace {

using nlohmann::json;

using city::JsonReader;

// Needs the car creator object and the street paths already in `ctx`, because it attaches the
// spawner to the one and looks names up in the other.
void build(city::SceneContext& ctx, const json& section) {
    World& w = ctx.world;
    const json& ruas = section.at("ruas");
    auto* spawner = ctx.carCreatorObject->addComponent<sc_EmegencyCarCreator>();
    spawner->carrosParent = Template{vehicles::kHolderTemplate};
    spawner->numRuas = static_cast<int>(ruas.size());
    std::vector<sc_PiscaCruzEmergency*> cruzes;
    for (size_t r = 0; r < ruas.size(); ++r) {
        const json& rua = ruas[r];
        int count = 0;
        for (const json& nome : rua.at("caminhos")) {
            auto it = ctx.paths.find(nome.get<std::string>());
            // The shipped files are checked against their streets by the content test; a path
            // missing here is reported and leaves the street one path short.
            if (it == ctx.paths.end()) {
                std::cerr << "greenwave: " << ctx.layout.file << ": emergencia.ruas[" << r
                          << "]: no street path named '" << nome.get<std::string>() << "'\n";
                continue;
            }
            // The paths of all streets go into one flat list, divided by the counts in
            // numSplinesPorRua: with counts 3 and 2, the second street owns entries 3 and 4. Only
            // paths actually found are counted, or every later street would be shifted.
            spawner->splines.emplace_back(it->second);
            ++count;
        }
        spawner->numSplinesPorRua.push_back(count);
        const JsonReader c(rua.at("cruz"), ctx.layout.file + ": emergencia.ruas[" + std::to_string(r) + "].cruz");
        // Without a name, the first street's cross becomes "CruzEmergencia01".
        const std::string nome = c.text("name", "CruzEmergencia0" + std::to_string(r + 1));
        cruzes.push_back(
            addCruz(w, nome, c.vec3("sprite"), c.vec3("center"), c.positiveSize("size"), c.number("yaw", 0)));
    }
    // Comes after the loop because the switchboard takes the finished list, in street order.
    addCruzOnOff(w, cruzes);
}

}  // namespace

// The values read here are dropped; the calls are made for the errors they throw, before any scene
// object exists.
void checkCitySection(const json& s, const std::string& where) {
    const JsonReader r(s, where);
    r.onlyKeys({"ruas"});
    const json& ruas = r.nonEmptyList("ruas");
    for (size_t i = 0; i < ruas.size(); ++i) {
        const JsonReader rua = r.item(ruas[i], "ruas", i);
        rua.onlyKeys({"caminhos", "cruz"});
        for (const json& n : rua.nonEmptyList("caminhos"))
            if (!n.is_string() || n.get<std::string>().empty()) rua.failAt("caminhos", "expected path names");
        const JsonReader c = rua.child("cruz");
        c.onlyKeys({"name", "sprite", "center", "size", "yaw"});
        c.text("name", "");
        c.vec3("sprite");
        c.vec3("center");
        c.positiveSize("size");
        c.number("yaw", 0);
    }
}

void registerCitySection() { city::registerCitySection(kCitySection, city::Section{checkCitySection, build}); }

}  // namespace emergency
