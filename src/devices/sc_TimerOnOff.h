// The countdown switch on the Survival page of the main menu: turns the emergency countdown on
// and off before a Survival game.
#pragma once

#include <array>

#include "platform/Behaviour.h"
#include "platform/Render.h"

class AudioSource;

class sc_TimerOnOff : public Behaviour {
public:
    static inline bool visible = false;  // the switch is shown

    std::array<SpriteRef, 2> imgBotton;  // 0 while the countdown is on, 1 while it is off
    Ref<UiImage> btImageSc;              // the switch's own image
    Ref<AudioSource> aClick;             // the switch's own click
    Ref<UiText> legenda;                 // optional caption beside it: what the switch does and its state

    void Awake() override;
    void Update() override;
    // Bound to the switch's on-screen button.
    void ButtonPress();

private:
    void MostraEstado();
};
