#include "traffic/sc_ChecaTravamento.h"

#include <nlohmann/json.hpp>
#include <unordered_map>

#include "core/sc_GameCtrl.h"
#include "platform/World.h"
#include "traffic/sc_CarroCTRL.h"
#include "traffic/sc_ChecaCarroFrente.h"
#include "traffic/sc_CruzamentoLivre.h"

namespace {

// The vehicle a standing vehicle waits for: the one beyond the junction it waits in front of, or
// the one its car-ahead sensor brakes it behind.
sc_CarroCTRL* esperaPor(sc_CarroCTRL* v) {
    if (v->status != sc_CarroCTRL::Parado) return nullptr;
    // Waiting in front of a junction for room behind a vehicle beyond it is waiting for that one.
    if (sc_CarroCTRL* alem = sc_CruzamentoLivre::esperaPor(*v);
        alem && alem != v && alem->status == sc_CarroCTRL::Parado)
        return alem;
    if (!v->carroFrente) return nullptr;
    auto* sensor = v->getComponentInChildren<sc_ChecaCarroFrente>();
    GameObject* frente = sensor ? sensor->carroFrente.get() : nullptr;
    if (!frente || frente->destroyPending()) return nullptr;
    sc_CarroCTRL* outro = frente->getComponentInParent<sc_CarroCTRL>();
    return outro && outro != v && outro->status == sc_CarroCTRL::Parado ? outro : nullptr;
}

}  // namespace

std::vector<sc_CarroCTRL*> sc_ChecaTravamento::anel(const World& w) {
    std::vector<sc_CarroCTRL*> carros;
    for (GameObject* o : w.objectsWith<sc_CarroCTRL>())
        if (!o->destroyPending())
            if (auto* c = o->getComponent<sc_CarroCTRL>()) carros.push_back(c);
    std::unordered_map<sc_CarroCTRL*, sc_CarroCTRL*> proximo;
    for (sc_CarroCTRL* c : carros)
        if (sc_CarroCTRL* p = esperaPor(c)) proximo[c] = p;
    // Each vehicle waits for at most one other: follow the chain from every vehicle, marking the
    // walk it was first reached on; meeting a vehicle of the same walk closes a ring.
    std::unordered_map<sc_CarroCTRL*, size_t> passeio;
    for (size_t i = 0; i < carros.size(); ++i) {
        sc_CarroCTRL* c = carros[i];
        while (c && !passeio.count(c)) {
            passeio[c] = i;
            auto it = proximo.find(c);
            c = it == proximo.end() ? nullptr : it->second;
        }
        if (c && passeio[c] == i) {
            std::vector<sc_CarroCTRL*> ring{c};
            for (sc_CarroCTRL* d = proximo[c]; d != c; d = proximo[d]) ring.push_back(d);
            return ring;
        }
    }
    return {};
}

void sc_ChecaTravamento::Update() {
    if (sc_GameCtrl::gameOver) return;
    proximaOlhada_ -= deltaTime();
    if (proximaOlhada_ > 0) return;
    proximaOlhada_ = kIntervalo;
    const std::vector<sc_CarroCTRL*> ring = anel(world());
    if (ring.empty()) {
        travadoDesde_ = -1.0;
        return;
    }
    if (travadoDesde_ < 0) travadoDesde_ = world().time();
    if (world().time() - travadoDesde_ < kTempo) return;
    sc_GameCtrl::Termina(world(), sc_GameCtrl::CausaFim::Travamento);
    if (world().tracing()) {
        nlohmann::json nomes = nlohmann::json::array();
        for (sc_CarroCTRL* c : ring) {
            GameObject* corpo = c->transform().childCount() ? c->transform().child(0) : nullptr;
            nomes.push_back(corpo ? corpo->name() : c->gameObject()->name());
        }
        world().trace("gridlock", {{"vehicles", nomes}});
    }
}
