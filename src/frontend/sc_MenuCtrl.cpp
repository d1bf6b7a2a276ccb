#include "frontend/sc_MenuCtrl.h"

#include <algorithm>

#include "ads/MyAds.h"
#include "core/GlobalVar.h"
#include "platform/Audio.h"
#include "platform/World.h"

int sc_MenuCtrl::posteDaPagina(menu m) {
    switch (m) {
        case Principal: return 0;
        case Survival: return 1;
        case Challenge: return 2;
        case Cities: return 3;
        default: return -1;
    }
}

GameObject* sc_MenuCtrl::poste(int i) const {
    if (i < 0 || i >= static_cast<int>(posteMenu.size())) return nullptr;
    return posteMenu[static_cast<size_t>(i)].get();
}

void sc_MenuCtrl::Awake() {
    placaSelectCid = world().findIncludingInactive("PlacaSelect");
    if (placaSelectCid) placaSelectCid->setActive(false);

    posteSize.assign(posteMenu.size(), Vec3(0.0f));
    for (size_t i = 0; i < posteMenu.size(); ++i)
        if (posteMenu[i]) posteSize[i] = posteMenu[i]->transform().localScale();

    if (GlobalVar::priVez) {
        menuAtual = Principal;
        lastMenu = Principal;
        GlobalVar::menuAtual = menuAtual;
        GlobalVar::lastMenu = lastMenu;
        reduzPoste = false;
        crescePoste = false;
        GlobalVar::priVez = false;
    } else {
        menuAtual = static_cast<menu>(GlobalVar::menuAtual);
        lastMenu = static_cast<menu>(GlobalVar::lastMenu);
    }
    MudaMenu(true);
    MyAds::ShowVideo(world());
}

void sc_MenuCtrl::MudaMenu(bool priVez) {
    if (priVez) {
        const int atual = posteDaPagina(menuAtual);
        for (int i = 0; i < 4; ++i)
            if (GameObject* p = poste(i); p && i != atual) p->transform().setLocalScale(Vec3(0.0f));
        // The city sign belongs to the Cities pole whenever it stands full size, also when the
        // menu reopens on that page (after Help): it is the page's only way back.
        if (menuAtual == Cities && placaSelectCid) placaSelectCid->setActive(true);
        return;
    }
    if (menuAtual == lastMenu) return;
    if (auto* som = getComponent<AudioSource>()) som->play();

    // The pole on screen now, and its scale: the one mid-shrink or mid-grow, else the last page's.
    int naTela = posteDaPagina(lastMenu);
    Vec3 escala = naTela >= 0 && naTela < static_cast<int>(posteSize.size()) ? posteSize[static_cast<size_t>(naTela)]
                                                                             : Vec3(0.0f);
    if (reduzPoste) {
        naTela = numPosteReduz;
        escala = size;
    } else if (crescePoste) {
        naTela = numPosteCresce;
        escala = size;
    }
    // A change in the middle of an animation folds away every other pole at once, so that only
    // one pole stands at any time.
    if (reduzPoste || crescePoste)
        for (int i = 0; i < 4; ++i)
            if (GameObject* p = poste(i); p && i != naTela) p->transform().setLocalScale(Vec3(0.0f));

    const int novo = posteDaPagina(menuAtual);
    if (naTela >= 0 && naTela == novo) {
        // Back to the page whose pole is on screen: it grows again from where it stands.
        reduzPoste = false;
        crescePoste = true;
        size = escala;
    } else if (naTela >= 0) {
        numPosteReduz = naTela;
        reduzPoste = true;
        crescePoste = false;
        size = escala;
    }
    if (novo >= 0) numPosteCresce = novo;
    lastMenu = menuAtual;
    GlobalVar::lastMenu = lastMenu;
}

bool sc_MenuCtrl::Tocavel(const Behaviour& placa) {
    const GameObject* o = placa.gameObject();
    for (GameObject* c : placa.world().objects()) {
        const auto* ctrl = c->getComponent<sc_MenuCtrl>();
        if (!ctrl) continue;
        for (int i = 0; i < 4; ++i) {
            const GameObject* p = ctrl->poste(i);
            if (!p) continue;
            for (const GameObject* a = o; a; a = a->transform().parent())
                if (a == p) return i == posteDaPagina(menuAtual);
        }
        return true;
    }
    return true;
}

void sc_MenuCtrl::Update() {
    MudaMenu(false);
    if (reduzPoste) ReduzPoste();
    if (crescePoste) CrescePoste();
}

void sc_MenuCtrl::ReduzPoste() {
    if (placaSelectCid) placaSelectCid->setActive(false);
    if (GameObject* p = poste(numPosteReduz)) p->transform().setLocalScale(size);
    for (int k = 0; k < 3; ++k) size[k] = std::max(0.0f, size[k] - kPasso);
    if (size.x == 0.0f && size.y == 0.0f && size.z == 0.0f) {
        // The step shows the scale before its change; at the end the pole is folded away whole
        // rather than left standing at a sliver of its size.
        if (GameObject* p = poste(numPosteReduz)) p->transform().setLocalScale(size);
        reduzPoste = false;
        crescePoste = true;
        size = Vec3(0.0f);
    }
}

void sc_MenuCtrl::CrescePoste() {
    const Vec3 full = numPosteCresce >= 0 && numPosteCresce < static_cast<int>(posteSize.size())
                          ? posteSize[static_cast<size_t>(numPosteCresce)]
                          : Vec3(0.0f);
    if (GameObject* p = poste(numPosteCresce)) p->transform().setLocalScale(size);
    for (int k = 0; k < 3; ++k) size[k] = std::min(full[k], size[k] + kPasso);
    if (size == full) {
        if (GameObject* p = poste(numPosteCresce)) p->transform().setLocalScale(full);  // all the way up
        crescePoste = false;
        if (menuAtual == Cities && placaSelectCid) placaSelectCid->setActive(true);
    }
}
