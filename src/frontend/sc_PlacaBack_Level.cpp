/*
 * Sends tap and Escape through one path: the click sounds at once and the scene change waits
 * kDelay seconds.
 */
#include "frontend/sc_PlacaBack_Level.h"

#include "platform/World.h"

void sc_PlacaBack_Level::Awake() { EscreveRotulo("Voltar", "Back"); }

void sc_PlacaBack_Level::Update() {
    if (escapeDown()) Pressiona();
}

void sc_PlacaBack_Level::OnMouseDown() { Pressiona(); }

void sc_PlacaBack_Level::Pressiona() {
    TocaClick();
    invoke([this] { Back(); }, kDelay);
}

void sc_PlacaBack_Level::Back() { world().loadScene("Menu01"); }
