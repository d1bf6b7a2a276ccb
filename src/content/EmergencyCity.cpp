#include "content/EmergencyCity.h"

#include <iostream>

#include <nlohmann/json.hpp>

#include "content/CityLoader.h"
#include "content/EmergencyContent.h"
#include "content/Vehicles.h"
#include "devices/sc_PiscaCruzEmergency.h"
#include "traffic/sc_EmegencyCarCreator.h"

namespace emergency {

namespace {

using nlohmann::json;

[[noreturn]] void fail(const std::string& where, const std::string& what) { throw city::CityError(where + ": " + what); }

void onlyKeys(const json& o, const std::string& where, std::initializer_list<const char*> keys) {
    for (auto it = o.begin(); it != o.end(); ++it) {
        bool known = false;
        for (const char* k : keys) known = known || it.key() == k;
        if (!known) fail(where, "unknown key '" + it.key() + "'");
    }
}

Vec3 vec3(const json& o, const std::string& where, const char* key, bool positive = false) {
    const std::string at = where + "." + key;
    if (!o.contains(key)) fail(at, "missing");
    const json& v = o.at(key);
    if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
        fail(at, "expected [x, y, z] numbers");
    const Vec3 r(v[0].get<float>(), v[1].get<float>(), v[2].get<float>());
    if (positive && (r.x <= 0 || r.y <= 0 || r.z <= 0)) fail(at, "every size must be above 0");
    return r;
}

float yaw(const json& o, const std::string& where) {
    if (!o.contains("yaw")) return 0;
    if (!o.at("yaw").is_number()) fail(where + ".yaw", "expected a number of degrees");
    return o.at("yaw").get<float>();
}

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
                std::cerr << "greenwave: " << ctx.layout.file << ": emergencia.ruas[" << r << "]: no street path named '"
                          << nome.get<std::string>() << "'\n";
                continue;
            }
            spawner->splines.emplace_back(it->second);
            ++count;
        }
        spawner->numSplinesPorRua.push_back(count);
        const json& c = rua.at("cruz");
        const std::string where = "emergencia.ruas[" + std::to_string(r) + "].cruz";
        const std::string nome = c.contains("name") ? c.at("name").get<std::string>()
                                                    : "CruzEmergencia0" + std::to_string(r + 1);
        cruzes.push_back(addCruz(w, nome, vec3(c, where, "sprite"), vec3(c, where, "center"),
                                 vec3(c, where, "size", true), yaw(c, where)));
    }
    addCruzOnOff(w, cruzes);
}

}  // namespace

void checkCitySection(const json& s, const std::string& where) {
    if (!s.is_object()) fail(where, "expected an object");
    onlyKeys(s, where, {"ruas"});
    if (!s.contains("ruas") || !s.at("ruas").is_array() || s.at("ruas").empty())
        fail(where + ".ruas", "expected a list with an entry per street");
    const json& ruas = s.at("ruas");
    for (size_t r = 0; r < ruas.size(); ++r) {
        const std::string at = where + ".ruas[" + std::to_string(r) + "]";
        const json& rua = ruas[r];
        if (!rua.is_object()) fail(at, "expected an object");
        onlyKeys(rua, at, {"caminhos", "cruz"});
        if (!rua.contains("caminhos") || !rua.at("caminhos").is_array() || rua.at("caminhos").empty())
            fail(at + ".caminhos", "expected a list of path names");
        for (const json& n : rua.at("caminhos"))
            if (!n.is_string() || n.get<std::string>().empty()) fail(at + ".caminhos", "expected path names");
        if (!rua.contains("cruz") || !rua.at("cruz").is_object()) fail(at + ".cruz", "expected an object");
        const json& c = rua.at("cruz");
        onlyKeys(c, at + ".cruz", {"name", "sprite", "center", "size", "yaw"});
        if (c.contains("name") && (!c.at("name").is_string() || c.at("name").get<std::string>().empty()))
            fail(at + ".cruz.name", "expected a name");
        vec3(c, at + ".cruz", "sprite");
        vec3(c, at + ".cruz", "center");
        vec3(c, at + ".cruz", "size", true);
        yaw(c, at + ".cruz");
    }
}

void registerCitySection() { city::registerCitySection(kCitySection, city::Section{checkCitySection, build}); }

}  // namespace emergency
