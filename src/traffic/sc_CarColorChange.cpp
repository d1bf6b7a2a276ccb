#include "traffic/sc_CarColorChange.h"

#include "platform/Render.h"
#include "platform/World.h"

void sc_CarColorChange::Awake() {
    carMaterial = getComponent<MeshRenderer>();
    MeshRenderer* r = carMaterial.get();
    if (!r || numMaterial < 0 || static_cast<size_t>(numMaterial) >= r->materials.size()) return;
    Random& rnd = world().random();
    const float red = rnd.range(0.0f, 1.0f);
    const float green = rnd.range(0.0f, 1.0f);
    const float blue = rnd.range(0.0f, 1.0f);
    // The renderer holds its own copies of the materials, so only this vehicle changes.
    r->materials[static_cast<size_t>(numMaterial)].setColor("_Color", Color(red, green, blue, 1.0f));
}
