/*
 * All help and bonus texts are switched off first, then one of each is switched on.
 */
#include "frontend/sc_HelpCtrl.h"

#include "core/GlobalVar.h"
#include "frontend/sc_MenuCtrl.h"
#include "platform/Render.h"

void sc_HelpCtrl::ApagaMsn() {
    for (size_t i = 0; i < txtHelps.size(); ++i) {
        if (txtHelps[i]) txtHelps[i]->setEnabled(false);
        // txtBunus has only two entries, so the index test must come before the access.
        if (i <= 1 && txtBunus[i]) txtBunus[i]->setEnabled(false);
    }
}

void sc_HelpCtrl::Awake() {
    ApagaMsn();
    const bool pt = GlobalVar::portugues();
    const bool desafio = GlobalVar::menuAtual == sc_MenuCtrl::Challenge;
    const size_t bonus = pt ? 0 : 1;
    // The page gives 0 or 2 and the language 0 or 1: English from another page is 2 + 1 = 3.
    const size_t ajuda = (desafio ? 0 : 2) + (pt ? 0 : 1);
    if (txtBunus[bonus]) txtBunus[bonus]->setEnabled(true);
    if (txtHelps[ajuda]) txtHelps[ajuda]->setEnabled(true);
    for (Ref<UiText>& l : legendasPt)
        if (l) l->setEnabled(pt);
    for (Ref<UiText>& l : legendasEn)
        if (l) l->setEnabled(!pt);
}
