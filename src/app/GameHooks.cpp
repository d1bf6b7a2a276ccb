#include "app/GameHooks.h"

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "autoplay/Autoplay.h"
#include "content/Content.h"
#include "content/FrontendScenes.h"
#include "content/Procedural.h"
#include "content/SoundSynth.h"
#include "core/Ajustes.h"
#include "core/Diario.h"
#include "core/GameState.h"
#include "core/GlobalVar.h"
#include "core/LevelCatalogue.h"
#include "core/sc_GameCtrl.h"
#include "core/sc_GravaDados.h"
#include "core/sc_ReplayCtrl.h"
#include "platform/Prefs.h"
#include "platform/World.h"
#include "settings/Diagnostics.h"
#include "traffic/VigiaSobreposicao.h"
#include "traffic/sc_CarroCTRL.h"

namespace {

// Enters a game the way the start-up scene and the menus would: the start-up state first, then
// the city and mode (Survival's Play sign), or the level (a level button's tap).
std::string enterDirect(World& w, const RunOptions& o, std::string& error) {
    resetClassState();
    preparaEstadoInicial(w);
    if (o.mode == "challenge") {
        GlobalVar::gameMode = 0;
        if (o.level) {
            // A level brings its own city, as its button in level selection does.
            if (o.city) {
                error = "--city cannot be combined with --level: level " + std::to_string(*o.level) +
                        " is played in city " + std::to_string(LevelCatalogue::row(*o.level)->city);
                return "";
            }
            LevelCatalogue::Objetivos(*o.level);
            GlobalVar::levelNum = *o.level;
        } else {
            // A city game in Challenge without a level would have no goal and could never be won.
            for (int c = 1; c <= 6; ++c)
                if (!o.scene.empty() && o.scene == LevelCatalogue::cenaDaCidade(c)) {
                    error = "--mode challenge with the city scene " + o.scene + " needs --level N (1-24)";
                    return "";
                }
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
    // The bot's run, once --autoplay has started it: its games and taps go into --stats.
    auto bot = std::make_shared<std::shared_ptr<SessaoAutoplay>>();
    // Vehicles driving through one another, looked for after every step of a --stats run.
    auto vigia = std::make_shared<VigiaSobreposicao>();
    h.registerContent = [bot, vigia](World& w) {
        bot->reset();  // a new run: the last run's bot is forgotten
        *vigia = VigiaSobreposicao{};
        registerGameContent(w);
    };
    h.startScene = kCenaInicio;
    h.stateJson = classStateJson;
    h.enterDirect = enterDirect;
    h.missingContent = missingCityContent;
    h.soundClips = proc::allClips();
    h.synthesizeClip = proc::synthesizeClip;
    h.startAutoplay = [bot](World& w, const RunOptions& o) { *bot = iniciaAutoplay(w, o.botTrace); };
    h.vehiclesAlive = [] { return sc_CarroCTRL::vehiclesAlive; };
    h.statsStep = [vigia](World& w) { vigia->olha(w); };
    h.addStats = [bot, vigia](World& w, nlohmann::json& s) {
        s["score"] = sc_GameCtrl::score;
        s["emergencyScore"] = sc_GameCtrl::emergencyScore;
        s["gameOver"] = sc_GameCtrl::gameOver;
        s["vehiclesCreated"] = sc_CarroCTRL::vehiclesCreated;
        s["vehiclesPeak"] = sc_CarroCTRL::vehiclesPeak;
        const sc_GameCtrl* ctrl = sc_GameCtrl::doMundo(w);
        s["gameWin"] = ctrl && ctrl->gameWin;
        // null while no game has ended in the scene shown at exit
        s["finalScore"] = ctrl && ctrl->scoreFinal() >= 0 ? nlohmann::json(ctrl->scoreFinal()) : nlohmann::json();
        s["hiScore"] = GlobalVar::hiScore;
        s["hiScoreChallenger"] = GlobalVar::hiScoreChallenger;
        if (const auto& r = sc_ReplayCtrl::assistido())
            s["replay"] = {{"recordedScore", r->score}, {"frames", r->frames}};
        if (*bot) s["autoplay"] = (*bot)->json();
        s["overlaps"] = vigia->json();
    };
    h.addDiagnostics = [](World& w, bool firstWindowedScene, const RunOptions& o) {
        if (firstWindowedScene) addVideoSetup(w);
        if (o.fpsMeter) addFrameRateMeter(w);
        if (o.resolutionOverlay) addResolutionOverlay(w);
    };
    h.setRunLanguage = [](const std::string& language) {
        Ajustes::idiomaDaExecucao = language == "Portuguese" ? "pt" : language;
    };
    h.setRunDate = [](const std::string& date) { Diario::dataDaExecucao = date; };
    // A phone app sent to the background pauses a running city game.
    h.onFocusLost = [](World& w) {
        sc_GameCtrl* ctrl = sc_GameCtrl::doMundo(w);
        if (ctrl && !sc_GameCtrl::gameOver && !ctrl->gameWin && !GlobalVar::pausaOn && !sc_ReplayCtrl::assistindo) {
            sc_ReplayCtrl::PausaGravada(w);
            ctrl->PressPause();
        }
    };
    h.beforeStep = sc_ReplayCtrl::AntesDoPasso;
    h.afterStep = sc_ReplayCtrl::DepoisDoPasso;
    h.playSpeed = [](World&) { return sc_ReplayCtrl::Velocidade(); };
    // --replay FILE: the start-up state, then the recorded game from its first frame; the run
    // ends when it has been played.
    h.loadReplay = [](World& w, const std::string& path, int& fps, std::string& error) -> std::string {
        auto r = sc_ReplayCtrl::LeArquivo(path, error);
        if (!r) return "";
        resetClassState();
        preparaEstadoInicial(w);
        if (!w.hasScene(r->scene)) {
            error = path + ": the scene '" + r->scene + "' is not in this build";
            return "";
        }
        const std::string scene = sc_ReplayCtrl::Assiste(w, *r, "");
        fps = r->fps;
        return scene;
    };
    // A phone may close an app in the background without a word: the progress is saved first
    // (once start-up has read it, so that defaults never overwrite it).
    h.onBackground = [h](World& w) {
        h.onFocusLost(w);
        if (GlobalVar::numCidades > 0) sc_GravaDados::Grava(w.prefs());
    };
    return h;
}
