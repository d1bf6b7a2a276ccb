#include "content/Content.h"

#include <nlohmann/json.hpp>

#include "content/DemoScene.h"
#include "platform/World.h"

void registerGameContent(World& w) { registerDemoScene(w); }

GameHooks gameHooks() {
    GameHooks h;
    h.registerContent = registerGameContent;
    h.startScene = "Demo";
    return h;
}
