// One level button of level selection: its picture says locked, highest open or passed; a tap
// on an open level makes it current and opens its city, a tap on a locked one is refused.
#pragma once

#include <array>

#include "platform/Audio.h"
#include "platform/Behaviour.h"
#include "platform/Render.h"

class sc_Level : public Behaviour {
public:
    int farolLevelNum = 0;                  // the level 1..24, set right after the copy is made
    std::array<SpriteRef, 3> sprite;        // 0 locked, 1 the highest open level, 2 passed
    std::array<AudioClipRef, 2> audioClip;  // 0 accepted, 1 refused
    Ref<AudioSource> click;                 // the button's own audio source

    void Awake() override;
    void OnMouseDown() override;
    void Click(bool ok);
    void Objetivos();
};
