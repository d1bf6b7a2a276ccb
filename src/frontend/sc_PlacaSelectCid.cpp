/*
 * Leaves the Cities page for Survival and has the data written to the preferences, by tap or
 * Escape.
 */
#include "frontend/sc_PlacaSelectCid.h"

#include "core/sc_GravaDados.h"
#include "frontend/sc_MenuCtrl.h"
#include "frontend/sc_PlacaExit.h"
#include "platform/Prefs.h"
#include "platform/World.h"

void sc_PlacaSelectCid::Update() {
    if (world().input().getKeyDown(Key::Escape)) Select();
}

void sc_PlacaSelectCid::OnMouseDown() {
    if (!sc_MenuCtrl::Tocavel(*this)) return;
    Select();
}

void sc_PlacaSelectCid::Select() {
    // Cleared before the exit sign's later turn, so the same Escape press does not also quit.
    sc_PlacaExit::canExit = false;
    sc_MenuCtrl::menuAtual = sc_MenuCtrl::Survival;
    sc_GravaDados::Grava(world().prefs());
}
