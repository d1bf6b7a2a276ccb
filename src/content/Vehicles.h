// Vehicle content: the body builder every vehicle template uses (cars here, emergency vehicles
// elsewhere), the car bodies of the folder "Carros" and the vehicle holder template.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/Procedural.h"
#include "content/VehicleCosmetics.h"

class PhysicsWorld;

namespace vehicles {

// The holder every spawner copies: controller, path animator, crash sound.
inline constexpr const char* kHolderTemplate = "pref_CarroParent";
inline constexpr const char* kCarFolder = "Carros";

// Layout of one body, in its own space: +z forward, ground at y = 0, centred on x and z.
struct BodySpec {
    std::string name;             // template name; copies are named "<name>(Clone)"
    Vec3 size{1.1f, 1.0f, 2.6f};  // the box collider: width, height, length
    // Writes the model; slot kPaintSlot is the paint (random colour per vehicle), the others are
    // free for glass, tyres, lamps and trim.
    std::function<void(proc::MeshBuilder&)> shape;
    std::vector<Color> colors;      // one per material slot
    cosmetics::WheelLayout wheels;  // the spinning wheels the builder adds
    // The model `shape` writes, made by the first body built from this spec and shared by the
    // rest (a mesh is never changed once made; the paint is each renderer's own material).
    mutable std::shared_ptr<const Mesh> model;
};

inline constexpr int kPaintSlot = 0;

// The colours every body shares, and a body's palette in slot order: the paint, glass, tyre,
// lamp, and the last slot (trim, or the body's own colour where the paint is only a stripe).
constexpr Color kVidro{0.35f, 0.5f, 0.6f, 1};
constexpr Color kPneu{0.08f, 0.08f, 0.08f, 1};
constexpr Color kFarol{1.0f, 0.95f, 0.75f, 1};
inline std::vector<Color> paleta(Color pintura, Color ultimo) { return {pintura, kVidro, kPneu, kFarol, ultimo}; }

// Physics layers: the vehicles' sensors only look for vehicle bodies and stop zones, so they
// never pair with each other nor with the street volumes (spawn areas, street markers, collision
// areas, timer and street-end volumes), which only look for vehicle bodies.
inline constexpr int kLayerSensores = 8;
inline constexpr int kLayerVolumesDeRua = 9;
void configurePhysicsLayers(PhysicsWorld& physics);
// Car-ahead sensor: starts 0.3 behind the front point and reaches this far ahead of it.
inline constexpr float kSensorReach = 5.3f;
inline constexpr float kSignalSensorLength = 0.4f;

// A body tagged "Veiculo" with a (disabled) box collider, a kinematic rigid body,
// sc_ChecaColisao, the marker points "PontoFrente" and "PontoTraseiro", the car-ahead sensor
// "SensorCarroFrente" and the signal sensor "SensorSinal", a renderer with the model, and the
// cosmetics (wheels, the paint of slot kPaintSlot, the shadow).
// Further parts (lights, bars) can be added to the returned root.
GameObject* buildVehicleBody(World& w, const BodySpec& spec);

// The four car bodies of "Carros".
const std::vector<BodySpec>& carBodies();

// Registers the holder template, the car body templates and the folder "Carros".
void registerVehicles(World& w);

}  // namespace vehicles
