/*
 * Treats the static fields of many classes as one block that can be reset, dumped as JSON,
 * prepared at start-up, or copied and put back. preparaEstadoInicial sets only part of the fields,
 * so a second World in one process needs resetClassState before it. guardaEstadoDeClasse and
 * repoeEstadoDeClasse mirror each other field by field. Nothing is gathered automatically: a new
 * static field has to be added by hand in each function that should carry it.
 */
#include "core/GameState.h"

#include <nlohmann/json.hpp>

#include "core/Ajustes.h"
#include "core/Diario.h"
#include "core/GlobalVar.h"
#include "core/sc_GameCtrl.h"
#include "core/sc_GravaDados.h"
#include "core/sc_ReplayCtrl.h"
#include "core/sc_StarsBonus.h"
#include "devices/sc_CancelaCtrl.h"
#include "devices/sc_CruzOnOff.h"
#include "devices/sc_TimerOnOff.h"
#include "frontend/sc_PlacaExit.h"
#include "platform/Platform.h"
#include "platform/Prefs.h"
#include "platform/World.h"
#include "traffic/sc_CarroCTRL.h"

// The values repeat the initialisers in GlobalVar.h, so the two must change together. The vectors
// are left empty: until preparaEstadoInicial sizes them, no city or level index into them is
// valid.
void GlobalVar::ResetClassState() {
    menuAtual = 0;
    lastMenu = 0;
    priVez = true;
    numCidades = 0;
    numCidadeAtual = 0;
    hiScore.clear();
    estrelasNivel.clear();
    hiScoreChallenger = 0;
    numLevels = 24;
    nextLevel = 0;
    levelNum = 0;
    pausaOn = false;
    numCarsLevel = 0;
    numEmergCarsLevel = 0;
    gameMode = 0;
    timerOn = false;
    idioma.clear();
    licaoVista = false;
}

void resetClassState() {
    GlobalVar::ResetClassState();
    Ajustes::Repoe();
    sc_GameCtrl::score = 0;
    sc_GameCtrl::emergencyScore = 0;
    sc_GameCtrl::timeBonus = 0;
    sc_GameCtrl::gameOver = false;
    sc_GameCtrl::killAudio = false;
    // Equals LevelCatalogue::kContagemCheia, a full countdown. The star rule asks for
    // menorContagem * 3 >= 100, so 100 passes, 34 still passes (102) and 33 fails (99); a reset to
    // 0 would fail it from the outset.
    sc_GameCtrl::menorContagem = 100;
    sc_GameCtrl::causaFim = sc_GameCtrl::CausaFim::Nenhuma;
    sc_CancelaCtrl::tremOn = false;
    sc_CruzOnOff::numCruz = 0;
    PaginaMenu::atual = PaginaMenu::Principal;
    sc_PlacaExit::canExit = false;
    sc_StarsBonus::frame = -1;
    sc_TimerOnOff::visible = false;
    sc_CarroCTRL::vehiclesCreated = 0;
    sc_CarroCTRL::vehiclesAlive = 0;
    sc_CarroCTRL::vehiclesPeak = 0;
    sc_ReplayCtrl::ResetClassState();
    Diario::ResetClassState();
}

// Reads the fields without changing them. It carries less than EstadoDeClasse: the level stars,
// licaoVista, menorContagem, causaFim and the daily city's fields are not in the output.
nlohmann::json classStateJson() {
    using nlohmann::json;
    // A braced list whose entries are all pairs starting with a string becomes a JSON object;
    // hiScore, being a vector, becomes an array inside it.
    json g = {
        {"menuAtual", GlobalVar::menuAtual},
        {"lastMenu", GlobalVar::lastMenu},
        {"priVez", GlobalVar::priVez},
        {"numCidades", GlobalVar::numCidades},
        {"numCidadeAtual", GlobalVar::numCidadeAtual},
        {"hiScore", GlobalVar::hiScore},
        {"hiScoreChallenger", GlobalVar::hiScoreChallenger},
        {"numLevels", GlobalVar::numLevels},
        {"nextLevel", GlobalVar::nextLevel},
        {"levelNum", GlobalVar::levelNum},
        {"pausaOn", GlobalVar::pausaOn},
        {"numCarsLevel", GlobalVar::numCarsLevel},
        {"numEmergCarsLevel", GlobalVar::numEmergCarsLevel},
        {"gameMode", GlobalVar::gameMode},
        {"timerOn", GlobalVar::timerOn},
        {"idioma", GlobalVar::idioma},
    };
    // The double braces around single fields matter: {{"tremOn", x}} gives an object, while
    // {"tremOn", x} would give a two-element array.
    return json{
        {"GlobalVar", g},
        {"sc_GameCtrl",
         {{"score", sc_GameCtrl::score},
          {"emergencyScore", sc_GameCtrl::emergencyScore},
          {"timeBonus", sc_GameCtrl::timeBonus},
          {"gameOver", sc_GameCtrl::gameOver},
          {"killAudio", sc_GameCtrl::killAudio}}},
        {"sc_CancelaCtrl", {{"tremOn", sc_CancelaCtrl::tremOn}}},
        {"sc_CruzOnOff", {{"numCruz", sc_CruzOnOff::numCruz}}},
        {"sc_MenuCtrl", {{"menuAtual", static_cast<int>(PaginaMenu::atual)}}},
        {"sc_PlacaExit", {{"canExit", sc_PlacaExit::canExit}}},
        {"sc_StarsBonus", {{"frame", sc_StarsBonus::frame}}},
        {"sc_TimerOnOff", {{"visible", sc_TimerOnOff::visible}}},
        {"sc_CarroCTRL",
         {{"vehiclesCreated", sc_CarroCTRL::vehiclesCreated},
          {"vehiclesAlive", sc_CarroCTRL::vehiclesAlive},
          {"vehiclesPeak", sc_CarroCTRL::vehiclesPeak}}},
    };
}

// Runs in three steps: defaults, then the saved progress over them, then the values that start-up
// fixes whatever was saved. Fields it leaves alone, such as gameMode, priVez and the scores, keep
// what they had.
void preparaEstadoInicial(World& w) {
    GlobalVar::numCidades = 6;
    // Both tables get their full size before the save is read: 6 cities and, with numLevels at 24,
    // 24 levels, all at zero.
    GlobalVar::hiScore.assign(GlobalVar::numCidades, 0);
    GlobalVar::estrelasNivel.assign(GlobalVar::numLevels, 0);
    GlobalVar::numCidadeAtual = 1;
    sc_GravaDados::Le(w.prefs());
    // Levels count from 1, so with no progress the first level is still unlocked.
    if (GlobalVar::nextLevel <= 0) GlobalVar::nextLevel = 1;
    // A stored city outside 1..6 would index past the hi-score table: start on city 1.
    if (GlobalVar::numCidadeAtual < 1 || GlobalVar::numCidadeAtual > GlobalVar::numCidades)
        GlobalVar::numCidadeAtual = 1;
    // Set after the save is read, so these hold for each start. The goals stay 0 until
    // LevelCatalogue::Objetivos fills them for a chosen level.
    GlobalVar::levelNum = 1;
    GlobalVar::pausaOn = false;
    GlobalVar::numCarsLevel = 0;
    GlobalVar::numEmergCarsLevel = 0;
    GlobalVar::timerOn = true;
    // Only "Portuguese" is shortened, because GlobalVar::portugues() compares with "pt"; another
    // name, say "English", is kept whole.
    const std::string lang = w.platform().systemLanguage();
    GlobalVar::idioma = lang == "Portuguese" ? "pt" : lang;
    // The player's settings last: a language chosen on the settings page wins over the system's.
    Ajustes::Le(w.prefs());
    Ajustes::Aplica(w);
}

// EstadoDeClasse has no initialisers, so a plain field not assigned here would hold an
// indeterminate value and repoeEstadoDeClasse would write it into the game.
EstadoDeClasse guardaEstadoDeClasse() {
    EstadoDeClasse e;
    e.menuAtual = GlobalVar::menuAtual;
    e.lastMenu = GlobalVar::lastMenu;
    e.priVez = GlobalVar::priVez;
    e.numCidades = GlobalVar::numCidades;
    e.numCidadeAtual = GlobalVar::numCidadeAtual;
    // The vectors are copied whole, so scores and stars changed later do not reach the copy;
    // putting it back also takes those changes back.
    e.hiScore = GlobalVar::hiScore;
    e.estrelasNivel = GlobalVar::estrelasNivel;
    e.menorContagem = sc_GameCtrl::menorContagem;
    e.hiScoreChallenger = GlobalVar::hiScoreChallenger;
    e.numLevels = GlobalVar::numLevels;
    e.nextLevel = GlobalVar::nextLevel;
    e.levelNum = GlobalVar::levelNum;
    e.pausaOn = GlobalVar::pausaOn;
    e.numCarsLevel = GlobalVar::numCarsLevel;
    e.numEmergCarsLevel = GlobalVar::numEmergCarsLevel;
    e.gameMode = GlobalVar::gameMode;
    e.timerOn = GlobalVar::timerOn;
    e.licaoVista = GlobalVar::licaoVista;
    e.idioma = GlobalVar::idioma;
    e.score = sc_GameCtrl::score;
    e.emergencyScore = sc_GameCtrl::emergencyScore;
    e.timeBonus = sc_GameCtrl::timeBonus;
    e.gameOver = sc_GameCtrl::gameOver;
    e.killAudio = sc_GameCtrl::killAudio;
    e.tremOn = sc_CancelaCtrl::tremOn;
    e.numCruz = sc_CruzOnOff::numCruz;
    e.menuPrincipal = static_cast<int>(PaginaMenu::atual);
    e.causaFim = static_cast<int>(sc_GameCtrl::causaFim);
    e.canExit = sc_PlacaExit::canExit;
    e.starsFrame = sc_StarsBonus::frame;
    e.timerVisible = sc_TimerOnOff::visible;
    e.vehiclesCreated = sc_CarroCTRL::vehiclesCreated;
    e.vehiclesAlive = sc_CarroCTRL::vehiclesAlive;
    e.vehiclesPeak = sc_CarroCTRL::vehiclesPeak;
    // Only the game's own daily fields are copied. Diario::pontos and Diario::recorde stay out, so
    // daily scores registered after the copy survive a restart.
    e.diarioAtivo = Diario::ativo;
    e.diarioData = Diario::dataDoJogo;
    return e;
}

// Leaves the copy untouched, so one copy can restart the same game many times. It writes static
// fields only; a World and its objects are not rebuilt here.
void repoeEstadoDeClasse(const EstadoDeClasse& e) {
    GlobalVar::menuAtual = e.menuAtual;
    GlobalVar::lastMenu = e.lastMenu;
    GlobalVar::priVez = e.priVez;
    GlobalVar::numCidades = e.numCidades;
    GlobalVar::numCidadeAtual = e.numCidadeAtual;
    GlobalVar::hiScore = e.hiScore;
    GlobalVar::estrelasNivel = e.estrelasNivel;
    sc_GameCtrl::menorContagem = e.menorContagem;
    GlobalVar::hiScoreChallenger = e.hiScoreChallenger;
    GlobalVar::numLevels = e.numLevels;
    GlobalVar::nextLevel = e.nextLevel;
    GlobalVar::levelNum = e.levelNum;
    GlobalVar::pausaOn = e.pausaOn;
    GlobalVar::numCarsLevel = e.numCarsLevel;
    GlobalVar::numEmergCarsLevel = e.numEmergCarsLevel;
    GlobalVar::gameMode = e.gameMode;
    GlobalVar::timerOn = e.timerOn;
    GlobalVar::licaoVista = e.licaoVista;
    GlobalVar::idioma = e.idioma;
    sc_GameCtrl::score = e.score;
    sc_GameCtrl::emergencyScore = e.emergencyScore;
    sc_GameCtrl::timeBonus = e.timeBonus;
    sc_GameCtrl::gameOver = e.gameOver;
    sc_GameCtrl::killAudio = e.killAudio;
    sc_CancelaCtrl::tremOn = e.tremOn;
    sc_CruzOnOff::numCruz = e.numCruz;
    // The copy holds enums as int and the casts back are unchecked, so the values must come from
    // guardaEstadoDeClasse.
    PaginaMenu::atual = static_cast<decltype(PaginaMenu::atual)>(e.menuPrincipal);
    sc_GameCtrl::causaFim = static_cast<sc_GameCtrl::CausaFim>(e.causaFim);
    sc_PlacaExit::canExit = e.canExit;
    sc_StarsBonus::frame = e.starsFrame;
    sc_TimerOnOff::visible = e.timerVisible;
    sc_CarroCTRL::vehiclesCreated = e.vehiclesCreated;
    sc_CarroCTRL::vehiclesAlive = e.vehiclesAlive;
    sc_CarroCTRL::vehiclesPeak = e.vehiclesPeak;
    Diario::ativo = e.diarioAtivo;
    Diario::dataDoJogo = e.diarioData;
}
