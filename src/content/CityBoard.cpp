#include "content/CityBoard.h"

#include "content/CityLoader.h"
#include "core/sc_EnquadraCamera.h"
#include "platform/World.h"

namespace board {

namespace {

void build(city::SceneContext& ctx) {
    World& w = ctx.world;
    for (const city::CameraSpec& c : ctx.layout.cameras)
        if (GameObject* o = w.findIncludingInactive(c.name); o && o->getComponent<Camera>())
            o->addComponent<sc_EnquadraCamera>();
}

}  // namespace

void registerCityBoard() { city::registerCitySceneHook("Tabuleiro", build); }

}  // namespace board
