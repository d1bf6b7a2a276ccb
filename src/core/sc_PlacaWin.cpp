/*
 * Pauses the won game, writes the congratulations, stars and time, then advances levelNum and
 * saves the progress. The order within Awake matters: the texts describe the level just won, while
 * Proximo relies on levelNum already being the next one. Both buttons unpause before they load a
 * scene.
 */
#include "core/sc_PlacaWin.h"

#include "core/GlobalVar.h"
#include "core/LevelCatalogue.h"
#include "core/Rotulo.h"
#include "core/sc_GameCtrl.h"
#include "core/sc_GravaDados.h"
#include "core/sc_PauseCtrl.h"
#include "core/sc_ReplayCtrl.h"
#include "platform/Prefs.h"
#include "platform/Render.h"
#include "platform/World.h"

void sc_PlacaWin::Awake() {
    UiText* mensagem = getComponentInChildren<UiText>(true);
    sc_PauseCtrl::Pause(world());
    const bool pt = GlobalVar::portugues();
    // With 24 levels, winning level 24 gives 25 > 24: there is no next level, so its button is
    // switched off.
    if (GlobalVar::levelNum + 1 > GlobalVar::numLevels) {
        if (mensagem)
            mensagem->text = pt ? "Parabéns!!!\nVocê completou\ntodos os níveis."
                                : "Congratulations!!!\nYou have completed\nall levels..";
        if (GameObject* next = transform().find("BtNext")) next->setActive(false);
    } else {
        if (mensagem)
            mensagem->text =
                pt ? "Parabéns!!!\nVocê alcançou\no objetivo." : "Congratulations!!!\nYou have reached\nthe goal.";
        escreveRotulo(gameObject(), "BtNext", "TextNext", pt ? "Próximo" : "Next");
    }
    escreveRotulo(gameObject(), "BtBack", "TextBack", pt ? "Voltar" : "Back");
    // Must come before levelNum advances, as the target time is read from the row of levelNum.
    EscreveEstrelas(pt);

    if (GlobalVar::levelNum < GlobalVar::numLevels) {
        GlobalVar::levelNum = GlobalVar::levelNum + 1;
        // The unlocked level only rises: winning level 3 again with level 10 open leaves it at 10.
        if (GlobalVar::nextLevel < GlobalVar::levelNum) GlobalVar::nextLevel = GlobalVar::levelNum;
    }
    if (!sc_ReplayCtrl::assistindo) sc_GravaDados::Grava(world().prefs());  // a game played again saves nothing
}

void sc_PlacaWin::EscreveEstrelas(bool pt) {
    GameObject* o = transform().find("Estrelas");
    UiText* t = o ? o->getComponent<UiText>() : nullptr;
    const sc_GameCtrl* ctrl = getComponentInParent<sc_GameCtrl>();
    const LevelRow* nivel = LevelCatalogue::row(GlobalVar::levelNum);
    // If the label, the controller or the level's row is missing, the text is left as it is.
    if (!t || !ctrl || !nivel) return;
    // Rounded to the nearest second: 41.4 shows as 41 and 41.6 as 42.
    const int segundos = static_cast<int>(ctrl->segundosDeJogo() + 0.5);
    t->text = LevelCatalogue::textoEstrelas(ctrl->estrelas()) + "\n" + (pt ? "em " : "in ") + std::to_string(segundos) +
              " s (" + (pt ? "alvo " : "target ") + std::to_string(nivel->tempoAlvo) + " s)";
}

void sc_PlacaWin::Proximo() {
    sc_PauseCtrl::UnPause(world());
    LevelCatalogue::Objetivos(GlobalVar::levelNum);
    world().loadScene(LevelCatalogue::cenaDaCidade(GlobalVar::numCidadeAtual));
}

void sc_PlacaWin::Back() {
    sc_PauseCtrl::UnPause(world());
    world().loadScene("MenuLevels");
}
