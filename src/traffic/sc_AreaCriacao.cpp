/*
 * Turns trigger contacts into one street's podeCriar flag, in both spawners alike: a vehicle's
 * stay calls clear it and its exit sets it again.
 */
#include "traffic/sc_AreaCriacao.h"

#include "platform/Physics.h"
#include "traffic/sc_CarCreator.h"
#include "traffic/sc_CarroCTRL.h"
#include "traffic/sc_EmegencyCarCreator.h"

void sc_AreaCriacao::OnTriggerStay(Collider& other) { marca(other, false); }
void sc_AreaCriacao::OnTriggerExit(Collider& other) { marca(other, true); }

void sc_AreaCriacao::marca(Collider& other, bool livre) {
    GameObject* o = other.gameObject();
    if (!o->compareTag("Veiculo")) return;
    auto* ctrl = o->getComponentInParent<sc_CarroCTRL>();
    // Vehicles created on another street do not count, even while inside. The sign check must
    // precede the conversion to size_t, where -1 would become a huge index.
    if (!ctrl || ctrl->numRuaCriado != numRuaArea || numRuaArea < 0) return;
    const auto r = static_cast<size_t>(numRuaArea);
    // Either spawner may be missing from a scene: only the present one is told.
    if (sc_CarCreator* c = carCreator.get())
        if (r < c->podeCriar.size()) c->podeCriar[r] = livre;
    if (sc_EmegencyCarCreator* e = eCarCreator.get())
        if (r < e->podeCriar.size()) e->podeCriar[r] = livre;
}
