/*
 * Builds the game's cars: it describes four bodies as data, turns such a description into a game
 * object with collider, sensors and cosmetics, and registers the results so that they can be
 * created by name. registerVehicles wraps each description in a template, and every copy made from
 * it runs buildVehicleBody. The model is written on the first build and then shared through the
 * spec. A body comes out with its collider disabled, so whoever places it has to enable it.
 */
#include "content/Vehicles.h"

#include "platform/Path.h"
#include "platform/Physics.h"
#include "platform/World.h"
#include "traffic/sc_CarroCTRL.h"
#include "traffic/sc_ChecaCarroFrente.h"
#include "traffic/sc_ChecaColisao.h"
#include "traffic/sc_ChecaSinal.h"

namespace vehicles {

namespace {

constexpr Color kTrim{0.25f, 0.25f, 0.27f, 1};

// These numbers index both the mesh slots and the colours from paleta, so the order must match
// there. A further slot also needs a higher count in the MeshBuilder of buildVehicleBody.
enum Slot { Paint = kPaintSlot, Glass = 1, Tyre = 2, Lamp = 3, Trim = 4 };

// Each lamp's centre sits 0.18 in from the side: a halfWidth of 0.55 gives x = -0.37 and 0.37.
// `front` is the middle of the lamp's 0.04 depth, so 0.02 of it stands out of the nose instead of
// lying flush with the paint.
void headlamps(proc::MeshBuilder& m, float halfWidth, float y, float front) {
    for (float x : {-halfWidth + 0.18f, halfWidth - 0.18f}) m.box(Lamp, Vec3(x, y, front), Vec3(0.2f, 0.1f, 0.04f));
}

std::vector<BodySpec> makeBodies() {
    std::vector<BodySpec> out;
    const std::vector<Color> palette = paleta(Color(0.8f, 0.1f, 0.1f), kTrim);
    {
        BodySpec s;  // a three-box saloon
        s.name = "pref_Sedan";
        s.size = Vec3(1.1f, 1.0f, 2.6f);
        s.wheels = {0.5f, 0.85f, -0.85f, 0.22f};
        s.shape = [](proc::MeshBuilder& m) {
            m.box(Paint, Vec3(0, 0.42f, 0), Vec3(1.1f, 0.45f, 2.6f));
            // The cabin spans y = 0.64 to 1.0: its foot sinks just below the paint's top at 0.645,
            // leaving no gap, and its roof meets the collider's height.
            m.box(Glass, Vec3(0, 0.82f, -0.1f), Vec3(0.95f, 0.36f, 1.3f));
            m.box(Trim, Vec3(0, 0.25f, 1.28f), Vec3(1.1f, 0.12f, 0.06f));
            headlamps(m, 0.55f, 0.5f, 1.3f);
        };
        s.colors = palette;
        out.push_back(s);
    }
    {
        BodySpec s;  // a short hatchback with a tall cabin
        s.name = "pref_Hatch";
        s.size = Vec3(1.05f, 1.05f, 2.2f);
        s.wheels = {0.48f, 0.7f, -0.7f, 0.22f};
        s.shape = [](proc::MeshBuilder& m) {
            m.box(Paint, Vec3(0, 0.42f, 0), Vec3(1.05f, 0.45f, 2.2f));
            m.box(Glass, Vec3(0, 0.85f, -0.25f), Vec3(0.95f, 0.42f, 1.4f));
            headlamps(m, 0.52f, 0.5f, 1.1f);
        };
        s.colors = palette;
        // Changes the paint in this body's own copy of the palette; the other slots keep the
        // shared colours.
        s.colors[0] = Color(0.15f, 0.35f, 0.8f);
        out.push_back(s);
    }
    {
        BodySpec s;  // a pick-up: cab in front, open bed behind
        s.name = "pref_Picape";
        s.size = Vec3(1.15f, 1.1f, 2.9f);
        s.wheels = {0.53f, 1.0f, -0.95f, 0.25f};
        s.shape = [](proc::MeshBuilder& m) {
            m.box(Paint, Vec3(0, 0.45f, 0.45f), Vec3(1.15f, 0.5f, 2.0f));
            m.box(Glass, Vec3(0, 0.9f, 0.5f), Vec3(1.05f, 0.4f, 0.9f));
            // The bed's floor covers z = -1.45 to -0.45 and the cab begins at -0.55, so the two
            // overlap by 0.1 and no slit shows between them.
            m.box(Trim, Vec3(0, 0.35f, -0.95f), Vec3(1.15f, 0.3f, 1.0f));
            m.box(Paint, Vec3(-0.55f, 0.6f, -0.95f), Vec3(0.06f, 0.3f, 1.0f));
            m.box(Paint, Vec3(0.55f, 0.6f, -0.95f), Vec3(0.06f, 0.3f, 1.0f));
            m.box(Paint, Vec3(0, 0.6f, -1.42f), Vec3(1.15f, 0.3f, 0.06f));
            headlamps(m, 0.57f, 0.55f, 1.45f);
        };
        s.colors = palette;
        s.colors[0] = Color(0.2f, 0.55f, 0.25f);
        out.push_back(s);
    }
    {
        BodySpec s;  // a tall delivery van
        s.name = "pref_Van";
        s.size = Vec3(1.15f, 1.4f, 2.8f);
        s.wheels = {0.53f, 0.95f, -0.9f, 0.24f};
        s.shape = [](proc::MeshBuilder& m) {
            m.box(Paint, Vec3(0, 0.78f, -0.15f), Vec3(1.15f, 1.1f, 2.5f));
            m.box(Paint, Vec3(0, 0.5f, 1.25f), Vec3(1.15f, 0.55f, 0.3f));
            // The van's tall box ends at z = 1.1; the windscreen spans 1.09 to 1.15, so it is
            // rooted in the box and shows in front of it.
            m.box(Glass, Vec3(0, 1.05f, 1.12f), Vec3(1.0f, 0.4f, 0.06f));
            headlamps(m, 0.57f, 0.55f, 1.4f);
        };
        s.colors = palette;
        s.colors[0] = Color(0.92f, 0.92f, 0.88f);
        out.push_back(s);
    }
    return out;
}

}  // namespace

GameObject* buildVehicleBody(World& w, const BodySpec& spec) {
    GameObject* body = w.createObject(spec.name);
    body->setTag("Veiculo");
    auto* box = body->addComponent<BoxCollider>();
    box->setSize(spec.size);
    // The body's origin is on the ground, so the box is raised by half its height to stand on the
    // road.
    box->setCenter(Vec3(0, spec.size.y * 0.5f, 0));
    box->setEnabled(false);  // the spawner switches it on once the body sits in its holder
    body->addComponent<Rigidbody>()->setKinematic(true);
    body->addComponent<sc_ChecaColisao>();

    // The spec is const here, but `model` is mutable, so the first build stores the mesh and later
    // ones reuse it. A spec with neither model nor shape gets a mesh with nothing written to it.
    if (!spec.model) {
        proc::MeshBuilder mesh(5);
        if (spec.shape) spec.shape(mesh);
        spec.model = mesh.build();
    }
    // The mesh has to come before the cosmetics: addCosmetics adds the random paint only if the
    // body already has a MeshRenderer.
    proc::addMesh(body, spec.model, spec.colors);
    cosmetics::addCosmetics(w, body, spec.size, spec.wheels, kPaintSlot);

    const float half = spec.size.z * 0.5f;
    const float midY = spec.size.y * 0.5f;
    w.createObject("PontoFrente", body)->transform().setLocalPosition(Vec3(0, midY, half));
    w.createObject("PontoTraseiro", body)->transform().setLocalPosition(Vec3(0, midY, -half));

    // As wide as the body, so that whatever the body would run into is seen (on a bend too), and
    // narrower than the space between two lanes, so vehicles in the next lane are not taken for
    // the vehicle ahead.
    GameObject* frente = w.createObject("SensorCarroFrente", body);
    // For the sedan, half is 1.3: the sensor's origin is at z = 1.0 and its box is 5.6 long with
    // its centre 2.8 ahead, so it covers 1.0 to 6.6, which is 5.3 beyond the nose.
    frente->transform().setLocalPosition(Vec3(0, midY, half - 0.3f));
    auto* fbox = frente->addComponent<BoxCollider>();
    fbox->setTrigger(true);
    fbox->setSize(Vec3(spec.size.x, spec.size.y * 0.8f, kSensorReach + 0.3f));
    fbox->setCenter(Vec3(0, 0, (kSensorReach + 0.3f) * 0.5f));
    fbox->setLayer(kLayerSensores);
    frente->addComponent<sc_ChecaCarroFrente>();

    GameObject* sinal = w.createObject("SensorSinal", body);
    // Set back by half its own length, so that the sensor ends at the nose: 1.1 plus 0.2 is 1.3
    // for the sedan.
    sinal->transform().setLocalPosition(Vec3(0, midY, half - kSignalSensorLength * 0.5f));
    auto* sbox = sinal->addComponent<BoxCollider>();
    sbox->setTrigger(true);
    sbox->setSize(Vec3(0.6f, spec.size.y * 0.6f, kSignalSensorLength));
    sbox->setLayer(kLayerSensores);
    sinal->addComponent<sc_ChecaSinal>();
    return body;
}

// The builder puts body colliders on neither of these layers, so sensors and street volumes can
// still meet the bodies.
void configurePhysicsLayers(PhysicsWorld& physics) {
    physics.ignoreLayerCollision(kLayerSensores, kLayerSensores);
    physics.ignoreLayerCollision(kLayerSensores, kLayerVolumesDeRua);
}

// Built on the first call and kept until the program ends, so the returned reference stays valid.
const std::vector<BodySpec>& carBodies() {
    static const std::vector<BodySpec> bodies = makeBodies();
    return bodies;
}

void registerVehicles(World& w) {
    w.registerTemplate(kHolderTemplate, [](World& world) {
        GameObject* o = world.createObject(kHolderTemplate);
        o->addComponent<sc_CarroCTRL>();
        auto* anim = o->addComponent<PathAnimator>();
        anim->wrapMode = PathAnimator::WrapMode::Clamp;
        anim->offset = 0;
        proc::addSound(o, "crash");
        return o;
    });
    std::vector<std::string> names;
    for (const BodySpec& spec : carBodies()) {
        // The lambda keeps its own copy of the spec, so the shared mesh is stored in that copy and
        // not in the list from carBodies.
        w.registerTemplate(spec.name, [spec](World& world) { return buildVehicleBody(world, spec); });
        names.push_back(spec.name);
    }
    w.registerFolder(kCarFolder, names);
}

}  // namespace vehicles
