// The picture of the current city on the Cities page; it follows every change of city.
#pragma once

#include <vector>

#include "platform/Behaviour.h"
#include "platform/Render.h"

class sc_MenuCidCTRL : public Behaviour {
public:
    std::vector<SpriteRef> spriteCidade;  // one picture per city, index = city - 1
    Ref<SpriteRenderer> spriteAtual;      // the renderer of this object

    void Awake() override;
    void Update() override;

private:
    void MostraCidade();
};
