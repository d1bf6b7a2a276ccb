/*
 * Takes Escape in Update and presses in OnGUI, and sends both to one delayed return to the menu
 * scene.
 */
#include "frontend/sc_PlacaHelpBack.h"

#include "platform/World.h"

void sc_PlacaHelpBack::Awake() { EscreveRotulo("Voltar", "Back"); }

void sc_PlacaHelpBack::Update() {
    if (escapeDown()) Pressiona();
}

void sc_PlacaHelpBack::OnGUI(const GuiEvent& e) {
    // Other GUI events are ignored, so only a press starts the return.
    if (e.type == GuiEvent::Type::MouseDown) Pressiona();
}

void sc_PlacaHelpBack::Pressiona() {
    TocaClick();
    invoke([this] { Back(); }, kDelay);
}

void sc_PlacaHelpBack::Back() { world().loadScene("Menu01"); }
