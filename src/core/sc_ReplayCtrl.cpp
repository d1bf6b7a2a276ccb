/*
 * Records the input of each city game and plays it again by restoring the state it began from and
 * feeding the same input at the same frames. cenaCarregando either starts a recording or, with
 * restaurar_ set, puts a recorded start back. entrada and PausaGravada add events, and FimDeJogo
 * closes the recording and may keep it as a file. PressReplay shows the end of a lost game and
 * Assiste plays a whole replay; both set fase_, which AntesDoPasso and DepoisDoPasso then carry
 * forward around each step of the world.
 */
#include "core/sc_ReplayCtrl.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/Diario.h"
#include "core/GlobalVar.h"
#include "core/LevelCatalogue.h"
#include "core/sc_GameCtrl.h"
#include "core/sc_TimeBar.h"
#include "platform/Prefs.h"
#include "platform/Render.h"
#include "platform/World.h"
#include "traffic/sc_CarroCTRL.h"

namespace {

// Matches at the start of the name only: "Cidade01" is a city scene, "MenuCidade" is not.
bool cenaDeCidade(const std::string& cena) { return cena.rfind("Cidade", 0) == 0; }

// Climbs to the topmost ancestor; an object without a parent is its own root, and null gives null.
GameObject* raiz(GameObject* o) {
    while (o && o->transform().parent()) o = o->transform().parent();
    return o;
}

// Pads for file names: 7 gives "07" and 12 gives "12".
std::string doisDigitos(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

}  // namespace

void sc_ReplayCtrl::ResetClassState() {
    assistindo = false;
    gravacao_ = Replay{};
    gravando_ = false;
    quadroFim_ = 0;
    envolvidos_.clear();
    perdido_ = false;
    fase_ = Fase::Nenhuma;
    restaurar_ = false;
    pular_ = false;
    cursor_ = 0;
    sequenciasProprias_ = 0;
    assistido_.reset();
    volta_.clear();
    camera_ = nullptr;
    legenda_ = nullptr;
    marcas_.clear();
}

void sc_ReplayCtrl::Instala(World& w) {
    w.setSceneLoadingHook(cenaCarregando);
    // The observer keeps the world by reference, so that world must live as long as the observer
    // can be called.
    w.setInputObserver([&w](const InputEvent& e) { entrada(w, e); });
}

// Called for a scene that is being loaded. A pending restore is handled first and returns early,
// which keeps gravacao_ and gravando_ untouched while a game is played again.
void sc_ReplayCtrl::cenaCarregando(World& w, const std::string& cena) {
    if (restaurar_) {
        // The game to play again begins exactly where the recorded one began.
        restaurar_ = false;
        const Replay& r = tocada();
        // inicio_ belongs to the player's own recording. For a replay given to Assiste the globals
        // have already been set from that replay, and this would overwrite them.
        if (fase_ != Fase::Assiste) repoeEstadoDeClasse(inicio_);
        // Random numbers and clock must continue from the recorded values, or the same input would
        // meet different traffic.
        w.random().setState(r.rng);
        w.setClockState(r.clock);
        sequenciaInicio_ = w.nextSequence();
        cursor_ = 0;
        sequenciasProprias_ = 0;
        return;
    }
    if (fase_ != Fase::Nenhuma) {
        // Something else opened a scene in the middle of a replay: it is over.
        fase_ = Fase::Nenhuma;
        assistindo = false;
        assistido_.reset();
        camera_ = nullptr;
        legenda_ = nullptr;
        marcas_.clear();
    }
    // The daily city begins every game (a retry too) from the day's seed; the menus end it.
    if (!cenaDeCidade(cena)) Diario::ativo = false;
    else if (Diario::ativo) w.random().reseed(Diario::Semente(Diario::dataDoJogo));
    // Only city scenes are recorded; for any other scene the marks of the last game's end are
    // cleared and nothing more is set up.
    gravando_ = cenaDeCidade(cena);
    quadroFim_ = 0;
    envolvidos_.clear();
    perdido_ = false;
    if (!gravando_) return;
    Replay r;
    r.version = replayVersionAtual();
    r.scene = cena;
    r.gameMode = GlobalVar::gameMode == 0 ? 0 : 1;
    r.city = std::clamp(GlobalVar::numCidadeAtual, 1, 6);
    r.level = r.gameMode == 0 ? std::clamp(GlobalVar::levelNum, 1, LevelCatalogue::kLevels) : 0;
    r.timerOn = GlobalVar::timerOn;
    r.lessonSeen = GlobalVar::licaoVista;
    r.rng = w.random().state();
    r.clock = w.clockState();
    gravacao_ = std::move(r);
    // The class state is kept beside the recording: PressReplay's restart puts it back, and
    // FimDeJogo compares the score and the vehicle numbers with it.
    inicio_ = guardaEstadoDeClasse();
    sequenciaInicio_ = w.nextSequence();
}

// Adds one input to the recording. Input during a replay is refused, so the events that
// AntesDoPasso queues are not recorded a second time.
void sc_ReplayCtrl::entrada(World& w, const InputEvent& e) {
    if (!gravando_ || assistindo || fase_ != Fase::Nenhuma) return;
    ReplayEvent r;
    r.frame = quadroRelativo(w);
    switch (e.kind) {
        case InputEvent::Kind::Tap: r.kind = ReplayEvent::Kind::Tap; break;
        case InputEvent::Kind::Button: r.kind = ReplayEvent::Kind::Button; break;
        case InputEvent::Kind::Key: r.kind = ReplayEvent::Kind::Key; break;
        case InputEvent::Kind::Press: r.kind = ReplayEvent::Kind::Press; break;
    }
    r.target = e.target;
    r.index = e.targetIndex;
    // The frame's length fixes what one frame is; a game stepped unevenly cannot be played again.
    const float dt = w.unscaledDeltaTime();
    // Rounded and not cut off, since a float frame length of a sixtieth of a second may give
    // slightly less than 60.
    if (dt > 0) gravacao_.fps = static_cast<int>(std::lround(1.0 / dt));
    gravacao_.events.push_back(std::move(r));
}

// Takes the starting state again as long as no frame has run, so that changes made after the scene
// began loading belong to the start of the recording. After frame 0 it does nothing.
void sc_ReplayCtrl::EstadoAntesDoPrimeiroQuadro(World& w) {
    if (!gravando_ || assistindo || fase_ != Fase::Nenhuma || quadroRelativo(w) != 0) return;
    gravacao_.lessonSeen = GlobalVar::licaoVista;
    inicio_ = guardaEstadoDeClasse();
}

void sc_ReplayCtrl::PausaGravada(World& w) {
    if (!gravando_ || assistindo || fase_ != Fase::Nenhuma) return;
    ReplayEvent r;
    // Stored for the frame that comes next: a pause after frame 99 gets 100, and AntesDoPasso,
    // which looks up the frame about to run, presses it before frame 100.
    r.frame = quadroRelativo(w) + 1;
    r.kind = ReplayEvent::Kind::Pause;
    gravacao_.events.push_back(std::move(r));
}

// Closes the recording at the first end of the game; later calls find quadroFim_ set and return.
// It notes the frame, the score and the vehicles involved, then decides whether the game is worth
// a file. Recording itself goes on, because PressReplay needs the input up to its own press.
void sc_ReplayCtrl::FimDeJogo(World& w, const sc_GameCtrl& ctrl) {
    if (assistindo || !gravando_ || quadroFim_ != 0) return;
    quadroFim_ = quadroRelativo(w);
    gravacao_.frames = quadroFim_;
    gravacao_.score = ctrl.scoreFinal();
    if (const float dt = w.unscaledDeltaTime(); dt > 0) gravacao_.fps = static_cast<int>(std::lround(1.0 / dt));
    perdido_ = !ctrl.gameWin;

    // Who was in it: the vehicles that crashed, else the one whose countdown ran out.
    envolvidos_.clear();
    Vec3 soma(0.0f);
    int n = 0;
    // A vehicle is known by its number among the vehicles made: the game played again makes the
    // same vehicles in the same order (objects made by the window, such as its meters, do not count).
    auto junta = [&](const sc_CarroCTRL* c) {
        // Vehicles made before this game are left out: with 40 made by then, number 40 is skipped
        // and 41 counts.
        if (!c || c->numeroCriado <= inicio_.vehiclesCreated) return;
        // A vehicle found twice is counted once, so it does not weigh double in the mean position.
        if (std::find(envolvidos_.begin(), envolvidos_.end(), c->numeroCriado) != envolvidos_.end()) return;
        envolvidos_.push_back(c->numeroCriado);
        soma += c->transform().position();
        ++n;
    };
    for (GameObject* o : w.objects()) {
        if (o->destroyPending()) continue;
        if (auto* c = o->getComponent<sc_CarroCTRL>(); c && c->colisao) junta(c);
    }
    if (n == 0)
        for (GameObject* o : w.objects()) {
            if (o->destroyPending()) continue;
            // An empty bar leads to its vehicle through the root they share, since the bar and the
            // vehicle's script may sit on different objects of it.
            if (auto* b = o->getComponent<sc_TimeBar>(); b && b->atualTime == 0)
                if (GameObject* r = raiz(o)) junta(r->getComponentInChildren<sc_CarroCTRL>());
        }
    // The place of the end is the mean position: vehicles at x 10 and x 14 give 12. With nobody
    // found it is the origin.
    localFim_ = n > 0 ? soma / static_cast<float>(n) : Vec3(0.0f);

    // A new city record, or a won level, is kept as a replay beside the save.
    const int cidade = gravacao_.city;
    // Measured against the scores as they stood at the start of the game, so the result does not
    // depend on whether the new score has been stored yet. An equal score is no record, and the
    // daily city does not count.
    const bool recorde = gravacao_.gameMode == 1 && !inicio_.diarioAtivo && gravacao_.score > 0 && cidade >= 1 &&
                         cidade <= static_cast<int>(inicio_.hiScore.size()) &&
                         gravacao_.score > inicio_.hiScore[cidade - 1];
    const bool vitoria = gravacao_.gameMode == 0 && ctrl.gameWin;
    if (!recorde && !vitoria) return;
    // A city's file follows its record, while a won level's file is written at each win, whatever
    // the score. Without a folder for the files the path is empty and nothing is kept.
    const std::string path = vitoria ? arquivoNivel(w.prefs(), gravacao_.level) : arquivoCidade(w.prefs(), cidade);
    if (path.empty()) return;
    // Trimmed in a copy: input after the end has no place in the file, but gravacao_ still needs
    // it for PressReplay.
    Replay guardado = gravacao_;
    guardado.events.erase(std::remove_if(guardado.events.begin(), guardado.events.end(),
                                         [&](const ReplayEvent& e) { return e.frame > guardado.frames; }),
                          guardado.events.end());
    std::string why;
    if (!GravaArquivo(path, guardado, why))
        std::cerr << "greenwave: could not keep the replay '" << path << "' (" << why << ")\n";
    else if (w.tracing())
        w.trace("replay", {{"op", "saved"}, {"file", path.substr(path.rfind('/') + 1)}, {"score", guardado.score}});
}

// Only a recorded game that has ended in a loss can be shown, and not while another replay is
// running.
bool sc_ReplayCtrl::podeMostrarFim() {
    return gravando_ && quadroFim_ > 0 && perdido_ && fase_ == Fase::Nenhuma && !assistindo;
}

void sc_ReplayCtrl::PressReplay(World& w) {
    if (!podeMostrarFim()) return;
    // Played again up to the frame before this press, so the board comes back as it was.
    const uint64_t agora = quadroRelativo(w);
    quadroRetorno_ = agora > 0 ? agora - 1 : 0;
    // Later input, the press itself included, is dropped. The replay does not repeat it, and once
    // the game is back, new events follow on from quadroRetorno_.
    gravacao_.events.erase(std::remove_if(gravacao_.events.begin(), gravacao_.events.end(),
                                          [](const ReplayEvent& e) { return e.frame > quadroRetorno_; }),
                           gravacao_.events.end());
    const uint64_t fps = static_cast<uint64_t>(std::max(1, gravacao_.fps));
    // The show lasts a little past the end but not beyond the frame to return to. At 60 frames a
    // second, with the end at 3000 and the return at 3020, a wanted stop at 3060 becomes 3020.
    quadroFimMostra_ = std::min(quadroRetorno_, quadroFim_ + static_cast<uint64_t>(kSegundosAposFim * fps));
    // Taken before the restart changes anything; DepoisDoPasso puts it back once the return frame
    // is reached.
    estadoRetorno_ = guardaEstadoDeClasse();
    fase_ = Fase::Avanco;
    assistindo = true;
    restaurar_ = true;
    pular_ = false;
    if (w.tracing()) w.trace("replay", {{"op", "crash"}, {"frames", quadroRetorno_}});
    // The phase and restaurar_ are set before this, because cenaCarregando must find them to
    // restore the start instead of beginning a new recording.
    w.loadScene(w.sceneName());
}

// Prepares a whole replay and returns the scene to load; the loading is left to the caller, and
// until then restaurar_ keeps the step hooks idle. volta names the scene to open afterwards, and
// an empty one quits the program.
std::string sc_ReplayCtrl::Assiste(World& w, const Replay& r, const std::string& volta) {
    // Must come first, as the lines below replace the player's own mode, city, level and flags.
    estadoAntesDeAssistir_ = guardaEstadoDeClasse();
    GlobalVar::gameMode = r.gameMode;
    GlobalVar::numCidadeAtual = r.city;
    if (r.gameMode == 0) {
        LevelCatalogue::Objetivos(r.level);
        // Set after Objetivos, so the recorded level stands whatever that call leaves in levelNum.
        GlobalVar::levelNum = r.level;
    }
    GlobalVar::timerOn = r.timerOn;
    GlobalVar::licaoVista = r.lessonSeen;
    Diario::ativo = false;
    GlobalVar::pausaOn = false;
    assistido_ = r;
    volta_ = volta;
    fase_ = Fase::Assiste;
    assistindo = true;
    restaurar_ = true;
    pular_ = false;
    if (w.tracing()) w.trace("replay", {{"op", "watch"}, {"frames", r.frames}, {"score", r.score}});
    return r.scene;
}

// Reads and starts a replay file, or tells why it cannot. On a refusal neither the class state nor
// the scene has been changed.
sc_ReplayCtrl::Recusa sc_ReplayCtrl::AssisteArquivo(World& w, const std::string& path, const std::string& volta) {
    std::string error;
    auto r = LeArquivo(path, error);
    Recusa recusa = Recusa::Nenhuma;
    if (!r) {
        std::ifstream f(path);
        // The reason is worked out from a second try at opening the file and from the wording of
        // the parser's error, so this phrase has to change together with that message.
        recusa = !f                                                          ? Recusa::Ilegivel
                 : error.find("recorded by Green Wave") != std::string::npos ? Recusa::OutraVersao
                                                                             : Recusa::Danificado;
    } else if (!w.hasScene(r->scene)) {
        error = path + ": the scene '" + r->scene + "' is not in this build";
        recusa = Recusa::SemCena;
    }
    if (recusa != Recusa::Nenhuma) {
        std::cerr << "greenwave: cannot play the replay: " << error << "\n";
        return recusa;
    }
    w.loadScene(Assiste(w, *r, volta));
    return Recusa::Nenhuma;
}

// Zero is given for the phases that only bring the game to a frame, before and after the part that
// is shown. A watched replay runs at 1, as an ordinary game does.
double sc_ReplayCtrl::Velocidade() {
    switch (fase_) {
        case Fase::Avanco:
        case Fase::Retorno: return 0.0;
        case Fase::Mostra: return kVelocidadeMostra;
        default: return 1.0;
    }
}

void sc_ReplayCtrl::AntesDoPasso(World& w) {
    // While a restore is pending the old scene is still there, and its frames must not be fed with
    // recorded input.
    if (fase_ == Fase::Nenhuma || restaurar_) return;
    // The player's own presses change nothing in a game played again; a press or the back key
    // ends what is being shown.
    for (const InputEvent& e : w.takePendingInput())
        if (e.kind != InputEvent::Kind::Key || e.key == Key::Escape) pular_ = true;
    const Replay& r = tocada();
    const uint64_t proximo = quadroRelativo(w) + 1;
    // After the last recorded frame a watched game still runs for a moment, without input.
    if (fase_ == Fase::Assiste && proximo > r.frames) return;
    bool pausa = false;
    // Queued after the player's own input has been taken out above, so the step sees only what was
    // recorded.
    for (InputEvent& e : replayInputsOfFrame(r, proximo, cursor_, pausa)) w.queueInput(std::move(e));
    // A pause was recorded as a call and not as an input, so it is pressed on the controller, and
    // only while the game is still being played.
    if (pausa)
        if (sc_GameCtrl* ctrl = sc_GameCtrl::doMundo(w); ctrl && !sc_GameCtrl::gameOver && !ctrl->gameWin)
            ctrl->PressPause();
}

// Moves the phase on after each step. The end of a lost game goes through Avanco, Mostra and
// Retorno and then becomes the live game again; a watched replay stays in Assiste until it leaves
// for another scene or quits.
void sc_ReplayCtrl::DepoisDoPasso(World& w) {
    if (fase_ == Fase::Nenhuma || restaurar_) return;
    const uint64_t agora = quadroRelativo(w);
    const uint64_t fps = static_cast<uint64_t>(std::max(1, tocada().fps));
    switch (fase_) {
        case Fase::Avanco: {
            const uint64_t mostrados = static_cast<uint64_t>(kSegundosMostrados * fps);
            // With 240 frames to show and the end at 3000, the show starts at frame 2760. If the
            // game was shorter than that, it starts after the first step.
            if (agora + mostrados >= quadroFim_) {
                fase_ = Fase::Mostra;
                preparaMostra(w);
            }
            break;
        }
        case Fase::Mostra:
            marcaEnvolvidos(w);
            // pular_ may already be set from a press during Avanco; the show then ends at its
            // first step.
            if (pular_ || agora >= quadroFimMostra_) {
                terminaMostra(w);
                fase_ = Fase::Retorno;
            }
            break;
        case Fase::Retorno: break;
        case Fase::Assiste: {
            const Replay& r = *assistido_;
            if (!legenda_) {
                // What is being watched, above the game's own panels.
                const bool pt = GlobalVar::portugues();
                const std::string n = std::to_string(r.gameMode == 0 ? r.level : r.city);
                const std::string qual = r.gameMode == 0 ? (pt ? "Nível " : "Level ") + n
                                                         : (pt ? "Recorde da cidade " + n : "City " + n + " record");
                poeLegenda(w, "REPLAY  " + qual + (pt ? "   (toque para saltar)" : "   (tap to skip)"));
            }
            // Tested for equality so that the result is compared once. A different score means the
            // replay did not follow the recorded game; it is reported and the replay goes on.
            // Without a controller the score counts as -1.
            if (agora == r.frames) {
                const sc_GameCtrl* ctrl = sc_GameCtrl::doMundo(w);
                const int final = ctrl ? ctrl->scoreFinal() : -1;
                if (r.score >= 0 && final != r.score)
                    std::cerr << "greenwave: the replay ended with " << final << " points where " << r.score
                              << " were recorded\n";
                if (w.tracing()) w.trace("replay", {{"op", "end"}, {"score", final}, {"recorded", r.score}});
            }
            if (pular_ || agora >= r.frames + static_cast<uint64_t>(kSegundosAposFim * fps)) {
                // Cleared before loadScene, so that cenaCarregando treats the next scene as an
                // ordinary one.
                fase_ = Fase::Nenhuma;
                assistindo = false;
                const std::string volta = volta_;
                if (volta.empty()) {
                    w.quit();
                } else {
                    // The player's state returns before the scene loads, which lets that scene
                    // start from it and not from the replay's values.
                    repoeEstadoDeClasse(estadoAntesDeAssistir_);
                    w.loadScene(volta);
                }
            }
            break;
        }
        case Fase::Nenhuma: break;
    }
    // Outside the switch, so a show that ends on the return frame itself hands the game back in
    // the same step. The recording was kept, so the end can be shown again.
    if (fase_ == Fase::Retorno && agora >= quadroRetorno_) {
        fase_ = Fase::Nenhuma;
        assistindo = false;
        repoeEstadoDeClasse(estadoRetorno_);
        if (w.tracing()) w.trace("replay", {{"op", "back"}, {"marked", marcados_}});
    }
}

void sc_ReplayCtrl::preparaMostra(World& w) {
    // Objects made for the show take sequence numbers that the recorded game never used. Their
    // count is added to sequenciasProprias_: from 501 before to 504 after gives 3.
    const uint64_t antes = w.nextSequence();
    if (Camera* cam = w.mainCamera()) {
        GameObject& o = *cam->gameObject();
        camera_ = &o;
        // The camera's place is kept for terminaMostra, which puts it back before the game returns
        // to the player.
        cameraPos_ = o.transform().position();
        cameraRot_ = o.transform().rotation();
        // Half the way to the place of the end, looking straight at it.
        const Vec3 perto = localFim_ + (cameraPos_ - localFim_) * 0.45f;
        // The camera stays on its line to the place of the end: from 20 units away it comes to 9.
        o.transform().setPositionAndRotation(perto, gwmath::lookRotation(localFim_ - perto));
    }
    poeLegenda(w, GlobalVar::portugues() ? "REPLAY  ½×   (toque para saltar)" : "REPLAY  ½×   (tap to skip)");
    sequenciasProprias_ += w.nextSequence() - antes;
}

// Makes the caption and keeps it in legenda_. terminaMostra destroys it through that reference,
// and Assiste uses the same reference to make it only once.
void sc_ReplayCtrl::poeLegenda(World& w, const std::string& texto) {
    GameObject* l = w.createObject("LegendaReplay");
    auto* r = l->addComponent<UiRect>();
    r->anchor = Vec2(0.5f, 0.0f);
    r->offset = Vec2(0.0f, 112.0f);  // under the score panel
    r->size = Vec2(760.0f, 56.0f);
    // A dark plate under it, so that it reads over any street or roof.
    l->addComponent<UiImage>()->color = Color{0.05f, 0.07f, 0.12f, 0.7f};
    auto* t = l->addComponent<UiText>();
    t->fontSize = 34;
    t->material.name = "TextoPlaca";
    t->material.color = Color{1.0f, 0.85f, 0.2f, 1.0f};
    t->text = texto;
    legenda_ = l;
}

void sc_ReplayCtrl::marcaEnvolvidos(World& w) {
    // Vehicles in the end get a blinking glow from the moment they appear.
    const bool aceso = std::fmod(w.unscaledTime() * 2.0, 1.0) < 0.6;
    // One blink takes half a second, lit for 0.3 and dim for 0.2. At 10.2 seconds the fraction is
    // 0.4, which is lit; at 10.4 it is 0.8, which is dim. Unscaled time keeps the rhythm apart
    // from the game's time scale.
    const Color brilho = aceso ? Color{1.0f, 0.8f, 0.0f, 1.0f} : Color{0.35f, 0.1f, 0.0f, 1.0f};
    for (GameObject* v : w.objects()) {
        const auto* c = v->getComponent<sc_CarroCTRL>();
        if (!c || v->destroyPending()) continue;
        // Recognised by creation number, since the objects of the first run are gone and these are
        // new ones made in the same order.
        if (std::find(envolvidos_.begin(), envolvidos_.end(), c->numeroCriado) == envolvidos_.end()) continue;
        GameObject* o = raiz(v);
        auto it = std::find_if(marcas_.begin(), marcas_.end(), [&](const Marca& m) { return m.objeto.get() == o; });
        std::vector<MeshRenderer*> rs;
        o->getComponentsInChildren<MeshRenderer>(rs);
        // The original emissions are saved once, before the first glow is written; saving them on
        // a later frame would keep the glow as the original.
        if (it == marcas_.end()) {
            Marca m;
            m.objeto = o;
            for (MeshRenderer* mr : rs) {
                std::vector<Color> e;
                for (const Material& mat : mr->materials) e.push_back(mat.emission);
                m.emissoes.push_back(std::move(e));
            }
            marcas_.push_back(std::move(m));
        }
        for (MeshRenderer* mr : rs)
            for (Material& mat : mr->materials) mat.emission = brilho;
    }
}

// Undoes what preparaMostra and marcaEnvolvidos changed on the board, so the game goes back to the
// player with its own view and colours.
void sc_ReplayCtrl::terminaMostra(World& w) {
    if (GameObject* c = camera_.get()) c->transform().setPositionAndRotation(cameraPos_, cameraRot_);
    camera_ = nullptr;
    if (GameObject* l = legenda_.get()) w.destroy(l);
    legenda_ = nullptr;
    for (Marca& m : marcas_) {
        GameObject* o = m.objeto.get();
        // A marked vehicle may have left the board during the show.
        if (!o) continue;
        std::vector<MeshRenderer*> rs;
        o->getComponentsInChildren<MeshRenderer>(rs);
        // Renderers and materials are matched by position with the saved lists, and both limits
        // are checked in case their number has changed since.
        for (size_t i = 0; i < rs.size() && i < m.emissoes.size(); ++i)
            for (size_t j = 0; j < rs[i]->materials.size() && j < m.emissoes[i].size(); ++j)
                rs[i]->materials[j].emission = m.emissoes[i][j];
    }
    // Counted before the list is cleared, for the trace written when the game is back.
    marcados_ = static_cast<int>(marcas_.size());
    marcas_.clear();
}

// Finds the folder beside the save: "saves/prefs.txt" gives "saves/replays", and a bare
// "prefs.txt" gives "./replays". A store without a path gives an empty string, which the two
// functions below pass on.
std::string sc_ReplayCtrl::pastaReplays(const PreferenceStore& prefs) {
    const std::string& p = prefs.path();
    if (p.empty()) return {};
    const size_t slash = p.rfind('/');
    return (slash == std::string::npos ? std::string(".") : p.substr(0, slash == 0 ? 1 : slash)) + "/replays";
}

std::string sc_ReplayCtrl::arquivoCidade(const PreferenceStore& prefs, int city) {
    const std::string pasta = pastaReplays(prefs);
    return pasta.empty() ? pasta : pasta + "/survival-city" + std::to_string(city) + ".txt";
}

// Level 7 gives "challenge-level07.txt", so the files sort in level order.
std::string sc_ReplayCtrl::arquivoNivel(const PreferenceStore& prefs, int level) {
    const std::string pasta = pastaReplays(prefs);
    return pasta.empty() ? pasta : pasta + "/challenge-level" + doisDigitos(level) + ".txt";
}

// Reads the whole file and hands its text to the parser. On failure the result is empty and error
// names the path; AssisteArquivo builds its refusal on that.
std::optional<Replay> sc_ReplayCtrl::LeArquivo(const std::string& path, std::string& error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        error = "cannot read '" + path + "'";
        return std::nullopt;
    }
    std::ostringstream ss;
    ss << f.rdbuf();
    std::string why;
    auto r = parseReplay(ss.str(), why);
    if (!r) error = path + ": " + why;
    return r;
}

// Writes the text form that LeArquivo reads back; on false the caller takes the reason from error.
bool sc_ReplayCtrl::GravaArquivo(const std::string& path, const Replay& r, std::string& error) {
    return writeFileReplacing(path, formatReplay(r), error);
}
