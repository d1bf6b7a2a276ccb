// The star animation on the score panel when a time bonus is earned.
#pragma once

#include <vector>

#include "platform/Behaviour.h"
#include "platform/Render.h"

class sc_StarsBonus : public Behaviour {
public:
    static inline int frame = -1;  // -1 idle, 0 requested, 1..8 showing that picture

    std::vector<SpriteRef> sprite = std::vector<SpriteRef>(9);  // entries 1..8 are the frames
    Ref<UiImage> atualSprite;

    void Awake() override;
    void Update() override;
    void AnimStar();
};
