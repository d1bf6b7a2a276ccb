#include "traffic/sc_ChecaCarroFrente.h"

#include "core/sc_GameCtrl.h"
#include "platform/Physics.h"
#include "traffic/sc_CarroCTRL.h"

void sc_ChecaCarroFrente::Start() {
    GameObject* corpo = transform().parent();
    if (corpo) pontoFrente = corpo->transform().find("PontoFrente");
    if (GameObject* pf = pontoFrente.get()) {
        Vec3 p = transform().position();
        p.z = pf->transform().position().z - 0.3f;
        transform().setPosition(p);
    }
    if (corpo && corpo->transform().parent()) esteCarroCtrl = corpo->transform().parent()->getComponent<sc_CarroCTRL>();
    if (sc_CarroCTRL* este = esteCarroCtrl.get()) este->poeParte(*this);
}

void sc_ChecaCarroFrente::Confere() {
    sc_CarroCTRL* este = esteCarroCtrl.get();
    if (!este) return;
    if (!carroFrente && este->carroFrente && este->status != sc_CarroCTRL::Andando) {
        este->status = sc_CarroCTRL::Acelerando;
        este->carroFrente = false;
    }
}

sc_ChecaCarroFrente* sc_ChecaCarroFrente::sensorDe(GameObject& outro) {
    // A body carries one sensor; the one found when the body was first seen stands while it is
    // still there and active, else it is looked for again.
    sc_ChecaCarroFrente* s = vistoSensor_.get();
    if (!s || !s->gameObject()->activeInHierarchy() || !outro.activeInHierarchy()) {
        s = outro.getComponentInChildren<sc_ChecaCarroFrente>();
        vistoSensor_ = s;
    }
    return s;
}

void sc_ChecaCarroFrente::OnTriggerStay(Collider& other) {
    GameObject* outro = other.gameObject();
    if (!outro->compareTag("Veiculo")) return;
    sc_CarroCTRL* este = esteCarroCtrl.get();
    GameObject* pf = pontoFrente.get();
    if (!este || !pf) return;
    if (visto_.get() != outro) {
        visto_ = outro;
        vistoCtrl_ = outro->getComponentInParent<sc_CarroCTRL>();
        vistoTraseiro_ = outro->transform().find("PontoTraseiro");
        vistoSensor_ = nullptr;
    }
    sc_CarroCTRL* frente = vistoCtrl_.get();
    // Two vehicles that each have the other ahead (a turn that cuts across the next lane) would
    // wait for each other for ever: the one further into the crossing drives on.
    if (GameObject* corpo = transform().parent(); frente && corpo && este->status != sc_CarroCTRL::Andando)
        if (sc_ChecaCarroFrente* sensorOutro = sensorDe(*outro);
            sensorOutro && sensorOutro->carroFrente.get() == corpo) {
            const Vec3 eu = corpo->transform().position(), ele = outro->transform().position();
            const float aMinhaFrente = glm::dot(ele - eu, corpo->transform().forward());
            const float aFrenteDele = glm::dot(eu - ele, outro->transform().forward());
            const bool euVou = aMinhaFrente < aFrenteDele ||
                               (aMinhaFrente == aFrenteDele && corpo->handle().index < outro->handle().index);
            if (euVou) {
                if (carroFrente.get() == outro) {
                    carroFrente = nullptr;
                    este->carroFrente = false;
                    este->status = sc_CarroCTRL::Acelerando;
                }
                return;
            }
        }
    carroFrente = outro;
    if (!frente) return;
    // Crossing traffic met in a junction is left to the crash rule. Only a vehicle this one could
    // crash with counts as crossing: one of its own street that has already turned into the next
    // street, or one of another street that has joined this one's road, is still a vehicle ahead
    // to keep behind, or this one would drive through it.
    if (este->areaDeColisao && frente->areaDeColisao && este->numRuaCriado != frente->numRuaCriado &&
        este->numRuaAtual != frente->numRuaAtual)
        return;

    este->carroFrente = true;
    if (este->maxSpeed > frente->maxSpeed) este->maxSpeed = frente->maxSpeed;

    // The gap to the rear of the vehicle ahead, worked out only when a rule below needs it (a
    // vehicle standing behind a standing one needs none).
    float gap = 0;
    bool medida = false;
    auto folga = [&] {
        if (!medida) {
            medida = true;
            GameObject* traseiro = vistoTraseiro_.get();
            const Vec3 pTras = traseiro ? traseiro->transform().position() : outro->transform().position();
            gap = glm::length(pTras - pf->transform().position());
        }
        return gap;
    };

    if (este->status != sc_CarroCTRL::Parado) {
        este->status = sc_CarroCTRL::Freiando;
        este->nivelFreio = 18;
        if (frente->status == sc_CarroCTRL::Parado && folga() < 0.8f) {
            este->status = sc_CarroCTRL::Parado;
            este->baseSpeed = 0;
        }
    }
    if (!sc_GameCtrl::gameOver && frente->baseSpeed > 0 && folga() > 5.0f) {
        if (frente->baseSpeed > este->baseSpeed) {
            este->status = sc_CarroCTRL::Acelerando;
        } else if (frente->status != sc_CarroCTRL::Freiando) {
            este->baseSpeed = frente->baseSpeed;
            este->status = sc_CarroCTRL::Andando;
        }
    }
}

void sc_ChecaCarroFrente::OnTriggerExit(Collider& other) {
    if (sc_GameCtrl::gameOver) return;
    if (!other.gameObject()->compareTag("Veiculo")) return;
    sc_CarroCTRL* este = esteCarroCtrl.get();
    if (!este) return;
    if (este->carroFrente || carroFrente) {
        este->status = sc_CarroCTRL::Acelerando;
        este->carroFrente = false;
        carroFrente = nullptr;
    }
}
