// The panel shown over a paused game: Continue resumes it, Exit abandons it for the main menu.
#pragma once

#include "platform/Behaviour.h"

class UiText;
class AudioSource;

class sc_TelaPause : public Behaviour {
public:
    Ref<UiText> txtPause;  // the title, set by the template
    Ref<UiText> txtOut;    // the exit button's label
    Ref<AudioSource> click;

    void Awake() override;  // writes both texts in the player's language
    void PressContinue();   // bound to the continue button
    void PressExit();       // bound to the exit button

private:
    Task DelayDestroy();  // 0.2 s of game time, then the panel goes
    Task DelayExit();     // 0.2 s of game time, then the main menu
};
