#include "content/CityLoader.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>
#include <sstream>

#include "content/CityGameContent.h"
#include "content/Procedural.h"
#include "content/SignalSymbol.h"
#include "content/Vehicles.h"
#include "platform/ContentDir.h"
#include "devices/sc_Bloqueio.h"
#include "traffic/sc_ChecaTravamento.h"
#include "devices/sc_SemaforosCtrl.h"
#include "traffic/sc_AreaCriacao.h"
#include "traffic/sc_CarCreator.h"
#include "traffic/sc_EmegencyCarCreator.h"

namespace city {

using nlohmann::json;

namespace {

std::map<std::string, Section>& sectionRegistry() {
    static std::map<std::string, Section> r;
    return r;
}
std::map<std::string, std::function<void(SceneContext&)>>& hookRegistry() {
    static std::map<std::string, std::function<void(SceneContext&)>> r;
    return r;
}

const std::set<std::string>& volumeTags() {
    static const std::set<std::string> tags = {"AreaDeColisao", "FinalRua", "StopTimer", "TimerOn",
                                               "Rua01",         "Rua02",    "Rua03"};
    return tags;
}

// Reads one JSON object, field by field, and names the field in every complaint.
class Reader {
public:
    Reader(const json& j, std::string file, std::string where) : j_(j), file_(std::move(file)), where_(std::move(where)) {
        if (!j_.is_object()) fail("expected an object");
    }

    [[noreturn]] void fail(const std::string& what) const { throw CityError(file_ + ": " + where_ + ": " + what); }
    [[noreturn]] void failAt(const std::string& key, const std::string& what) const {
        throw CityError(file_ + ": " + at(key) + ": " + what);
    }
    std::string at(const std::string& key) const { return where_.empty() ? key : where_ + "." + key; }
    const std::string& file() const { return file_; }

    // Every key must be known: a misspelt key would otherwise be ignored without a word.
    void onlyKeys(std::initializer_list<const char*> known, const std::set<std::string>& more = {}) const {
        for (auto it = j_.begin(); it != j_.end(); ++it) {
            const bool ok = std::any_of(known.begin(), known.end(), [&](const char* k) { return it.key() == k; }) ||
                            more.count(it.key());
            if (!ok) failAt(it.key(), "unknown key");
        }
    }
    bool has(const char* key) const { return j_.contains(key); }
    const json& need(const char* key) const {
        if (!j_.contains(key)) failAt(key, "missing");
        return j_.at(key);
    }
    float number(const char* key) const {
        const json& v = need(key);
        if (!v.is_number()) failAt(key, "expected a number");
        return v.get<float>();
    }
    float number(const char* key, float fallback) const { return has(key) ? number(key) : fallback; }
    bool boolean(const char* key, bool fallback) const {
        if (!has(key)) return fallback;
        const json& v = j_.at(key);
        if (!v.is_boolean()) failAt(key, "expected true or false");
        return v.get<bool>();
    }
    std::string text(const char* key) const {
        const json& v = need(key);
        if (!v.is_string() || v.get<std::string>().empty()) failAt(key, "expected a non-empty text");
        return v.get<std::string>();
    }
    Vec3 vec3(const char* key) const { return vec3Of(need(key), at(key)); }
    Vec3 vec3Of(const json& v, const std::string& where) const {
        if (!v.is_array() || v.size() != 3 || !std::all_of(v.begin(), v.end(), [](const json& x) { return x.is_number(); }))
            throw CityError(file_ + ": " + where + ": expected [x, y, z] numbers");
        return Vec3(v[0].get<float>(), v[1].get<float>(), v[2].get<float>());
    }
    Vec3 positiveSize(const char* key) const {
        const Vec3 s = vec3(key);
        if (s.x <= 0 || s.y <= 0 || s.z <= 0) failAt(key, "every size must be above 0");
        return s;
    }
    const json& array(const char* key) const {
        const json& v = need(key);
        if (!v.is_array()) failAt(key, "expected a list");
        return v;
    }
    Reader child(const char* key) const { return Reader(need(key), file_, at(key)); }
    Reader item(const json& v, const char* key, size_t i) const {
        return Reader(v, file_, at(key) + "[" + std::to_string(i) + "]");
    }
    const json& raw() const { return j_; }
    const std::string& where() const { return where_; }

private:
    const json& j_;
    std::string file_;
    std::string where_;
};

Box readBox(const Reader& r) {
    r.onlyKeys({"center", "size", "yaw"});
    Box b;
    b.center = r.vec3("center");
    b.size = r.positiveSize("size");
    b.yaw = r.number("yaw", 0.0f);
    return b;
}

Color readColor(const Reader& r, const char* key) {
    const json& v = r.need(key);
    if (!v.is_array() || (v.size() != 3 && v.size() != 4) ||
        !std::all_of(v.begin(), v.end(), [](const json& x) { return x.is_number() && x.get<float>() >= 0 && x.get<float>() <= 1; }))
        r.failAt(key, "expected [r, g, b] numbers from 0 to 1");
    return Color(v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v.size() == 4 ? v[3].get<float>() : 1.0f);
}

Quat yawRotation(float degrees) { return gwmath::angleAxis(degrees, Vec3(0, 1, 0)); }

}  // namespace

void registerCitySection(const std::string& key, Section section) { sectionRegistry()[key] = std::move(section); }

void registerCitySceneHook(const std::string& name, std::function<void(SceneContext&)> hook) {
    hookRegistry()[name] = std::move(hook);
}

Layout parseLayout(const std::string& text, const std::string& file) {
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::parse_error& e) {
        // The library's message carries the line and column.
        std::string msg = e.what();
        const auto p = msg.find("parse error");
        throw CityError(file + ": not valid JSON: " + (p == std::string::npos ? msg : msg.substr(p)));
    } catch (const json::exception& e) {
        // A number too large for any type ("1e400") is refused while reading, not as a parse error.
        throw CityError(file + ": not valid JSON: " + e.what());
    }
    std::set<std::string> extra;
    for (const auto& [k, s] : sectionRegistry()) extra.insert(k);
    Reader r(doc, file, "");
    if (!doc.is_object()) throw CityError(file + ": expected an object at the top");
    r.onlyKeys({"scene", "groundHeight", "carCreator", "streets", "volumes", "lights", "cameras", "scenery"}, extra);

    Layout L;
    L.file = file;
    L.scene = r.text("scene");
    L.groundHeight = r.number("groundHeight", 0.0f);
    {
        Reader c = r.child("carCreator");
        c.onlyKeys({"position", "yaw"});
        L.carCreatorPosition = c.vec3("position");
        L.carCreatorYaw = c.number("yaw", 0.0f);
    }

    std::set<std::string> names;
    auto uniqueName = [&](const Reader& at, const char* key, const std::string& n) {
        if (!names.insert(n).second) at.failAt(key, "the name '" + n + "' is used twice");
    };

    const json& streets = r.array("streets");
    if (streets.empty()) r.failAt("streets", "a city needs at least one street");
    if (streets.size() > 3) r.failAt("streets", "at most three streets (tags Rua01..Rua03)");
    for (size_t i = 0; i < streets.size(); ++i) {
        Reader s = r.item(streets[i], "streets", i);
        s.onlyKeys({"tag", "spawnArea", "paths"});
        Street st;
        st.tag = s.text("tag");
        const std::string expected = "Rua0" + std::to_string(i + 1);
        if (st.tag != expected) s.failAt("tag", "street " + std::to_string(i) + " must carry the tag '" + expected + "'");
        st.spawnArea = readBox(s.child("spawnArea"));
        const json& paths = s.array("paths");
        if (paths.empty()) s.failAt("paths", "a street needs at least one path");
        for (size_t k = 0; k < paths.size(); ++k) {
            Reader p = s.item(paths[k], "paths", k);
            p.onlyKeys({"name", "points"});
            PathSpec ps;
            ps.name = p.text("name");
            uniqueName(p, "name", ps.name);
            const json& pts = p.array("points");
            if (pts.size() < 2) p.failAt("points", "a path needs at least two points");
            for (size_t q = 0; q < pts.size(); ++q)
                ps.points.push_back(p.vec3Of(pts[q], p.at("points") + "[" + std::to_string(q) + "]"));
            st.paths.push_back(std::move(ps));
        }
        L.streets.push_back(std::move(st));
    }

    if (r.has("volumes")) {
        const json& vols = r.array("volumes");
        for (size_t i = 0; i < vols.size(); ++i) {
            Reader v = r.item(vols[i], "volumes", i);
            v.onlyKeys({"name", "tag", "center", "size", "yaw"});
            Volume vol;
            vol.name = v.text("name");
            uniqueName(v, "name", vol.name);
            vol.tag = v.text("tag");
            if (!volumeTags().count(vol.tag)) {
                std::string list;
                for (const auto& t : volumeTags()) list += (list.empty() ? "" : ", ") + t;
                v.failAt("tag", "'" + vol.tag + "' is not one of " + list);
            }
            vol.box.center = v.vec3("center");
            vol.box.size = v.positiveSize("size");
            vol.box.yaw = v.number("yaw", 0.0f);
            L.volumes.push_back(std::move(vol));
        }
    }

    if (r.has("lights")) {
        const json& lights = r.array("lights");
        for (size_t i = 0; i < lights.size(); ++i) {
            Reader l = r.item(lights[i], "lights", i);
            l.onlyKeys({"model", "button", "modelPosition", "modelYaw", "buttonPosition", "stopZone", "autoClose"});
            TrafficLight t;
            t.model = l.text("model");
            uniqueName(l, "model", t.model);
            t.button = l.text("button");
            uniqueName(l, "button", t.button);
            t.modelPosition = l.vec3("modelPosition");
            t.modelYaw = l.number("modelYaw", 0.0f);
            t.buttonPosition = l.vec3("buttonPosition");
            t.stopZone = readBox(l.child("stopZone"));
            t.autoClose = l.boolean("autoClose", false);
            L.lights.push_back(std::move(t));
        }
    }

    if (r.has("cameras")) {
        const json& cams = r.array("cameras");
        for (size_t i = 0; i < cams.size(); ++i) {
            Reader c = r.item(cams[i], "cameras", i);
            c.onlyKeys({"name", "position", "lookAt", "fieldOfView", "enabled"});
            CameraSpec cs;
            cs.name = c.text("name");
            uniqueName(c, "name", cs.name);
            cs.position = c.vec3("position");
            cs.lookAt = c.vec3("lookAt");
            if (glm::length(cs.lookAt - cs.position) < 1e-3f) c.failAt("lookAt", "the camera looks at its own position");
            cs.fieldOfView = c.number("fieldOfView", 60.0f);
            if (cs.fieldOfView <= 1 || cs.fieldOfView >= 179) c.failAt("fieldOfView", "expected degrees between 1 and 179");
            cs.enabled = c.boolean("enabled", true);
            L.cameras.push_back(std::move(cs));
        }
    }

    if (r.has("scenery")) {
        Reader s = r.child("scenery");
        s.onlyKeys({"ground", "groundColor", "roads", "buildings", "sidewalks", "markings", "trees"});
        if (s.has("ground")) {
            L.scenery.ground = readBox(s.child("ground"));
            L.scenery.hasGround = true;
        }
        if (s.has("groundColor")) L.scenery.groundColor = readColor(s, "groundColor");
        if (s.has("sidewalks")) {
            const json& ws = s.array("sidewalks");
            for (size_t i = 0; i < ws.size(); ++i) L.scenery.sidewalks.push_back(readBox(s.item(ws[i], "sidewalks", i)));
        }
        if (s.has("markings")) {
            const json& ms = s.array("markings");
            for (size_t i = 0; i < ms.size(); ++i) {
                Reader m = s.item(ms[i], "markings", i);
                m.onlyKeys({"center", "size", "yaw", "color"});
                Scenery::Marking mk;
                mk.box.center = m.vec3("center");
                mk.box.size = m.positiveSize("size");
                mk.box.yaw = m.number("yaw", 0.0f);
                mk.color = m.has("color") ? readColor(m, "color") : Color(0.95f, 0.95f, 0.95f);
                L.scenery.markings.push_back(mk);
            }
        }
        if (s.has("trees")) {
            const json& ts = s.array("trees");
            for (size_t i = 0; i < ts.size(); ++i) {
                Reader t = s.item(ts[i], "trees", i);
                t.onlyKeys({"position", "height", "color"});
                Scenery::Tree tr;
                tr.position = t.vec3("position");
                tr.height = t.number("height", 3.0f);
                if (tr.height <= 0.5f) t.failAt("height", "a tree needs a height above 0.5");
                tr.color = t.has("color") ? readColor(t, "color") : Color(0.25f, 0.5f, 0.25f);
                L.scenery.trees.push_back(tr);
            }
        }
        if (s.has("roads")) {
            const json& roads = s.array("roads");
            for (size_t i = 0; i < roads.size(); ++i) L.scenery.roads.push_back(readBox(s.item(roads[i], "roads", i)));
        }
        if (s.has("buildings")) {
            const json& bs = s.array("buildings");
            for (size_t i = 0; i < bs.size(); ++i) {
                Reader b = s.item(bs[i], "buildings", i);
                b.onlyKeys({"center", "size", "yaw", "color"});
                Scenery::Building bd;
                bd.box.center = b.vec3("center");
                bd.box.size = b.positiveSize("size");
                bd.box.yaw = b.number("yaw", 0.0f);
                bd.color = b.has("color") ? readColor(b, "color") : Color(0.7f, 0.7f, 0.7f);
                L.scenery.buildings.push_back(bd);
            }
        }
    }

    for (const auto& [key, section] : sectionRegistry()) {
        if (!doc.contains(key)) continue;
        if (section.check) section.check(doc.at(key), file + ": " + key);
        L.sections[key] = doc.at(key);
    }
    return L;
}

Layout loadLayout(const std::string& path) {
    std::string text, why;
    if (!readContentFile(path, text, why)) throw CityError(path + ": " + why);
    return parseLayout(text, path);
}

std::shared_ptr<const Mesh> trafficLightMesh() {
    static const std::shared_ptr<const Mesh> mesh = [] {
        // Slots: 0 pole, 1 housings, 2 second head red, 3 main red, 4 second head green,
        // 5 main green, 6 main amber. The main head faces +z, the second head -z.
        proc::MeshBuilder m(7);
        m.cylinder(0, Vec3(0, 1.5f, 0), 0.08f, 3.0f, 8);
        m.box(1, Vec3(0, 2.6f, 0.12f), Vec3(0.42f, 1.1f, 0.2f));
        m.box(1, Vec3(0, 2.35f, -0.12f), Vec3(0.42f, 0.75f, 0.2f));
        m.cylinder(3, Vec3(0, 2.95f, 0.23f), 0.13f, 0.04f, 10, gwmath::angleAxis(90, Vec3(1, 0, 0)));
        m.cylinder(6, Vec3(0, 2.6f, 0.23f), 0.13f, 0.04f, 10, gwmath::angleAxis(90, Vec3(1, 0, 0)));
        m.cylinder(5, Vec3(0, 2.25f, 0.23f), 0.13f, 0.04f, 10, gwmath::angleAxis(90, Vec3(1, 0, 0)));
        m.cylinder(2, Vec3(0, 2.55f, -0.23f), 0.13f, 0.04f, 10, gwmath::angleAxis(90, Vec3(1, 0, 0)));
        m.cylinder(4, Vec3(0, 2.15f, -0.23f), 0.13f, 0.04f, 10, gwmath::angleAxis(90, Vec3(1, 0, 0)));
        return m.build();
    }();
    return mesh;
}

namespace {

GameObject* addVolume(World& w, GameObject* parent, const std::string& name, const Box& b) {
    GameObject* o = w.createObject(name, parent);
    o->transform().setPosition(b.center);
    o->transform().setRotation(yawRotation(b.yaw));
    auto* box = o->addComponent<BoxCollider>();
    box->isTrigger = true;
    box->size = b.size;
    box->layer = vehicles::kLayerVolumesDeRua;
    return o;
}

void buildScenery(World& w, const Layout& L) {
    GameObject* root = w.createObject("Cenario");
    GameObject* sun = w.createObject("Sol", root);
    auto* light = sun->addComponent<Light>();
    light->type = Light::Type::Directional;
    light->intensity = 1.0f;
    sun->transform().setRotation(gwmath::fromEuler(Vec3(50, -30, 0)));
    auto slab = [&](const std::string& name, const Box& b, Color c) {
        GameObject* o = w.createObject(name, root);
        o->transform().setPosition(b.center);
        o->transform().setRotation(yawRotation(b.yaw));
        proc::MeshBuilder m(1);
        m.box(0, Vec3(0.0f), b.size);
        proc::addMesh(o, m.build(), {c})->castShadows = false;
    };
    if (L.scenery.hasGround) slab("Chao", L.scenery.ground, L.scenery.groundColor);
    for (size_t i = 0; i < L.scenery.roads.size(); ++i)
        slab("Asfalto" + std::to_string(i + 1), L.scenery.roads[i], Color(0.3f, 0.3f, 0.32f));
    // Sidewalks, paint and trees are many small pieces: one mesh each, so that they cost a
    // handful of objects however many there are.
    if (!L.scenery.sidewalks.empty()) {
        proc::MeshBuilder m(1);
        for (const Box& b : L.scenery.sidewalks) m.box(0, b.center, b.size, yawRotation(b.yaw));
        proc::addMesh(w.createObject("Calcadas", root), m.build(), {Color(0.68f, 0.67f, 0.64f)})->castShadows = false;
    }
    if (!L.scenery.markings.empty()) {
        std::vector<Color> cores;
        for (const auto& mk : L.scenery.markings)
            if (std::find(cores.begin(), cores.end(), mk.color) == cores.end()) cores.push_back(mk.color);
        proc::MeshBuilder m(static_cast<int>(cores.size()));
        for (const auto& mk : L.scenery.markings) {
            const int slot = static_cast<int>(std::find(cores.begin(), cores.end(), mk.color) - cores.begin());
            m.box(slot, mk.box.center, mk.box.size, yawRotation(mk.box.yaw));
        }
        proc::addMesh(w.createObject("Sinalizacao", root), m.build(), cores)->castShadows = false;
    }
    if (!L.scenery.trees.empty()) {
        std::vector<Color> cores{Color(0.4f, 0.28f, 0.18f)};
        for (const auto& t : L.scenery.trees)
            if (std::find(cores.begin(), cores.end(), t.color) == cores.end()) cores.push_back(t.color);
        proc::MeshBuilder m(static_cast<int>(cores.size()));
        for (const auto& t : L.scenery.trees) {
            const int slot = static_cast<int>(std::find(cores.begin(), cores.end(), t.color) - cores.begin());
            const float trunk = t.height * 0.4f;
            m.cylinder(0, t.position + Vec3(0, trunk * 0.5f, 0), 0.15f, trunk, 6);
            const float crown = t.height - trunk;
            m.box(slot, t.position + Vec3(0, trunk + crown * 0.45f, 0), Vec3(crown * 0.8f, crown * 0.9f, crown * 0.8f),
                  gwmath::angleAxis(45, Vec3(0, 1, 0)));
            m.box(slot, t.position + Vec3(0, trunk + crown * 0.55f, 0), Vec3(crown * 0.6f, crown * 0.7f, crown * 0.6f),
                  gwmath::angleAxis(20, Vec3(0, 1, 0)));
        }
        proc::addMesh(w.createObject("Arvores", root), m.build(), cores);
    }
    for (size_t i = 0; i < L.scenery.buildings.size(); ++i) {
        GameObject* o = w.createObject("Predio" + std::to_string(i + 1), root);
        const auto& b = L.scenery.buildings[i];
        o->transform().setPosition(b.box.center);
        o->transform().setRotation(yawRotation(b.box.yaw));
        proc::MeshBuilder m(2);
        m.box(0, Vec3(0.0f), b.box.size);
        m.box(1, Vec3(0, b.box.size.y * 0.5f + 0.05f, 0), Vec3(b.box.size.x * 0.9f, 0.1f, b.box.size.z * 0.9f));
        proc::addMesh(o, m.build(), {b.color, Color(0.35f, 0.35f, 0.38f)});
    }
}

}  // namespace

GameObject* buildTrafficLight(World& w, const TrafficLight& t) {
    GameObject* model = w.createObject(t.model);
    model->transform().setPosition(t.modelPosition);
    model->transform().setRotation(yawRotation(t.modelYaw));
    model->transform().setLocalScale(Vec3(1.6f));  // lamp heads a player can read from the city camera
    MeshRenderer* render = proc::addMesh(model, trafficLightMesh(),
                                         {Color(0.3f, 0.3f, 0.3f), Color(0.12f, 0.12f, 0.12f), Color(0.3f, 0.05f, 0.05f),
                                          Color(0.3f, 0.05f, 0.05f), Color(0.05f, 0.3f, 0.05f), Color(0.05f, 0.3f, 0.05f),
                                          Color(0.35f, 0.3f, 0.05f)});

    GameObject* button = w.createObject(t.button);
    button->transform().setPosition(t.buttonPosition);
    auto* tapBox = button->addComponent<BoxCollider>();
    tapBox->size = Vec3(3.0f, 2.0f, 3.0f);  // generous: a fingertip on a phone
    tapBox->layer = vehicles::kLayerVolumesDeRua;
    proc::MeshBuilder base(1);
    base.cylinder(0, Vec3(0, -0.3f, 0), 1.3f, 0.6f, 24);
    proc::addMesh(button, base.build(), {Color(0.2f, 0.2f, 0.22f)});
    auto* lamp = button->addComponent<Light>();
    lamp->range = 2.5f;
    proc::addSound(button, "pullaway");

    GameObject* farol = w.createObject("Farol", button);
    farol->transform().setLocalPosition(Vec3(0, 0.15f, 0));
    proc::MeshBuilder glass(1);
    glass.cylinder(0, Vec3(0.0f), 1.05f, 0.3f, 24);
    proc::addMesh(farol, glass.build(), {Color(0.8f, 0.8f, 0.8f)});
    addSignalSymbol(w, button, 1.1f);

    GameObject* zone = w.createObject("Bloqueio", button);
    zone->transform().setPosition(t.stopZone.center);
    zone->transform().setRotation(yawRotation(t.stopZone.yaw));
    auto* zbox = zone->addComponent<BoxCollider>();
    zbox->isTrigger = true;
    zbox->size = t.stopZone.size;
    zone->addComponent<sc_Bloqueio>();
    addPatienceMeter(w, button, zone, 2.6f);

    auto* ctrl = button->addComponent<sc_SemaforosCtrl>();
    ctrl->ltButton = lamp;
    ctrl->semaforoRender = render;
    ctrl->autoClose = t.autoClose;
    return button;
}

void buildCity(World& w, const Layout& L) {
    w.physics().groundHeight = L.groundHeight;
    vehicles::configurePhysicsLayers(w.physics());
    buildScenery(w, L);

    SceneContext ctx{w, L, nullptr, nullptr, {}, {}};
    GameObject* caminhos = w.createObject("Caminhos");
    std::vector<Ref<Path>> splines;
    std::vector<int> porRua;
    for (const Street& s : L.streets) {
        porRua.push_back(static_cast<int>(s.paths.size()));
        for (const PathSpec& ps : s.paths) {
            GameObject* o = w.createObject(ps.name, caminhos);
            auto* path = o->addComponent<Path>();
            path->setPoints(ps.points);
            splines.emplace_back(path);
            ctx.paths[ps.name] = path;
        }
    }

    GameObject* cc = w.createObject("CarCreator");
    cc->transform().setPosition(L.carCreatorPosition);
    cc->transform().setRotation(yawRotation(L.carCreatorYaw));
    auto* spawner = cc->addComponent<sc_CarCreator>();
    cc->addComponent<sc_ChecaTravamento>();
    spawner->carrosParent = Template{vehicles::kHolderTemplate};
    spawner->splines = splines;
    spawner->numRuas = static_cast<int>(L.streets.size());
    spawner->numSplinesPorRua = porRua;
    ctx.carCreatorObject = cc;
    ctx.carCreator = spawner;

    GameObject* areas = w.createObject("AreasDeCriacao");
    for (size_t i = 0; i < L.streets.size(); ++i) {
        GameObject* o = addVolume(w, areas, "AreaCriacao" + L.streets[i].tag.substr(3), L.streets[i].spawnArea);
        auto* area = o->addComponent<sc_AreaCriacao>();
        area->carCreator = spawner;
        area->numRuaArea = static_cast<int>(i);
        ctx.spawnAreas.push_back(area);
    }

    GameObject* gatilhos = w.createObject("Gatilhos");
    for (const Volume& v : L.volumes) addVolume(w, gatilhos, v.name, v.box)->setTag(v.tag);

    for (const TrafficLight& t : L.lights) buildTrafficLight(w, t);

    for (const CameraSpec& c : L.cameras) {
        GameObject* o = w.createObject(c.name);
        o->setTag("MainCamera");
        o->transform().setPosition(c.position);
        o->transform().lookAt(c.lookAt);
        auto* cam = o->addComponent<Camera>();
        cam->fieldOfView = c.fieldOfView;
        cam->setEnabled(c.enabled);
    }

    // Sections other content reads from the file (level crossing, emergency traffic, ...).
    for (const auto& [key, section] : sectionRegistry())
        if (auto it = L.sections.find(key); it != L.sections.end() && section.build) section.build(ctx, it->second);

    // The city game controller with its score panel, then what other content adds to every
    // city scene.
    buildCityGame(w);
    for (const auto& [name, hook] : hookRegistry()) hook(ctx);

    // The emergency spawner, when a section or hook has put one on "CarCreator", is told to
    // every spawn area.
    if (auto* e = cc->getComponent<sc_EmegencyCarCreator>())
        for (sc_AreaCriacao* a : ctx.spawnAreas) a->eCarCreator = e;
}

std::string cityFolder() { return contentDir() + "/cities"; }

std::vector<std::string> registerCityScenes(World& w, const std::string& folder, std::ostream& err) {
    std::vector<std::string> out;
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
        if (e.path().extension() == ".json") files.push_back(e.path());
    if (ec) {
        err << "greenwave: " << folder << ": cannot list the city files: " << ec.message() << "\n";
        return out;
    }
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
        try {
            auto layout = std::make_shared<const Layout>(loadLayout(f.string()));
            if (w.hasScene(layout->scene)) {
                err << "greenwave: " << f.string() << ": scene '" << layout->scene << "' is already registered\n";
                continue;
            }
            w.registerScene(layout->scene, [layout](World& world) { buildCity(world, *layout); });
            out.push_back(layout->scene);
        } catch (const CityError& e) {
            err << "greenwave: " << e.what() << "\n";
        }
    }
    return out;
}

}  // namespace city
