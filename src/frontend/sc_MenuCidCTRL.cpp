/*
 * Copies the picture for GlobalVar::numCidadeAtual to its own renderer every frame, so code that
 * changes the city need not notify it.
 */
#include "frontend/sc_MenuCidCTRL.h"

#include "core/GlobalVar.h"
#include "platform/Render.h"

void sc_MenuCidCTRL::Awake() {
    spriteAtual = getComponent<SpriteRenderer>();
    MostraCidade();
}

void sc_MenuCidCTRL::Update() { MostraCidade(); }

void sc_MenuCidCTRL::MostraCidade() {
    // City 1 is index 0; a number outside the list leaves the previous picture standing.
    const int i = GlobalVar::numCidadeAtual - 1;
    if (spriteAtual && i >= 0 && i < static_cast<int>(spriteCidade.size()))
        spriteAtual->sprite = spriteCidade[static_cast<size_t>(i)];
}
