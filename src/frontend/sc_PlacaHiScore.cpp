/*
 * Rewrites its three lines every frame from the current page and the GlobalVar records, so page
 * and city changes show without a call from the other signs. A line whose text object is not set
 * is skipped.
 */
#include "frontend/sc_PlacaHiScore.h"

#include <string>

#include "core/GlobalVar.h"
#include "frontend/sc_MenuCtrl.h"
#include "platform/Render.h"

void sc_PlacaHiScore::Update() {
    std::string score;
    std::string cidade;
    switch (sc_MenuCtrl::menuAtual) {
        case sc_MenuCtrl::Survival:
        case sc_MenuCtrl::Cities: {
            const int i = GlobalVar::numCidadeAtual - 1;
            // A menu opened without the start-up scene has no table yet: show 0, never read past it.
            const bool ok = i >= 0 && i < static_cast<int>(GlobalVar::hiScore.size());
            score = std::to_string(ok ? GlobalVar::hiScore[static_cast<size_t>(i)] : 0);
            cidade = (GlobalVar::portugues() ? "Cidade #" : "City #") + std::to_string(GlobalVar::numCidadeAtual);
            break;
        }
        // cidade stays empty here and in the default case, which clears the city line left by
        // Survival or Cities.
        case sc_MenuCtrl::Principal: score = "-----------"; break;
        default: score = std::to_string(GlobalVar::hiScoreChallenger); break;
    }
    if (TxtTitulo) TxtTitulo->text = GlobalVar::portugues() ? "Recorde" : "HiScore";
    if (TxtHiScore) TxtHiScore->text = score;
    if (TxtNumCid) TxtNumCid->text = cidade;
}
