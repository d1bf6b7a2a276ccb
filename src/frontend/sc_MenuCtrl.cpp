#include "frontend/sc_MenuCtrl.h"

#include <algorithm>

#include "ads/MyAds.h"
#include "core/GlobalVar.h"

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
        return;
    }
    if (menuAtual == lastMenu) return;
    if (auto* som = getComponent<AudioSource>()) som->play();
    if (const int p = posteDaPagina(lastMenu); p >= 0) {
        numPosteReduz = p;
        reduzPoste = true;
        size = p < static_cast<int>(posteSize.size()) ? posteSize[static_cast<size_t>(p)] : Vec3(0.0f);
    }
    if (const int p = posteDaPagina(menuAtual); p >= 0) numPosteCresce = p;
    lastMenu = menuAtual;
    GlobalVar::lastMenu = lastMenu;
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
