/*
 * Turns the JSON text of a city into a Layout, and a Layout into world objects, as two separate
 * stages. parseLayout does the checking and throws CityError at the first fault it finds, so
 * buildCity works from the Layout without checking it again. registerCityScenes joins the two: it
 * parses a file straight away, but stores only a closure that builds the city later. Two
 * registries let other content take part. A section has to be registered before the files are
 * parsed, or its key is refused as unknown, while hooks are looked up only when a city is built.
 */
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
#include "devices/sc_Bloqueio.h"
#include "devices/sc_SemaforosCtrl.h"
#include "platform/ContentDir.h"
#include "platform/Path.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "platform/World.h"
#include "traffic/sc_AreaCriacao.h"
#include "traffic/sc_CarCreator.h"
#include "traffic/sc_ChecaTravamento.h"
#include "traffic/sc_EmegencyCarCreator.h"

namespace city {

using nlohmann::json;

namespace {

// A function-local static is made on first use, so registering from another file's static
// initialiser works whatever the order of initialisation. The map is sorted, so sections are
// checked and built in key order, not in the order they were registered.
std::map<std::string, Section>& sectionRegistry() {
    static std::map<std::string, Section> r;
    return r;
}
// Hooks run in the order of their names. A hook that relies on what another one built needs a name
// that sorts after it.
std::map<std::string, std::function<void(SceneContext&)>>& hookRegistry() {
    static std::map<std::string, std::function<void(SceneContext&)>> r;
    return r;
}

// The tags a volume in the file may carry. Being a set, it also gives the error message for a
// wrong tag its alphabetical list.
const std::set<std::string>& volumeTags() {
    static const std::set<std::string> tags = {"AreaDeColisao", "FinalRua", "StopTimer", "TimerOn",
                                               "Rua01",         "Rua02",    "Rua03"};
    return tags;
}

// The stricter reader behind spawn areas, stop zones, ground, roads and sidewalks: a key other
// than these three is refused, and a missing yaw means no rotation. Volumes carry extra keys next
// to their box, so parseLayout reads those field by field instead.
Box readBox(const JsonReader& r) {
    r.onlyKeys({"center", "size", "yaw"});
    Box b;
    b.center = r.vec3("center");
    b.size = r.positiveSize("size");
    b.yaw = r.number("yaw", 0.0f);
    return b;
}

// A box with a paint colour (a marking, a building); `fallback` when the file names none.
Scenery::Painted readPainted(const JsonReader& r, const Color& fallback) {
    r.onlyKeys({"center", "size", "yaw", "color"});
    Scenery::Painted p;
    p.box.center = r.vec3("center");
    p.box.size = r.positiveSize("size");
    p.box.yaw = r.number("yaw", 0.0f);
    p.color = r.color("color", fallback);
    return p;
}

// The scenery's lists: plain boxes, and boxes with a paint colour.
struct BoxList {
    const char* key;
    // A pointer to member, so that one loop in parseLayout can fill whichever Scenery list the row
    // names.
    std::vector<Box> Scenery::*list;
};
// A new row here makes parseLayout read the list, but its key must also join the allowed keys of
// "scenery", and buildScenery must draw it.
const BoxList kBoxLists[] = {
    {"sidewalks", &Scenery::sidewalks},
    {"roads", &Scenery::roads},
};
struct PaintedList {
    const char* key;
    std::vector<Scenery::Painted> Scenery::*list;
    // The colour a box of this list gets when the file names none.
    Color fallback;
};
const PaintedList kPaintedLists[] = {
    {"markings", &Scenery::markings, Color(0.95f, 0.95f, 0.95f)},
    {"buildings", &Scenery::buildings, Color(0.7f, 0.7f, 0.7f)},
};

}  // namespace

// Registering a key a second time replaces the earlier section.
void registerCitySection(const std::string& key, Section section) { sectionRegistry()[key] = std::move(section); }

// Hooks are keyed by name, so registering the same name again replaces the hook instead of running
// both.
void registerCitySceneHook(const std::string& name, std::function<void(SceneContext&)> hook) {
    hookRegistry()[name] = std::move(hook);
}

// Reads the blocks in a fixed order and stops at the first fault, so a caller gets either a
// complete Layout or a CityError. `file` is used for messages and kept in the Layout; nothing is
// opened here.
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
    // Keys of registered sections are allowed at the top level beside the built-in ones. A key
    // that is in neither group is an error, so a misspelt block is reported rather than ignored.
    std::set<std::string> extra;
    for (const auto& [k, s] : sectionRegistry()) extra.insert(k);
    const JsonReader r = JsonReader::ficheiro(doc, file);
    r.onlyKeys({"scene", "groundHeight", "carCreator", "streets", "volumes", "lights", "cameras", "scenery"}, extra);

    Layout L;
    L.file = file;
    L.scene = r.text("scene");
    L.groundHeight = r.number("groundHeight", 0.0f);
    {
        const JsonReader c = r.child("carCreator");
        c.onlyKeys({"position", "yaw"});
        L.carCreatorPosition = c.vec3("position");
        L.carCreatorYaw = c.number("yaw", 0.0f);
    }

    // One set for the whole file: paths, volumes, light models, light buttons and cameras share
    // it, so a camera may not reuse the name of a path. These names become object names in the
    // scene.
    std::set<std::string> names;
    auto uniqueName = [&](const JsonReader& at, const char* key, const std::string& n) {
        // insert() reports false in `second` when the name was there already.
        if (!names.insert(n).second) at.failAt(key, "the name '" + n + "' is used twice");
    };

    const json& streets = r.list("streets");
    if (streets.empty()) r.failAt("streets", "a city needs at least one street");
    if (streets.size() > 3) r.failAt("streets", "at most three streets (tags Rua01..Rua03)");
    for (size_t i = 0; i < streets.size(); ++i) {
        const JsonReader s = r.item(streets[i], "streets", i);
        s.onlyKeys({"tag", "spawnArea", "paths"});
        Street st;
        st.tag = s.text("tag");
        // The tag is fixed by the position in the list: index 0 must be "Rua01", index 1 "Rua02".
        // buildCity relies on this when it uses the index as the street number and cuts the digits
        // out of the tag.
        const std::string expected = "Rua0" + std::to_string(i + 1);
        if (st.tag != expected)
            s.failAt("tag", "street " + std::to_string(i) + " must carry the tag '" + expected + "'");
        st.spawnArea = readBox(s.child("spawnArea"));
        const json& paths = s.list("paths");
        if (paths.empty()) s.failAt("paths", "a street needs at least one path");
        for (size_t k = 0; k < paths.size(); ++k) {
            const JsonReader p = s.item(paths[k], "paths", k);
            p.onlyKeys({"name", "points"});
            PathSpec ps;
            ps.name = p.text("name");
            uniqueName(p, "name", ps.name);
            const json& pts = p.list("points");
            // A single point gives no direction to drive in.
            if (pts.size() < 2) p.failAt("points", "a path needs at least two points");
            for (size_t q = 0; q < pts.size(); ++q)
                ps.points.push_back(JsonReader::vec3Of(pts[q], p.at("points") + "[" + std::to_string(q) + "]"));
            st.paths.push_back(std::move(ps));
        }
        L.streets.push_back(std::move(st));
    }

    // Volumes, lights, cameras and scenery are optional blocks; when one is absent its part of the
    // Layout keeps its initial value.
    if (r.has("volumes")) {
        const json& vols = r.list("volumes");
        for (size_t i = 0; i < vols.size(); ++i) {
            const JsonReader v = r.item(vols[i], "volumes", i);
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
        const json& lights = r.list("lights");
        for (size_t i = 0; i < lights.size(); ++i) {
            const JsonReader l = r.item(lights[i], "lights", i);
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
        const json& cams = r.list("cameras");
        for (size_t i = 0; i < cams.size(); ++i) {
            const JsonReader c = r.item(cams[i], "cameras", i);
            c.onlyKeys({"name", "position", "lookAt", "fieldOfView", "enabled"});
            CameraSpec cs;
            cs.name = c.text("name");
            uniqueName(c, "name", cs.name);
            cs.position = c.vec3("position");
            cs.lookAt = c.vec3("lookAt");
            // Two points this close give no usable viewing direction for the lookAt call in
            // buildCity.
            if (glm::length(cs.lookAt - cs.position) < 1e-3f)
                c.failAt("lookAt", "the camera looks at its own position");
            cs.fieldOfView = c.number("fieldOfView", 60.0f);
            // Both limits are themselves refused: 1 and 179 fail, 1.5 and 178 pass.
            if (cs.fieldOfView <= 1 || cs.fieldOfView >= 179)
                c.failAt("fieldOfView", "expected degrees between 1 and 179");
            cs.enabled = c.boolean("enabled", true);
            L.cameras.push_back(std::move(cs));
        }
    }

    if (r.has("scenery")) {
        const JsonReader s = r.child("scenery");
        s.onlyKeys({"ground", "groundColor", "roads", "buildings", "sidewalks", "markings", "trees"});
        if (s.has("ground")) {
            // Without a "ground" box no ground slab is drawn. The physics ground is separate and
            // comes from groundHeight.
            L.scenery.ground = readBox(s.child("ground"));
            L.scenery.hasGround = true;
        }
        // The Layout's own initial colour serves as the fallback, so the default is kept in one
        // place, the Scenery type.
        L.scenery.groundColor = s.color("groundColor", L.scenery.groundColor);
        for (const BoxList& b : kBoxLists) {
            if (!s.has(b.key)) continue;
            const json& items = s.list(b.key);
            for (size_t i = 0; i < items.size(); ++i)
                (L.scenery.*b.list).push_back(readBox(s.item(items[i], b.key, i)));
        }
        for (const PaintedList& p : kPaintedLists) {
            if (!s.has(p.key)) continue;
            const json& items = s.list(p.key);
            for (size_t i = 0; i < items.size(); ++i)
                (L.scenery.*p.list).push_back(readPainted(s.item(items[i], p.key, i), p.fallback));
        }
        if (s.has("trees")) {
            const json& ts = s.list("trees");
            for (size_t i = 0; i < ts.size(); ++i) {
                const JsonReader t = s.item(ts[i], "trees", i);
                t.onlyKeys({"position", "height", "color"});
                Scenery::Tree tr;
                tr.position = t.vec3("position");
                tr.height = t.number("height", 3.0f);
                // The trunk and crown sizes in buildScenery are fractions of this height, so zero
                // or a negative value would give flat or inverted shapes.
                if (tr.height <= 0.5f) t.failAt("height", "a tree needs a height above 0.5");
                tr.color = t.color("color", Color(0.25f, 0.5f, 0.25f));
                L.scenery.trees.push_back(tr);
            }
        }
    }

    // A section's check runs now, so a mistake in it stops the file from being registered instead
    // of surfacing when the scene is built. The JSON is copied into the Layout because `doc` ends
    // with this function and the build step comes later.
    for (const auto& [key, section] : sectionRegistry()) {
        if (!doc.contains(key)) continue;
        if (section.check) section.check(doc.at(key), file + ": " + key);
        L.sections[key] = doc.at(key);
    }
    return L;
}

// An unreadable file ends in the same CityError as a malformed one, so registerCityScenes needs a
// single catch for both.
Layout loadLayout(const std::string& path) {
    std::string text, why;
    if (!readContentFile(path, text, why)) throw CityError(path + ": " + why);
    return parseLayout(text, path);
}

// Built on the first call and then shared by all the lights. What differs between lights belongs
// in their renderers' colours, not in this mesh. The slot numbers are a contract with the colour
// list in buildTrafficLight: reordering one without the other paints the wrong part.
std::shared_ptr<const Mesh> trafficLightMesh() {
    static const std::shared_ptr<const Mesh> mesh = [] {
        // Slots: 0 pole, 1 housings, 2 second head red, 3 main red, 4 second head green,
        // 5 main green, 6 main amber. The main head faces +z, the second head -z.
        proc::MeshBuilder m(7);
        m.cylinder(0, Vec3(0, 1.5f, 0), 0.08f, 3.0f, 8);
        m.box(1, Vec3(0, 2.6f, 0.12f), Vec3(0.42f, 1.1f, 0.2f));
        m.box(1, Vec3(0, 2.35f, -0.12f), Vec3(0.42f, 0.75f, 0.2f));
        // The quarter turn about x makes the flat end of the cylinder face along z. The housing's
        // front is at 0.12 + 0.1 = 0.22 and the lamp reaches from 0.21 to 0.25, so it stands
        // slightly proud of the housing and is not hidden inside it.
        m.cylinder(3, Vec3(0, 2.95f, 0.23f), 0.13f, 0.04f, 10, gwmath::angleAxis(90, Vec3(1, 0, 0)));
        m.cylinder(6, Vec3(0, 2.6f, 0.23f), 0.13f, 0.04f, 10, gwmath::angleAxis(90, Vec3(1, 0, 0)));
        m.cylinder(5, Vec3(0, 2.25f, 0.23f), 0.13f, 0.04f, 10, gwmath::angleAxis(90, Vec3(1, 0, 0)));
        // The second head has two lamps and no amber, which is why its housing is shorter.
        m.cylinder(2, Vec3(0, 2.55f, -0.23f), 0.13f, 0.04f, 10, gwmath::angleAxis(90, Vec3(1, 0, 0)));
        m.cylinder(4, Vec3(0, 2.15f, -0.23f), 0.13f, 0.04f, 10, gwmath::angleAxis(90, Vec3(1, 0, 0)));
        return m.build();
    }();
    return mesh;
}

namespace {

// Makes an invisible trigger box for spawn areas and street volumes. The size goes to the collider
// and not to the object's scale. A tag, where one is needed, is left to the caller.
GameObject* addVolume(World& w, GameObject* parent, const std::string& name, const Box& b) {
    GameObject* o = w.createObject(name, parent);
    o->transform().setPosition(b.center);
    o->transform().setRotation(gwmath::yaw(b.yaw));
    auto* box = o->addComponent<BoxCollider>();
    box->setTrigger(true);
    box->setSize(b.size);
    box->setLayer(vehicles::kLayerVolumesDeRua);
    return o;
}

void buildScenery(World& w, const Layout& L) {
    GameObject* root = w.createObject("Cenario");
    GameObject* sun = w.createObject("Sol", root);
    auto* light = sun->addComponent<Light>();
    light->type = Light::Type::Directional;
    light->intensity = 1.0f;
    sun->transform().setRotation(gwmath::fromEuler(Vec3(50, -30, 0)));
    // The mesh is centred on its own origin and the object carries position and yaw. Slabs lie
    // flat on or near the ground, so they cast no shadow.
    auto slab = [&](const std::string& name, const Box& b, Color c) {
        GameObject* o = w.createObject(name, root);
        o->transform().setPosition(b.center);
        o->transform().setRotation(gwmath::yaw(b.yaw));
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
        // The merged boxes are placed by their own centre and yaw inside the mesh. The object
        // itself must therefore stay at the origin, or the whole layer would shift.
        proc::MeshBuilder m(1);
        for (const Box& b : L.scenery.sidewalks) m.box(0, b.center, b.size, gwmath::yaw(b.yaw));
        proc::addMesh(w.createObject("Calcadas", root), m.build(), {Color(0.68f, 0.67f, 0.64f)})->castShadows = false;
    }
    if (!L.scenery.markings.empty()) {
        // Collects the distinct colours, since each becomes one material slot. Markings in white,
        // white and yellow give two colours and the slots 0, 0 and 1. Colours are compared
        // exactly, so two nearly equal shades take two slots.
        std::vector<Color> cores;
        for (const auto& mk : L.scenery.markings)
            if (std::find(cores.begin(), cores.end(), mk.color) == cores.end()) cores.push_back(mk.color);
        proc::MeshBuilder m(static_cast<int>(cores.size()));
        for (const auto& mk : L.scenery.markings) {
            // The search always finds its colour, because the loop above has gone through the same
            // markings.
            const int slot = static_cast<int>(std::find(cores.begin(), cores.end(), mk.color) - cores.begin());
            m.box(slot, mk.box.center, mk.box.size, gwmath::yaw(mk.box.yaw));
        }
        proc::addMesh(w.createObject("Sinalizacao", root), m.build(), cores)->castShadows = false;
    }
    if (!L.scenery.trees.empty()) {
        // Slot 0 is set aside for the trunks. A crown of exactly that colour shares the slot.
        std::vector<Color> cores{Color(0.4f, 0.28f, 0.18f)};
        for (const auto& t : L.scenery.trees)
            if (std::find(cores.begin(), cores.end(), t.color) == cores.end()) cores.push_back(t.color);
        proc::MeshBuilder m(static_cast<int>(cores.size()));
        for (const auto& t : L.scenery.trees) {
            const int slot = static_cast<int>(std::find(cores.begin(), cores.end(), t.color) - cores.begin());
            // A tree of height 3 has a trunk of 1.2 and leaves 1.8 for the crown. The first crown
            // box then reaches from 1.2 to 2.82 and the narrower second one from 1.56 to 2.82.
            // Their different yaws keep the crown from looking like a plain cube.
            const float trunk = t.height * 0.4f;
            m.cylinder(0, t.position + Vec3(0, trunk * 0.5f, 0), 0.15f, trunk, 6);
            const float crown = t.height - trunk;
            m.box(slot, t.position + Vec3(0, trunk + crown * 0.45f, 0), Vec3(crown * 0.8f, crown * 0.9f, crown * 0.8f),
                  gwmath::yaw(45));
            m.box(slot, t.position + Vec3(0, trunk + crown * 0.55f, 0), Vec3(crown * 0.6f, crown * 0.7f, crown * 0.6f),
                  gwmath::yaw(20));
        }
        proc::addMesh(w.createObject("Arvores", root), m.build(), cores);
    }
    // Buildings are separate objects and, unlike the slabs, keep their shadows. The box centre is
    // the middle of the building, so one of height 10 standing on ground 0 needs its centre at y =
    // 5.
    for (size_t i = 0; i < L.scenery.buildings.size(); ++i) {
        GameObject* o = w.createObject("Predio" + std::to_string(i + 1), root);
        const auto& b = L.scenery.buildings[i];
        o->transform().setPosition(b.box.center);
        o->transform().setRotation(gwmath::yaw(b.box.yaw));
        proc::MeshBuilder m(2);
        m.box(0, Vec3(0.0f), b.box.size);
        // A thin roof plate, a little smaller than the walls. Its centre is half its thickness of
        // 0.1 above the top face, so it rests on the box and does not overlap it.
        m.box(1, Vec3(0, b.box.size.y * 0.5f + 0.05f, 0), Vec3(b.box.size.x * 0.9f, 0.1f, b.box.size.z * 0.9f));
        proc::addMesh(o, m.build(), {b.color, Color(0.35f, 0.35f, 0.38f)});
    }
}

}  // namespace

// Makes two top-level objects: the model by the road and the button the player taps. The button
// owns the lens, symbol, stop zone and controller, and is what is returned. The model is tied to
// it only through semaforoRender.
GameObject* buildTrafficLight(World& w, const TrafficLight& t) {
    GameObject* model = w.createObject(t.model);
    model->transform().setPosition(t.modelPosition);
    model->transform().setRotation(gwmath::yaw(t.modelYaw));
    // The scale applies to the shared mesh's dimensions, so the pole of 3 stands 4.8 high.
    model->transform().setLocalScale(Vec3(1.6f));  // lamp heads a player can read from the city camera
    MeshRenderer* render = proc::addMesh(
        model, trafficLightMesh(),
        {Color(0.3f, 0.3f, 0.3f), Color(0.12f, 0.12f, 0.12f), Color(0.3f, 0.05f, 0.05f), Color(0.3f, 0.05f, 0.05f),
         Color(0.05f, 0.3f, 0.05f), Color(0.05f, 0.3f, 0.05f), Color(0.35f, 0.3f, 0.05f)});

    GameObject* button = w.createObject(t.button);
    button->transform().setPosition(t.buttonPosition);
    auto* tapBox = button->addComponent<BoxCollider>();
    // Wider than the visible disc, whose diameter is 2.6.
    tapBox->setSize(Vec3(3.0f, 2.0f, 3.0f));  // generous: a fingertip on a phone
    tapBox->setLayer(vehicles::kLayerVolumesDeRua);
    proc::MeshBuilder base(1);
    base.cylinder(0, Vec3(0, -0.3f, 0), 1.3f, 0.6f, 24);
    proc::addMesh(button, base.build(), {Color(0.2f, 0.2f, 0.22f)});
    auto* lamp = button->addComponent<Light>();
    lamp->range = 2.5f;
    proc::addSound(button, "pullaway");

    GameObject* farol = w.createObject("Farol", button);
    // The lens is 0.3 thick and centred at 0.15, so it spans 0 to 0.3 and sits exactly on the
    // base, which spans -0.6 to 0.
    farol->transform().setLocalPosition(Vec3(0, 0.15f, 0));
    proc::MeshBuilder glass(1);
    glass.cylinder(0, Vec3(0.0f), 1.05f, 0.3f, 24);
    proc::addMesh(farol, glass.build(), {Color(0.8f, 0.8f, 0.8f)});
    addSignalSymbol(w, button, 1.1f);

    GameObject* zone = w.createObject("Bloqueio", button);
    // The stop zone is a child of the button, but its centre in the file is a world position,
    // hence setPosition here where the lens uses setLocalPosition. Moving the button afterwards
    // would carry the zone along.
    zone->transform().setPosition(t.stopZone.center);
    zone->transform().setRotation(gwmath::yaw(t.stopZone.yaw));
    auto* zbox = zone->addComponent<BoxCollider>();
    zbox->setTrigger(true);
    zbox->setSize(t.stopZone.size);
    zone->addComponent<sc_Bloqueio>();
    addPatienceMeter(w, button, zone, 2.6f);

    // Added once the lamp, model renderer, symbol and zone exist, so that the references it is
    // given are ready.
    auto* ctrl = button->addComponent<sc_SemaforosCtrl>();
    ctrl->ltButton = lamp;
    ctrl->semaforoRender = render;
    ctrl->autoClose = t.autoClose;
    return button;
}

// The order matters: paths come before the spawner that lists them, the spawner before the spawn
// areas that point to it, and all the built-in objects before the sections and hooks, which
// receive them through the context.
void buildCity(World& w, const Layout& L) {
    w.physics().groundHeight = L.groundHeight;
    vehicles::configurePhysicsLayers(w.physics());
    buildScenery(w, L);

    // The two pointers stay null until the spawner is made below, so the context must not be
    // handed out earlier. It is a local variable: a section or hook may copy pointers from it but
    // must not keep a reference to it.
    SceneContext ctx{w, L, nullptr, nullptr, {}, {}};
    GameObject* caminhos = w.createObject("Caminhos");
    // One flat list of the paths of all streets, in file order, with porRua holding how many
    // belong to each street. Streets with 2 and 3 paths give five splines and {2, 3}, so the
    // second street's paths start at index 2. Changing the order of one without the other would
    // send cars down another street's paths.
    std::vector<Ref<Path>> splines;
    std::vector<int> porRua;
    for (const Street& s : L.streets) {
        porRua.push_back(static_cast<int>(s.paths.size()));
        for (const PathSpec& ps : s.paths) {
            GameObject* o = w.createObject(ps.name, caminhos);
            auto* path = o->addComponent<Path>();
            path->setPoints(ps.points);
            splines.emplace_back(path);
            // Path names are unique within the file, so no entry overwrites another.
            ctx.paths[ps.name] = path;
        }
    }

    GameObject* cc = w.createObject("CarCreator");
    cc->transform().setPosition(L.carCreatorPosition);
    cc->transform().setRotation(gwmath::yaw(L.carCreatorYaw));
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
        // substr(3) drops "Rua", turning "Rua01" into "AreaCriacao01". The tag check in
        // parseLayout guarantees the length.
        GameObject* o = addVolume(w, areas, "AreaCriacao" + L.streets[i].tag.substr(3), L.streets[i].spawnArea);
        auto* area = o->addComponent<sc_AreaCriacao>();
        area->carCreator = spawner;
        // Counted from zero, so the street tagged "Rua01" is number 0.
        area->numRuaArea = static_cast<int>(i);
        ctx.spawnAreas.push_back(area);
    }

    GameObject* gatilhos = w.createObject("Gatilhos");
    for (const Volume& v : L.volumes) addVolume(w, gatilhos, v.name, v.box)->setTag(v.tag);

    for (const TrafficLight& t : L.lights) buildTrafficLight(w, t);

    for (const CameraSpec& c : L.cameras) {
        GameObject* o = w.createObject(c.name);
        // All cameras from the file get this tag, whether enabled or not, so the tag alone does
        // not tell which one is showing.
        o->setTag("MainCamera");
        o->transform().setPosition(c.position);
        // The position must be set first, because the rotation is worked out from it.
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
    // Hooks come after the sections and the game controller, so they can look up what either has
    // created.
    for (const auto& [name, hook] : hookRegistry()) hook(ctx);

    // The emergency spawner, when a section or hook has put one on "CarCreator", is told to
    // every spawn area.
    if (auto* e = cc->getComponent<sc_EmegencyCarCreator>())
        for (sc_AreaCriacao* a : ctx.spawnAreas) a->eCarCreator = e;
}

std::string cityFolder() { return contentPath(contentDir(), "cities"); }

namespace {

// A line of the index names one file of the folder itself: no folder part, a .json name.
bool cityFileName(const std::string& name) {
    // The length test comes first because size() - 5 is unsigned and would wrap for a shorter
    // name. It also refuses a bare ".json". "porto.json" passes, while "../porto.json" fails on
    // its slash and ".porto.json" on its leading dot.
    return name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0 &&
           name.find_first_of("/\\") == std::string::npos && name[0] != '.';
}

// A line of a damaged file, printable: control bytes as \xNN, cut short when long.
std::string printable(const std::string& text) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    // The limit counts bytes of the input, so the result can be longer than 60: a tab alone
    // becomes the four characters \x09. Reading as unsigned char keeps bytes from 0x80 up from
    // turning negative and matching the control-byte test.
    for (unsigned char c : text.substr(0, 60)) {
        if (c < 0x20 || c == 0x7f) out += std::string("\\x") + hex[c >> 4] + hex[c & 15];
        else out += static_cast<char>(c);
    }
    return text.size() > 60 ? out + "..." : out;
}

}  // namespace

// The index decides which files are used, not their order: the result is sorted and free of
// duplicates either way. Bad index lines are reported to `err` and skipped, so the good ones still
// load.
std::vector<std::string> cityFiles(const std::string& folder, std::ostream& err) {
    std::vector<std::string> files;
    const std::string index = folder + "/" + kCityIndex;
    std::string text, why;
    if (readContentFile(index, text, why)) {
        std::istringstream in(text);
        std::string line, firstBad;
        int bad = 0;
        // n advances on blank and comment lines too, so the number in the message matches what an
        // editor shows.
        for (int n = 1; std::getline(in, line); ++n) {
            // A '#' starts a comment anywhere in the line, so a city file's name cannot contain
            // one.
            if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
            const auto first = line.find_first_not_of(" \t\r");
            if (first == std::string::npos) continue;
            // Trims both ends, including the '\r' left by Windows line endings. For "  a.json \r"
            // the first kept index is 2 and the last 7, giving a length of 6.
            line = line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
            if (!cityFileName(line)) {
                // Only the first bad line is quoted; the rest are just counted. Three bad lines
                // give that one and "2 more such lines skipped".
                if (bad++ == 0) firstBad = std::to_string(n) + ": '" + printable(line) + "'";
                continue;
            }
            files.push_back(folder + "/" + line);
        }
        // One line for a damaged index, however many of its lines are bad.
        if (bad > 0)
            err << "greenwave: " << index << ":" << firstBad
                << " is not the name of a city file in this folder (name.json)"
                << (bad > 1 ? "; " + std::to_string(bad - 1) + " more such lines skipped" : std::string()) << "\n";
    } else {
        // A folder without an index (a city maker's own folder) is listed instead.
        std::error_code ec;
        // When the folder cannot be opened, the error-code form yields an end iterator, so the
        // loop is passed over and the test below reports the reason.
        for (const auto& e : std::filesystem::directory_iterator(folder, ec))
            if (e.path().extension() == ".json") files.push_back(e.path().string());
        if (ec) {
            err << "greenwave: " << folder << ": cannot list the city files: " << ec.message() << "\n";
            return {};
        }
    }
    // unique() removes only neighbouring duplicates, so the sort has to come first. It also makes
    // the result independent of the directory's own order, and with it which of two files naming
    // the same scene is registered.
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());
    return files;
}

// Returns the names of the scenes it registered, in the order of the sorted files. A file that
// fails with CityError is reported and the rest go on; an exception of another type, such as one
// thrown by a section's check, leaves the function.
std::vector<std::string> registerCityScenes(World& w, const std::string& folder, std::ostream& err) {
    std::vector<std::string> out;
    const std::vector<std::string> files = cityFiles(folder, err);
    for (const std::string& f : files) {
        try {
            auto layout = std::make_shared<const Layout>(loadLayout(f));
            // The scene registered first keeps the name, whether it came from an earlier file or
            // from other code.
            if (w.hasScene(layout->scene)) {
                err << "greenwave: " << f << ": scene '" << layout->scene << "' is already registered\n";
                continue;
            }
            // The closure shares ownership of the Layout, which keeps it alive after this loop.
            // Building the scene again reuses the same read-only Layout, so edits to the file have
            // no effect until it is registered anew.
            w.registerScene(layout->scene, [layout](World& world) { buildCity(world, *layout); });
            out.push_back(layout->scene);
        } catch (const CityError& e) {
            err << "greenwave: " << e.what() << "\n";
        }
    }
    return out;
}

}  // namespace city
