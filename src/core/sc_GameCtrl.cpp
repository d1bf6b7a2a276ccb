/*
 * Runs one city game from set-up to result. Awake resets the class-level counters, which outlive a
 * single controller, finds the panel's texts and adapts the shared scene to the chosen city. Each
 * Update then rewrites the bar, plays out a lost game and tests for a win. Termina only flags a
 * loss, and GameOver acts on it over the following frames; a win sets gameWin as well as gameOver,
 * which keeps GameOver out. Both ways pass once through ScoreFinal, which fixes the score and
 * updates the record.
 */
#include "core/sc_GameCtrl.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "core/Diario.h"
#include "core/GlobalVar.h"
#include "core/LevelCatalogue.h"
#include "core/sc_GravaDados.h"
#include "core/sc_Licao.h"
#include "core/sc_PauseCtrl.h"
#include "core/sc_ReplayCtrl.h"
#include "platform/Audio.h"
#include "platform/Prefs.h"
#include "platform/Render.h"
#include "platform/World.h"

namespace {
struct Causa {
    sc_GameCtrl::CausaFim causa;
    const char* chave;  // in the trace
    const char* en;
    const char* pt;
};
// One row per way of losing a game.
constexpr Causa kCausas[] = {
    {sc_GameCtrl::CausaFim::Nenhuma, "unknown", "Game over", "Fim de jogo"},
    {sc_GameCtrl::CausaFim::Batida, "crash", "Crash", "Batida"},
    {sc_GameCtrl::CausaFim::Contagem, "countdown", "Time ran out", "O tempo acabou"},
    {sc_GameCtrl::CausaFim::Trem, "train", "Train", "Trem"},
    {sc_GameCtrl::CausaFim::Paciencia, "patience", "A queue lost patience", "Uma fila perdeu a paciência"},
    {sc_GameCtrl::CausaFim::Travamento, "gridlock", "Gridlock", "Trânsito travado"},
};
// A cause without a row falls back to the first one, so Nenhuma must stay at the top of the table.
const Causa& causaDe(sc_GameCtrl::CausaFim c) {
    for (const Causa& k : kCausas)
        if (k.causa == c) return k;
    return kCausas[0];
}
}  // namespace

// A win sets gameOver too, so a crash after the goal was reached changes nothing.
void sc_GameCtrl::Termina(World& w, CausaFim causa) {
    if (gameOver) return;
    gameOver = true;
    causaFim = causa;
    if (w.tracing()) w.trace("gameover", {{"cause", std::string(chaveCausa(causa))}});
}

const char* sc_GameCtrl::chaveCausa(CausaFim causa) { return causaDe(causa).chave; }

const char* sc_GameCtrl::textoCausa(CausaFim causa, bool pt) {
    const Causa& k = causaDe(causa);
    return pt ? k.pt : k.en;
}

sc_GameCtrl* sc_GameCtrl::doMundo(const World& w) {
    for (GameObject* o : w.objects()) {
        if (o->destroyPending() || !o->activeInHierarchy()) continue;
        if (auto* c = o->getComponent<sc_GameCtrl>(); c && c->enabled()) return c;
    }
    return nullptr;
}

// Gives an empty reference when the child or its text is missing; the code that writes to the
// panel tests for that.
Ref<UiText> sc_GameCtrl::campo(const char* childName) const {
    GameObject* c = transform().find(childName);
    return c ? c->getComponent<UiText>() : nullptr;
}

void sc_GameCtrl::OnEnable() {
    if (somCidade) somCidade->play();
}

void sc_GameCtrl::Awake() {
    PlacaGoal();
    if (sc_Licao::deveMostrar()) instanciaPlaca(licao, 1.0f);

    gameOver = false;
    gameWin = false;
    killAudio = false;
    causaFim = CausaFim::Nenhuma;
    score = 0;
    emergencyScore = 0;
    timeBonus = 0;
    delayGameOver = 3.0f;
    // -1 also marks a game whose end has not been handled yet: GameOver tests for it to run its
    // first-frame steps once.
    scoreFinal_ = -1;
    estrelas_ = 0;
    inicio_ = world().time();
    menorContagem = LevelCatalogue::kContagemCheia;
    recordeAnterior_ = 0;
    placaFimMostrada_ = false;

    fieldScore = campo("Score");
    fieldTxtScore = campo("Txt_Score");
    fieldHiScore = campo("HiScore");
    fieldTxtHiScore = campo("Txt_HiScore");
    fieldEmergencyScore = campo("EmergencyScore");
    fieldTxtEmergencyScore = campo("Txt_EmergencyScore");
    fieldTimeBonus = campo("TimeBonus");
    fieldTxtTimeBonus = campo("Txt_TimeBonus");
    msnGameOver = campo("GameOver");
    if (msnGameOver) {
        msnGameOver->setEnabled(false);
        msnGameOver->fontSize = 0;
        msnGameOver->text = "GAME OVER";
    }

    ChecaCidade();
}

void sc_GameCtrl::PlacaGoal() {
    if (GlobalVar::gameMode != 0) return;
    // A Challenge level is played with the countdown on, even if the player had switched it off.
    GlobalVar::timerOn = true;
    instanciaPlaca(placaGoal, 1.2f);
}

// The sign becomes a child of this object; its local position and scale are then set outright, so
// it sits at the controller's origin. A template that yields no object is skipped.
void sc_GameCtrl::instanciaPlaca(const Template& t, float escala) {
    GameObject* placa = world().instantiate(t, transform().position(), transform().rotation(), gameObject());
    if (!placa) return;
    placa->transform().setLocalPosition(Vec3(0.0f));
    placa->transform().setLocalScale(Vec3(escala));
}

std::vector<const char*> sc_GameCtrl::ObjetosOcultos(int cidade) {
    switch (cidade) {
        case 1: return {"Semaforo03", "BotaoSemaforo03", "Semaforo04", "BotaoSemaforo04"};
        case 2: return {"Semaforo04", "BotaoSemaforo04"};
        case 3: return {"Semaforo03", "BotaoSemaforo03"};
        default: return {};
    }
}

// Cities 1 to 3 share one scene: the lights a city lacks are deactivated and its own camera is
// chosen. Any other scene or city number is left as it was built.
void sc_GameCtrl::ChecaCidade() {
    if (world().sceneName() != "Cidade01") return;
    const std::vector<const char*> ocultos = ObjetosOcultos(GlobalVar::numCidadeAtual);
    const char* cameraLigada = nullptr;
    std::vector<const char*> camerasDesligadas;
    switch (GlobalVar::numCidadeAtual) {
        case 1:
            cameraLigada = "CameraCid01";
            camerasDesligadas = {"CameraCid02", "CameraCid03"};
            break;
        case 2:
            cameraLigada = "CameraCid02";
            camerasDesligadas = {"CameraCid01", "CameraCid03"};
            break;
        case 3:
            cameraLigada = "CameraCid03";
            camerasDesligadas = {"CameraCid01", "CameraCid02"};
            break;
        default: return;
    }
    for (const char* nome : ocultos)
        if (GameObject* o = world().find(nome)) o->setActive(false);
    // Only the Camera component is switched, not its object. The lookup includes inactive objects,
    // which a plain find is not asked to do.
    auto camera = [this](const char* nome, bool ligada) {
        if (GameObject* o = world().findIncludingInactive(nome))
            if (auto* c = o->getComponent<Camera>()) c->setEnabled(ligada);
    };
    camera(cameraLigada, true);
    for (const char* nome : camerasDesligadas) camera(nome, false);
}

// The order decides a tie: if a loss was flagged before this Update, GameWin returns at once, even
// when the goal was reached in the same frame.
void sc_GameCtrl::Update() {
    EscreveDadosBarra();
    GameOver();
    GameWin();

    if (somCidade) {
        if (GlobalVar::pausaOn && somCidade->isPlaying()) {
            somCidade->pause();
        } else if (!GlobalVar::pausaOn && !somCidade->isPlaying()) {
            somCidade->unPause();
        }
    }

    if (world().input().getKeyDown(Key::Escape) && !gameOver && !gameWin) PressPause();
}

void sc_GameCtrl::EscreveDadosBarra() {
    const bool pt = GlobalVar::portugues();
    // Filled by position, so the order must match Barra's fields; two swapped integers would still
    // compile. A new value on the bar must be added here too, or a change in it would not cause a
    // rewrite.
    const Barra agora{pt,
                      score,
                      emergencyScore,
                      timeBonus,
                      recordeDoModo(),
                      GlobalVar::gameMode,
                      GlobalVar::numCarsLevel,
                      GlobalVar::numEmergCarsLevel};
    if (barraEscrita_ == agora) return;
    barraEscrita_ = agora;
    auto escreve = [](const Ref<UiText>& campo, const std::string& texto) {
        if (campo) campo->text = texto;
    };
    escreve(fieldTxtScore, pt ? "Total de Carros" : "Total of Cars");
    escreve(fieldTxtEmergencyScore, pt ? "Carros de Emergência" : "Emergency Cars");
    escreve(fieldTxtTimeBonus, pt ? "Bonus de Tempo" : "Time Bonus");
    escreve(fieldTxtHiScore, pt ? "Recorde" : "HiScore");

    escreve(fieldScore, std::to_string(score));
    escreve(fieldEmergencyScore, std::to_string(emergencyScore));
    escreve(fieldTimeBonus, std::to_string(timeBonus));

    escreve(fieldHiScore, std::to_string(recordeDoModo()));

    // Replaces the plain count with progress towards the goal: 7 vehicles of 20 reads "7 / 20".
    // Without a vehicle goal, the emergency count shows its goal instead.
    if (GlobalVar::gameMode == 0) {
        if (GlobalVar::numCarsLevel >= 1) {
            escreve(fieldScore, std::to_string(score) + " / " + std::to_string(GlobalVar::numCarsLevel));
        } else {
            escreve(fieldEmergencyScore,
                    std::to_string(emergencyScore) + " / " + std::to_string(GlobalVar::numEmergCarsLevel));
        }
    }
}

int sc_GameCtrl::recordeDoModo() const {
    // Every mode but 1 uses the Challenge record. In mode 1 the daily city comes before the city's
    // own record, and a city number outside the table gives 0.
    if (GlobalVar::gameMode != 1) return GlobalVar::hiScoreChallenger;
    if (Diario::ativo) return Diario::RecordeDoDia();
    const int i = GlobalVar::numCidadeAtual - 1;
    return i >= 0 && i < static_cast<int>(GlobalVar::hiScore.size()) ? GlobalVar::hiScore[i] : 0;
}

void sc_GameCtrl::GameOver() {
    if (!gameOver || gameWin) return;
    // The first frame of the lost game: the message comes up, once (the final score with it).
    if (scoreFinal_ < 0) {
        if (somGameOver) somGameOver->play();
        // Sets scoreFinal_ to the total, which closes this block for the frames that follow.
        ScoreFinal();
        if (msnGameOver) {
            msnGameOver->setEnabled(true);
            msnGameOver->material = txtColorWhite;
        }
    }
    if (delayGameOver > 0) {
        delayGameOver = std::max(0.0f, delayGameOver - deltaTime());
        // The size is cut to a whole number each frame: at 60 frames a second it gains 3.33,
        // stored as 3, so it reaches the cap of 150 after 50 frames.
        if (msnGameOver)
            msnGameOver->fontSize =
                static_cast<int>(std::min(150.0f, static_cast<float>(msnGameOver->fontSize) + deltaTime() * 200.0f));
    } else {
        if (msnGameOver) {
            msnGameOver->fontSize = 100;
            msnGameOver->material = txtColorYellow;
            msnGameOver->text = GlobalVar::portugues() ? "TOQUE PARA CONTINUAR" : "TAP TO CONTINUE";
        }
        // Runs again each frame from here on, and lets OnGUI accept a tap; PlacaFim has its own
        // flag so that the card appears once.
        killAudio = true;
        PlacaFim();
    }
}

void sc_GameCtrl::GameWin() {
    if (gameOver || GlobalVar::gameMode != 0) return;
    // Either goal is enough. A goal of 0 means there is none: without the tests above zero, a
    // score of 0 would win at once.
    const bool ganhou = (GlobalVar::numCarsLevel > 0 && score >= GlobalVar::numCarsLevel) ||
                        (GlobalVar::numEmergCarsLevel > 0 && emergencyScore >= GlobalVar::numEmergCarsLevel);
    if (!ganhou) return;
    // Both flags must be set before ScoreFinal, which reads gameWin to leave the saving to the win
    // path.
    gameWin = true;
    gameOver = true;
    estrelas_ =
        LevelCatalogue::Estrelas(GlobalVar::levelNum, true, segundosDeJogo(), menorContagem, GlobalVar::timerOn);
    // Levels count from 1, the table from 0. A replayed level keeps its best result: 2 stars after
    // an earlier 3 leaves 3.
    if (const int i = GlobalVar::levelNum - 1; i >= 0 && i < static_cast<int>(GlobalVar::estrelasNivel.size()))
        GlobalVar::estrelasNivel[i] = std::max(GlobalVar::estrelasNivel[i], estrelas_);
    if (world().tracing())
        world().trace("stars", {{"level", GlobalVar::levelNum},
                                {"stars", estrelas_},
                                {"seconds", std::round(segundosDeJogo() * 1000.0) / 1000.0},
                                {"lowestCountdown", menorContagem}});
    ScoreFinal();
    PlacaWin();
    if (!placaWin && !sc_ReplayCtrl::assistindo) sc_GravaDados::Grava(world().prefs());  // no sign to save
}

double sc_GameCtrl::segundosDeJogo() const { return world().time() - inicio_; }

void sc_GameCtrl::PlacaWin() { instanciaPlaca(placaWin, 1.0f); }

void sc_GameCtrl::PlacaFim() {
    if (placaFimMostrada_) return;
    placaFimMostrada_ = true;
    instanciaPlaca(placaFim, 1.0f);
}

void sc_GameCtrl::ScoreFinal() {
    const int total = score + emergencyScore;
    // Read before the record is updated below; afterwards a new record would be compared with
    // itself.
    recordeAnterior_ = recordeDoModo();
    scoreFinal_ = total;
    if (GlobalVar::gameMode == 0) {
        GlobalVar::hiScoreChallenger = std::max(GlobalVar::hiScoreChallenger, total);
    } else if (GlobalVar::gameMode == 1 && Diario::ativo) {
        // The daily city keeps its own scores; the city's record is for its own games.
        Diario::Registra(total);
    } else if (GlobalVar::gameMode == 1) {
        const int i = GlobalVar::numCidadeAtual - 1;
        if (i >= 0 && i < static_cast<int>(GlobalVar::hiScore.size()))
            GlobalVar::hiScore[i] = std::max(GlobalVar::hiScore[i], total);
    }
    // Every game that ends is saved, countdown or not (a record made without the countdown was
    // lost on quitting). A won game is saved once, by the win sign, after it has unlocked the next
    // level: two saves in one frame could leave the record without the unlock. A game played again
    // never saves: its result is already in the save.
    if (!gameWin && !sc_ReplayCtrl::assistindo) sc_GravaDados::Grava(world().prefs());
    // Comes last, so the controller handed over already holds the final score, the previous record
    // and, after a win, the stars.
    sc_ReplayCtrl::FimDeJogo(world(), *this);
}

// killAudio is set only by a lost game whose message has finished growing, so earlier clicks and
// won games do not leave from here. The pending-load test keeps a second click from asking for the
// menu again.
void sc_GameCtrl::OnGUI(const GuiEvent& e) {
    if (e.type == GuiEvent::Type::MouseDown && killAudio && !sc_ReplayCtrl::assistindo && !world().sceneLoadPending())
        world().loadScene("Menu01");
}

void sc_GameCtrl::PressPause() {
    // A call during a pause returns before a second pause screen is built over the first.
    if (GlobalVar::pausaOn) return;
    PlacaPause();
    sc_PauseCtrl::Pause(world());
}

void sc_GameCtrl::PlacaPause() { instanciaPlaca(placaPause, 1.0f); }
