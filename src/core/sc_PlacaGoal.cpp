/*
 * Stops the game while the goal sign is up, and writes the level's goal and the button labels.
 * Both ways out call UnPause first, so neither the flag nor the stopped time outlives the sign.
 */
#include "core/sc_PlacaGoal.h"

#include "core/GlobalVar.h"
#include "core/LevelCatalogue.h"
#include "core/Rotulo.h"
#include "core/sc_PauseCtrl.h"
#include "platform/Render.h"
#include "platform/World.h"

void sc_PlacaGoal::Awake() {
    UiText* mensagem = getComponentInChildren<UiText>(true);
    sc_PauseCtrl::Pause(world());
    if (mensagem) {
        if (GlobalVar::numCarsLevel > 0)
            mensagem->text = LevelCatalogue::textoObjetivo(GlobalVar::levelNum, GlobalVar::numCarsLevel, false);
        // Tested after the cars, so when both goals are above zero the emergency text is the one
        // that stays.
        if (GlobalVar::numEmergCarsLevel > 0)
            mensagem->text = LevelCatalogue::textoObjetivo(GlobalVar::levelNum, GlobalVar::numEmergCarsLevel, true);
    }
    const bool pt = GlobalVar::portugues();
    escreveRotulo(gameObject(), "BtContinue", "TextContinue", pt ? "Continue" : "Continue");
    escreveRotulo(gameObject(), "BtBack", "TextBack", pt ? "Voltar" : "Back");
}

void sc_PlacaGoal::Continue() {
    sc_PauseCtrl::UnPause(world());
    destroy(gameObject());
}

void sc_PlacaGoal::Back() {
    sc_PauseCtrl::UnPause(world());
    world().loadScene("MenuLevels");
}
