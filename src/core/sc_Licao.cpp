/*
 * Runs the lesson as a small state machine: Update watches the board for the current step's
 * condition, and vai enters the next step with its text, target and trace. The two light steps
 * hold the time scale at 0 through segura, and marca moves the ring over the step's target.
 * termina, reached from Pular or Ok, releases the time, records the lesson as seen and destroys
 * the object. A game over also ends the lesson, but without recording it.
 */
#include "core/sc_Licao.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/GlobalVar.h"
#include "core/sc_GameCtrl.h"
#include "core/sc_GravaDados.h"
#include "core/sc_ReplayCtrl.h"
#include "devices/sc_SemaforosCtrl.h"
#include "platform/Prefs.h"
#include "platform/Render.h"
#include "platform/World.h"
#include "traffic/sc_CarroCTRL.h"

namespace {
struct Texto {
    const char* en;
    const char* pt;
};
const Texto kFechar{"Tap the light's button to close it:\nred stops its street.",
                    "Toque no botão do semáforo para fechá-lo:\no vermelho para a rua dele."};
const Texto kAbrir{"Tap it again to open it:\ngreen lets its street go.",
                   "Toque de novo para abri-lo:\no verde libera a rua."};
const Texto kTrafego{"Cars of crossing streets crash in a junction:\nclose one street while the other goes.",
                     "Carros de ruas que se cruzam batem no cruzamento:\nfeche uma rua enquanto a outra passa."};
const Texto kEmergencia{"An emergency vehicle! Keep its way open and\nlet it through before its bar runs out.",
                        "Um veículo de emergência! Deixe o caminho livre\ne deixe-o passar antes que a barra acabe."};
const Texto kBarreira{
    "Where a railway crosses the streets: when the bell\nrings, tap the barrier's button to lower it.",
    "Onde a ferrovia cruza as ruas: quando o sino tocar,\ntoque no botão da cancela para baixá-la."};

const char* em(const Texto& t) { return GlobalVar::portugues() ? t.pt : t.en; }

const char* nomeDoPasso(sc_Licao::Passo p) {
    switch (p) {
        case sc_Licao::Passo::Espera: return "wait";
        case sc_Licao::Passo::Fechar: return "close";
        case sc_Licao::Passo::Abrir: return "open";
        case sc_Licao::Passo::Trafego: return "traffic";
        case sc_Licao::Passo::Emergencia: return "emergency";
        case sc_Licao::Passo::Barreira: return "barrier";
        case sc_Licao::Passo::Fim: return "done";
    }
    return "";
}
}  // namespace

bool sc_Licao::deveMostrar() { return GlobalVar::gameMode == 0 && GlobalVar::levelNum == 1 && !GlobalVar::licaoVista; }

void sc_Licao::Awake() {
    const bool pt = GlobalVar::portugues();
    if (textoPular) textoPular->text = pt ? "Pular lição" : "Skip lesson";
    if (textoOk) textoOk->text = "OK";
    if (btOk) btOk->setActive(false);
    if (marcador) marcador->setActive(false);
    if (texto) texto->text.clear();
}

void sc_Licao::Update() {
    // destroy may leave the object updating for a while, so a finished lesson does nothing more.
    if (passo == Passo::Fim) return;
    // A game that ends during the lesson takes the lesson with it; it comes again next time.
    if (sc_GameCtrl::gameOver) {
        // Released before the object goes, as nothing else would undo a time scale this lesson had
        // set to 0.
        segura(false);
        passo = Passo::Fim;
        destroy(gameObject());
        return;
    }
    switch (passo) {
        case Passo::Espera:
            // Seen meanwhile (the bot takes over the game): nothing to teach.
            if (GlobalVar::licaoVista) {
                passo = Passo::Fim;
                destroy(gameObject());
                break;
            }
            // The goal sign comes first; the lesson starts once it has been closed.
            if (!GlobalVar::pausaOn) vai(Passo::Fechar);
            break;
        case Passo::Fechar:
        case Passo::Abrir: {
            // The light is looked up through its reference each frame; if there is none, both
            // light steps are passed over and the lesson goes on with the traffic.
            sc_SemaforosCtrl* l = luz.get();
            if (!l) {
                vai(Passo::Trafego);
                break;
            }
            // Asked again every frame: segura does nothing during a pause and UnPause sets the
            // scale to 1, so the next Update has to stop the time again.
            segura(true);
            marca(l->gameObject());
            // The state of the light is tested, not the tap, so a light that is already closed
            // when the step begins completes it on the next Update.
            if (passo == Passo::Fechar && l->status == sc_SemaforosCtrl::fechado) vai(Passo::Abrir);
            else if (passo == Passo::Abrir && l->status == sc_SemaforosCtrl::aberto) vai(Passo::Trafego);
            break;
        }
        case Passo::Trafego:
            if (GameObject* v = veiculoDeEmergencia()) {
                alvoEmergencia = v;
                vai(Passo::Emergencia);
            }
            break;
        case Passo::Emergencia:
            // The count is compared with the one taken by vai on entering the step. With 2 at the
            // start, a 3 completes it, whichever emergency vehicle raised it.
            if (sc_GameCtrl::emergencyScore > emergenciasNoInicio) {
                vai(Passo::Barreira);
                break;
            }
            // If the marked vehicle is gone without raising the count, another one is looked for
            // each frame; until one is found, marca gets null and hides the ring.
            if (!alvoEmergencia) alvoEmergencia = veiculoDeEmergencia();
            marca(alvoEmergencia.get());
            break;
        case Passo::Barreira:
        case Passo::Fim: break;
    }
}

// Enters a step: sets passo, does the step's one-time work and shows its words. Espera and Fim
// have no words, so the text stays as it was.
void sc_Licao::vai(Passo p) {
    passo = p;
    const Texto* t = nullptr;
    switch (p) {
        case Passo::Fechar: {
            GameObject* b = world().find("BotaoSemaforo01");
            luz = b ? b->getComponent<sc_SemaforosCtrl>() : nullptr;
            // Without a usable light under that name, the first active one that is not about to be
            // destroyed serves for the lesson.
            if (!luz)
                for (GameObject* o : world().objects())
                    if (auto* c = o->getComponent<sc_SemaforosCtrl>();
                        c && o->activeInHierarchy() && !o->destroyPending()) {
                        luz = c;
                        break;
                    }
            t = &kFechar;
            break;
        }
        case Passo::Abrir: t = &kAbrir; break;
        case Passo::Trafego:
            // The traffic step needs moving cars, so the hold of the light steps ends here, also
            // when they were passed over.
            segura(false);
            marca(nullptr);
            t = &kTrafego;
            break;
        case Passo::Emergencia:
            emergenciasNoInicio = sc_GameCtrl::emergencyScore;
            marca(alvoEmergencia.get());
            t = &kEmergencia;
            break;
        case Passo::Barreira:
            marca(nullptr);
            if (btOk) btOk->setActive(true);
            t = &kBarreira;
            break;
        case Passo::Espera:
        case Passo::Fim: break;
    }
    if (texto && t) texto->text = em(*t);
    if (world().tracing()) world().trace("lesson", {{"step", std::string(nomeDoPasso(p))}});
}

// Holds or frees the time scale. segurando remembers whether this lesson stopped the time, so a
// release changes the scale only after a hold of its own. During a pause neither is touched, and
// UnPause sets the scale to 1 by itself.
void sc_Licao::segura(bool parado) {
    // The pause screen owns the time scale while it is up.
    if (GlobalVar::pausaOn) return;
    if (parado) {
        world().setTimeScale(0);
    } else if (segurando) {
        world().setTimeScale(1);
    }
    segurando = parado;
}

// Places the ring over an object of the world, or hides it when there is no target or no main
// camera.
void sc_Licao::marca(GameObject* alvo) {
    GameObject* m = marcador.get();
    if (!m) return;
    Camera* cam = world().mainCamera();
    if (!alvo || !cam) {
        m->setActive(false);
        return;
    }
    const Resolution sz = world().screenSize();
    const Vec3 p = cam->worldToScreenPoint(alvo->transform().position());
    // The interface is laid out for 1280 by 720 and scaled by the smaller ratio. On a 1920 by 1080
    // screen s is 1.5, so a screen point at x 960, y 810 becomes the offset 640, 180; y is flipped
    // because the offset counts from the top.
    const float s = std::min(static_cast<float>(sz.width) / 1280.0f, static_cast<float>(sz.height) / 720.0f);
    if (auto* r = m->getComponent<UiRect>()) {
        r->anchor = Vec2(0.0f);
        r->offset = Vec2(p.x / s, (static_cast<float>(sz.height) - p.y) / s);
    }
    // A target behind the camera still projects to a screen point, so the ring is shown only for a
    // positive depth.
    m->setActive(p.z > 0);
}

GameObject* sc_Licao::veiculoDeEmergencia() const {
    for (GameObject* o : world().objects()) {
        if (o->destroyPending() || !o->activeInHierarchy()) continue;
        if (auto* c = o->getComponent<sc_CarroCTRL>(); c && c->emergencyCar) return o;
    }
    return nullptr;
}

// Common end of a skipped and a completed lesson. The time is released first, while segurando
// still tells whether the lesson holds it.
void sc_Licao::termina(bool pulada) {
    segura(false);
    passo = Passo::Fim;
    if (world().tracing()) world().trace("lesson", {{"step", pulada ? "skipped" : "done"}});
    // A game played again keeps the save as it is (the state before it comes back afterwards).
    if (sc_ReplayCtrl::assistindo) GlobalVar::licaoVista = true;
    else sc_GravaDados::GravaLicaoVista(world().prefs());
    destroy(gameObject());
}

void sc_Licao::Pular() {
    // A second press before the object is gone finds Fim and does not save again.
    if (passo != Passo::Fim) termina(true);
}

void sc_Licao::Ok() {
    if (passo == Passo::Barreira) termina(false);
}
