/*
 * Turns what a vehicle body touches into state on its controller, score and crashes. Start takes
 * the controller from the body's parent, and without one the trigger and collision handlers do
 * nothing. The trigger handlers keep areaDeColisao and numRuaAtual up to date; OnCollisionEnter
 * then compares them between the two vehicles to tell a crash from ordinary contact, and Explosao
 * pushes the bodies nearby.
 */
#include "traffic/sc_ChecaColisao.h"

#include <algorithm>

#include "core/GlobalVar.h"
#include "core/sc_GameCtrl.h"
#include "core/sc_StarsBonus.h"
#include "core/sc_TimeBar.h"
#include "devices/sc_PiscaCruzEmergency.h"
#include "platform/Physics.h"
#include "platform/World.h"
#include "traffic/sc_CarCreator.h"
#include "traffic/sc_CarroCTRL.h"

void sc_ChecaColisao::Start() {
    if (GameObject* holder = transform().parent()) carCtrl = holder->getComponent<sc_CarroCTRL>();
    if (GameObject* cc = world().find("CarCreator")) carCreator = cc->getComponent<sc_CarCreator>();
}

void sc_ChecaColisao::OnTriggerEnter(Collider& other) {
    sc_CarroCTRL* ctrl = carCtrl.get();
    if (!ctrl) return;
    GameObject* o = other.gameObject();
    const std::string& tag = o->tag();

    if (tag == "AreaDeColisao") ctrl->areaDeColisao = true;

    if (tag == "FinalRua") {
        // After game over the vehicle is still removed at the street's end, but no longer scores.
        // An emergency vehicle is worth two points: a score of 10 becomes 12.
        if (!sc_GameCtrl::gameOver) {
            sc_GameCtrl::score += 1;
            if (ctrl->emergencyCar) {
                sc_GameCtrl::emergencyScore += 1;
                sc_GameCtrl::score += 1;
            }
        }
        destroy(ctrl->gameObject());
    }

    if (tag == "StopTimer") {
        // A path may run on through another street's StopTimer: the car leaves its lane's count once.
        if (!ctrl->saiuDaFaixa) {
            ctrl->saiuDaFaixa = true;
            if (sc_CarCreator* cc = carCreator.get()) cc->contaNaFaixa(ctrl->numRuaCriado, ctrl->numFaixa, -1);
        }
        if (ctrl->emergencyCar && !sc_GameCtrl::gameOver) {
            if (auto* barra = gameObject()->getComponentInChildren<sc_TimeBar>(true)) barra->stopTimer = true;
            if (GlobalVar::timerOn) {
                // The bonus stops at 99: 90 becomes 96, and the next 6 give 99 rather than 102.
                sc_GameCtrl::timeBonus = std::min(99, sc_GameCtrl::timeBonus + 6);
                sc_StarsBonus::frame = 0;
            }
        }
    }

    if (tag == "TimerOn" && ctrl->emergencyCar)
        if (auto* barra = gameObject()->getComponentInChildren<sc_TimeBar>(true)) barra->stopTimer = false;

    if (tag == "Rua01") ctrl->numRuaAtual = 0;
    if (tag == "Rua02") ctrl->numRuaAtual = 1;
    if (tag == "Rua03") ctrl->numRuaAtual = 2;

    if (ctrl->emergencyCar && tag == "CruzEmergencia")
        if (auto* cruz = o->getComponent<sc_PiscaCruzEmergency>()) cruz->liga = false;
}

void sc_ChecaColisao::OnTriggerExit(Collider& other) {
    sc_CarroCTRL* ctrl = carCtrl.get();
    if (ctrl && other.gameObject()->compareTag("AreaDeColisao")) ctrl->areaDeColisao = false;
}

void sc_ChecaColisao::OnCollisionEnter(const Collision& c) {
    if (sc_GameCtrl::gameOver) return;
    sc_CarroCTRL* ctrl = carCtrl.get();
    if (!ctrl || !c.gameObject) return;
    if (c.gameObject->compareTag("Veiculo")) {
        GameObject* outroHolder = c.gameObject->transform().parent();
        sc_CarroCTRL* outro = outroHolder ? outroHolder->getComponent<sc_CarroCTRL>() : nullptr;
        if (!outro) return;
        // Contact within a queue is no crash: both vehicles must be inside a collision area and
        // differ in the street they were created on as well as the one they are on now. Two
        // vehicles created on street 0 can touch at a junction without effect.
        if (ctrl->areaDeColisao && outro->areaDeColisao && ctrl->numRuaAtual != outro->numRuaAtual &&
            ctrl->numRuaCriado != outro->numRuaCriado) {
            ctrl->colisao = true;
            Explosao();
        }
    } else if (c.gameObject->compareTag("Trem")) {
        ctrl->colisao = true;
        ctrl->colisaoTrem = true;
        Explosao();
    }
}

void sc_ChecaColisao::Explosao() {
    sc_CarroCTRL* ctrl = carCtrl.get();
    Rigidbody* proprio = getComponent<Rigidbody>();
    if (!proprio) proprio = getComponentInParent<Rigidbody>();
    // The push grows with this vehicle's own speed: a baseSpeed of 4 gives a force of 8, and a
    // standing vehicle or a missing controller gives 0.
    const float forca = 2.0f * (ctrl ? ctrl->baseSpeed : 0.0f);
    // The search and the push share this centre, which falls back to the transform when neither
    // the body nor its parents have a Rigidbody.
    const Vec3 centro = proprio ? proprio->position() : transform().position();
    for (Collider* col : world().physics().overlapSphere(centro, 1.0f)) {
        Rigidbody* rb = col->attachedRigidbody();
        if (!rb) continue;
        // Vehicles ride their paths on kinematic bodies; a crash sets the pushed vehicles free so
        // that the push shows. Anything else (the train) keeps its own motion.
        if (rb->gameObject()->compareTag("Veiculo")) rb->setKinematic(false);
        rb->addExplosionForce(forca, centro, 1.0f, 3.0f);
    }
}
