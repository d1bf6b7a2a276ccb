/*
 * Sets the controller's driving status from the stop zone the sensor is in. As long as the sensor
 * stays inside, the zone's status is read again on each call, so a change takes effect without
 * leaving and entering anew.
 */
#include "traffic/sc_ChecaSinal.h"

#include "devices/sc_Bloqueio.h"
#include "devices/sc_Paciencia.h"
#include "platform/Physics.h"
#include "traffic/sc_CarroCTRL.h"

void sc_ChecaSinal::Start() {
    // The controller sits two levels up: the sensor's parent is the body, and the body's parent is
    // the holder.
    GameObject* corpo = transform().parent();
    if (corpo && corpo->transform().parent()) carroCtrl = corpo->transform().parent()->getComponent<sc_CarroCTRL>();
}

void sc_ChecaSinal::OnTriggerStay(Collider& other) {
    GameObject* o = other.gameObject();
    if (o->name() != "Bloqueio") return;
    sc_CarroCTRL* ctrl = carroCtrl.get();
    auto* bloqueio = o->getComponent<sc_Bloqueio>();
    if (!ctrl || !bloqueio) return;
    if (bloqueio->status) {
        if (auto* paciencia = o->getComponent<sc_Paciencia>()) paciencia->veiculoEsperando();
        // A vehicle already standing keeps Parado; setting Freiando again would put it back into
        // braking.
        if (ctrl->status != sc_CarroCTRL::Parado) {
            ctrl->status = sc_CarroCTRL::Freiando;
            ctrl->nivelFreio = 17;
        }
    } else if (ctrl->status == sc_CarroCTRL::Parado || ctrl->status == sc_CarroCTRL::Freiando) {
        ctrl->status = sc_CarroCTRL::Acelerando;
    }
}

void sc_ChecaSinal::OnTriggerExit(Collider& other) {
    if (other.gameObject()->name() != "Bloqueio") return;
    if (auto* paciencia = other.gameObject()->getComponent<sc_Paciencia>()) paciencia->veiculoPassou();
    sc_CarroCTRL* ctrl = carroCtrl.get();
    if (ctrl && (ctrl->status == sc_CarroCTRL::Freiando || ctrl->status == sc_CarroCTRL::Parado))
        ctrl->status = sc_CarroCTRL::Acelerando;
}
