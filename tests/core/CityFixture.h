// A small city for game-controller tests: the controller and its panel from the real content,
// the four traffic lights and three cameras that cities 1 to 3 switch between, nothing else.
// The tests play the traffic themselves by writing the counters the street triggers write.
#pragma once

#include <string>

#include "content/CityGameContent.h"
#include "core/GlobalVar.h"
#include "core/LevelCatalogue.h"
#include "core/sc_GameCtrl.h"
#include "platform/Prefs.h"
#include "platform/Render.h"
#include "support/TestWorld.h"

struct CityFixture : TestWorld {
    int saves = 0;

    explicit CityFixture(std::string prefsPath = {}) : TestWorld(1, std::move(prefsPath)) {
        platform.setSystemLanguage("English");
        prefs.onSaved = [this](const PreferenceStore&) { ++saves; };
        registerCityGameContent(world);
        auto city = [](World& w) {
            for (const char* n : {"Semaforo01", "BotaoSemaforo01", "Semaforo02", "BotaoSemaforo02", "Semaforo03",
                                  "BotaoSemaforo03", "Semaforo04", "BotaoSemaforo04"})
                w.createObject(n);
            for (const char* n : {"CameraCid01", "CameraCid02", "CameraCid03"})
                w.createObject(n)->addComponent<Camera>();
            buildCityGame(w);
        };
        for (const char* scene : {"Cidade01", "Cidade02", "Cidade03", "Cidade04"}) world.registerScene(scene, city);
        preparaEstadoInicial(world);
    }

    // A Challenge level entered as its level button does; the goal sign is up afterwards.
    void challenge(int level) {
        GlobalVar::gameMode = 0;
        LevelCatalogue::Objetivos(level);
        GlobalVar::levelNum = level;
        world.loadSceneNow(LevelCatalogue::cenaDaCidade(GlobalVar::numCidadeAtual));
    }
    // A Challenge level past its goal sign, running.
    void playChallenge(int level) {
        challenge(level);
        button("BtContinue");
        frames(1);
    }
    void survival(int city) {
        GlobalVar::gameMode = 1;
        GlobalVar::numCidadeAtual = city;
        world.loadSceneNow(LevelCatalogue::cenaDaCidade(city));
    }

    sc_GameCtrl* ctrl() const { return sc_GameCtrl::doMundo(world); }
    UiText* panel(const char* child) const {
        GameObject* o = ctrl()->transform().find(child);
        return o ? o->getComponent<UiText>() : nullptr;
    }
    std::string text(const char* child) const { return panel(child)->text; }
    // A live object of that name, active or not.
    GameObject* object(const std::string& name) const { return world.findIncludingInactive(name); }
    // Text of a descendant of `root` given by a "a/b" path.
    std::string textAt(const std::string& root, const std::string& path) const {
        GameObject* r = object(root);
        GameObject* o = r ? r->transform().find(path) : nullptr;
        UiText* t = o ? o->getComponent<UiText>() : nullptr;
        return t ? t->text : "<missing>";
    }
};
