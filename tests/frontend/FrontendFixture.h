// A headless world with the front end's scenes, stand-in city scenes, and a trace kept in memory
// so that tests can read scene loads, sounds, saves, adverts, URIs and quits in order.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "content/FrontendScenes.h"
#include "core/GameState.h"
#include "core/GlobalVar.h"
#include "platform/Prefs.h"
#include "platform/Render.h"
#include "support/TestWorld.h"

struct RecordingTrace : TraceSink {
    struct Event {
        std::string ev;
        nlohmann::json fields;
    };
    std::vector<Event> events;
    void event(const char* ev, const nlohmann::json& fields) override { events.push_back({ev, fields}); }
};

struct FrontendWorld : TestWorld {
    explicit FrontendWorld(const std::string& language = "English") {
        platform.setSystemLanguage(language);
        world.setTrace(&trace);
        prefs.onSaved = [this](const PreferenceStore& p) {
            world.trace("save", {{"prefs", nlohmann::json(p.values())}});
        };
        registerFrontendScenes(world);
        // Empty stand-ins for the city scenes, so that a load of one can be seen.
        for (const char* c : {"Cidade01", "Cidade02", "Cidade03", "Cidade04"})
            world.registerScene(c, [](World& w) { w.createObject("Cidade"); });
    }

    ~FrontendWorld() {
        world.setTrace(nullptr);
        prefs.onSaved = nullptr;
    }

    // The state a run has once the start-up screen has done its work.
    void estadoInicial() { preparaEstadoInicial(world); }
    // Start-up state, then the main menu as the start-up screen opens it.
    void abreMenu() {
        estadoInicial();
        world.loadSceneNow("Menu01");
        frames(1);
    }

    GameObject* obj(const std::string& name) const { return world.findIncludingInactive(name); }
    template <class T>
    T* comp(const std::string& name) const {
        GameObject* o = obj(name);
        return o ? o->getComponent<T>() : nullptr;
    }
    std::string rotulo(const std::string& sign) const {
        GameObject* o = obj(sign);
        if (!o) return "<no object " + sign + ">";
        auto* tm = o->getComponentInChildren<TextMesh>(true);
        return tm ? tm->text : "<no label>";
    }

    size_t count(const std::string& ev) const {
        size_t n = 0;
        for (const auto& e : trace.events) n += e.ev == ev;
        return n;
    }
    size_t countSound(const std::string& object, const std::string& clip = {}) const {
        size_t n = 0;
        for (const auto& e : trace.events)
            if (e.ev == "sound" && e.fields.value("object", "") == object &&
                (clip.empty() || e.fields.value("clip", "") == clip))
                ++n;
        return n;
    }
    size_t adShows() const {
        size_t n = 0;
        for (const auto& e : trace.events) n += e.ev == "ad" && e.fields.value("op", "") == "show";
        return n;
    }
    // The trace reduced to "scene:NAME", "save", "ad:show", "uri:...", "quit" in order.
    std::vector<std::string> fluxo() const {
        std::vector<std::string> out;
        for (const auto& e : trace.events) {
            if (e.ev == "scene") out.push_back("scene:" + e.fields.value("name", ""));
            if (e.ev == "save") out.push_back("save");
            if (e.ev == "ad") out.push_back("ad:" + e.fields.value("op", ""));
            if (e.ev == "uri") out.push_back("uri:" + e.fields.value("uri", ""));
            if (e.ev == "quit") out.push_back("quit");
        }
        return out;
    }
    void limpaTrace() { trace.events.clear(); }

    RecordingTrace trace;
};
