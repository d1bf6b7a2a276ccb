// City scenes from data: content/cities/<Scene>.json holds a city's streets, paths, trigger
// volumes, traffic lights, cameras and scenery; the loader checks the file and builds the scene.
//
// Other content adds its own top-level sections (a level crossing, emergency traffic) with
// registerCitySection, and pieces that every city scene carries (the game controller) with
// registerCitySceneHook. A key the loader does not know is an error.
#pragma once

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/JsonReader.h"

#include "platform/Behaviour.h"

class Path;
struct Mesh;
class sc_CarCreator;
class sc_AreaCriacao;

namespace city {

// An oriented box: centre and full size in world units, turned by `yaw` degrees about +y.
struct Box {
    Vec3 center{0.0f};
    Vec3 size{1.0f};
    float yaw = 0;
};

struct Volume {
    std::string name;
    std::string tag;
    Box box;
};

struct PathSpec {
    std::string name;
    std::vector<Vec3> points;
};

struct Street {
    std::string tag;  // "Rua01".."Rua03": street index 0..2
    Box spawnArea;
    std::vector<PathSpec> paths;
};

struct TrafficLight {
    std::string model;   // the street-side model, "Semaforo0N"
    std::string button;  // the tappable button, "BotaoSemaforo0N"
    Vec3 modelPosition{0.0f};
    float modelYaw = 0;  // the model's lamps face its +z
    Vec3 buttonPosition{0.0f};
    Box stopZone;  // the child "Bloqueio", in world coordinates
    bool autoClose = false;
};

struct CameraSpec {
    std::string name;
    Vec3 position{0.0f};
    Vec3 lookAt{0.0f};
    float fieldOfView = 60;
    bool enabled = true;
};

struct Scenery {
    Box ground;
    bool hasGround = false;
    Color groundColor{0.42f, 0.6f, 0.35f, 1.0f};
    // A box with a colour: a building, or paint on the asphalt.
    struct Painted {
        Box box;
        Color color;
    };
    using Building = Painted;
    using Marking = Painted;  // lane lines, stop lines, zebra stripes
    std::vector<Box> roads;
    std::vector<Building> buildings;
    std::vector<Box> sidewalks;
    std::vector<Marking> markings;
    struct Tree {
        Vec3 position{0.0f};  // foot of the trunk
        float height = 3;
        Color color;  // the crown
    };
    std::vector<Tree> trees;
};

struct Layout {
    std::string file;   // where it was read from, for messages
    std::string scene;  // the scene name
    float groundHeight = 0;
    Vec3 carCreatorPosition{0.0f};
    float carCreatorYaw = 0;
    std::vector<Street> streets;
    std::vector<Volume> volumes;
    std::vector<TrafficLight> lights;
    std::vector<CameraSpec> cameras;
    Scenery scenery;
    // Sections that registered content reads (key -> its JSON), checked when the file is read.
    std::map<std::string, nlohmann::json> sections;
};

// What a section or hook gets while the city scene is being built.
struct SceneContext {
    World& world;
    const Layout& layout;
    GameObject* carCreatorObject = nullptr;  // "CarCreator"
    sc_CarCreator* carCreator = nullptr;
    std::map<std::string, Path*> paths;       // every street path by name
    std::vector<sc_AreaCriacao*> spawnAreas;  // by street index
};

struct Section {
    // Throws CityError (use `where` in the message) when the section's JSON is malformed.
    std::function<void(const nlohmann::json& section, const std::string& where)> check;
    std::function<void(SceneContext& ctx, const nlohmann::json& section)> build;
};

// Registering a key again replaces its handler.
void registerCitySection(const std::string& key, Section section);
// Runs in every city scene after its own sections, in the order of the names.
void registerCitySceneHook(const std::string& name, std::function<void(SceneContext&)> hook);

// Parses and checks a city file's text; `file` names it in messages. Throws CityError.
Layout parseLayout(const std::string& text, const std::string& file);
// Reads and parses a city file. Throws CityError.
Layout loadLayout(const std::string& path);

// Builds the scene of `layout` into `w` (called from the scene builder).
void buildCity(World& w, const Layout& layout);

// The city files of `folder` (content/cities), sorted: the ones its index file names, read
// through the content reader (so inside a phone's package too), or, in a folder without an
// index, the folder's .json files. An index line that is not a plain file name is reported on
// `err` and skipped.
inline constexpr const char* kCityIndex = "index.txt";
std::vector<std::string> cityFiles(const std::string& folder, std::ostream& err);

// Registers a scene for every city file of `folder` (cityFiles). A broken file is reported on
// `err` with its name and the bad field, and its scene is left out. Returns the scene names.
std::vector<std::string> registerCityScenes(World& w, const std::string& folder, std::ostream& err);

// The folder of the shipped city files.
std::string cityFolder();

// One traffic light: the model `t.model`, and the button `t.button` with sc_SemaforosCtrl, its
// light, pull-away sound and the children "Farol" and "Bloqueio". Returns the button.
GameObject* buildTrafficLight(World& w, const TrafficLight& t);

// The traffic light model: pole, two heads, seven material slots (slots 2-6 the lamps).
std::shared_ptr<const Mesh> trafficLightMesh();

}  // namespace city
