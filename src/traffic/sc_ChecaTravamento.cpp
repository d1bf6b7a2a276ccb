#include "traffic/sc_ChecaTravamento.h"

#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>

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
    Busca b;
    return anel(w, b);
}

std::vector<sc_CarroCTRL*> sc_ChecaTravamento::anel(const World& w, Busca& b) {
    std::vector<sc_CarroCTRL*>& carros = b.carros;
    carros.clear();
    for (GameObject* o : w.objectsWith<sc_CarroCTRL>())
        if (!o->destroyPending())
            if (auto* c = o->getComponent<sc_CarroCTRL>()) carros.push_back(c);
    const int n = static_cast<int>(carros.size());
    // Each vehicle's place in the list, found by address; a vehicle waited for that is not in
    // the list (one on its way out) waits for nobody itself: a walk ends there.
    b.ordem.clear();
    for (int k = 0; k < n; ++k) b.ordem.emplace_back(carros[static_cast<size_t>(k)], k);
    const auto antes = [](const std::pair<sc_CarroCTRL*, int>& x, sc_CarroCTRL* y) {
        return std::less<>{}(x.first, y);
    };
    std::sort(b.ordem.begin(), b.ordem.end(), [&](const auto& x, const auto& y) { return antes(x, y.first); });
    auto lugar = [&](sc_CarroCTRL* c) {
        auto it = std::lower_bound(b.ordem.begin(), b.ordem.end(), c, antes);
        return it != b.ordem.end() && it->first == c ? it->second : -1;
    };
    b.proximo.assign(carros.size(), -1);
    for (int k = 0; k < n; ++k)
        if (sc_CarroCTRL* p = esperaPor(carros[static_cast<size_t>(k)])) b.proximo[static_cast<size_t>(k)] = lugar(p);
    // Each vehicle waits for at most one other: follow the chain from every vehicle, marking the
    // walk it was first reached on; meeting a vehicle of the same walk closes a ring.
    b.passeio.assign(carros.size(), -1);
    for (int i = 0; i < n; ++i) {
        int k = i;
        while (k >= 0 && b.passeio[static_cast<size_t>(k)] < 0) {
            b.passeio[static_cast<size_t>(k)] = i;
            k = b.proximo[static_cast<size_t>(k)];
        }
        if (k >= 0 && b.passeio[static_cast<size_t>(k)] == i) {
            std::vector<sc_CarroCTRL*> ring{carros[static_cast<size_t>(k)]};
            for (int d = b.proximo[static_cast<size_t>(k)]; d != k; d = b.proximo[static_cast<size_t>(d)])
                ring.push_back(carros[static_cast<size_t>(d)]);
            return ring;
        }
    }
    return {};
}

void sc_ChecaTravamento::Start() {
    // The look's lists keep their room from look to look; taken here, a busier moment later on
    // finds it ready.
    const size_t n = sc_CarroCTRL::kListaReservada;
    busca_.carros.reserve(n);
    busca_.ordem.reserve(n);
    busca_.proximo.reserve(n);
    busca_.passeio.reserve(n);
}

void sc_ChecaTravamento::Update() {
    if (sc_GameCtrl::gameOver) return;
    proximaOlhada_ -= deltaTime();
    if (proximaOlhada_ > 0) return;
    proximaOlhada_ = kIntervalo;
    const std::vector<sc_CarroCTRL*> ring = anel(world(), busca_);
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
