#include "content/Content.h"

#include <nlohmann/json.hpp>

#include "content/DemoScene.h"
#include "content/FrontendScenes.h"
#include "core/GameState.h"
#include "core/GlobalVar.h"
#include "core/LevelCatalogue.h"
#include "core/sc_GameCtrl.h"
#include "platform/World.h"

void registerGameContent(World& w) {
    // The front end first: placeholder menus registered later only fill in missing names.
    registerFrontendScenes(w);
    registerDemoScene(w);
}

namespace {

// Enters a game the way the start-up scene and the menus would: the start-up state first, then
// the city and mode (Survival's Play sign), or the level (a level button's tap).
std::string enterDirect(World& w, const RunOptions& o, std::string& error) {
    resetClassState();
    preparaEstadoInicial(w);
    if (o.mode == "challenge") {
        GlobalVar::gameMode = 0;
        if (o.level) {
            LevelCatalogue::Objetivos(*o.level);
            GlobalVar::levelNum = *o.level;
        }
        if (o.city) GlobalVar::numCidadeAtual = *o.city;
    } else {
        if (o.mode == "survival") GlobalVar::gameMode = 1;
        if (o.city) GlobalVar::numCidadeAtual = *o.city;
    }
    const std::string scene = LevelCatalogue::cenaDaCidade(GlobalVar::numCidadeAtual);
    if (!o.scene.empty()) return o.scene;
    if (scene.empty() || !w.hasScene(scene)) {
        error = "the scene of city " + std::to_string(GlobalVar::numCidadeAtual) + " is not in this build";
        return "";
    }
    return scene;
}

}  // namespace

GameHooks gameHooks() {
    GameHooks h;
    h.registerContent = registerGameContent;
    h.startScene = kCenaInicio;
    h.stateJson = classStateJson;
    h.enterDirect = enterDirect;
    h.addStats = [](nlohmann::json& s) {
        s["score"] = sc_GameCtrl::score;
        s["emergencyScore"] = sc_GameCtrl::emergencyScore;
        s["gameOver"] = sc_GameCtrl::gameOver;
    };
    return h;
}
