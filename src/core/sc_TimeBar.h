// The countdown bar over an emergency vehicle: full at 100, one unit every 0.3 s while it runs,
// green, yellow, then red; at zero the game is lost, the vehicle blinks and an ambulance gives up
// its ghost.
#pragma once

#include "platform/Behaviour.h"

class SpriteRenderer;
class AudioSource;

class sc_TimeBar : public Behaviour {
public:
    Template fantasma;  // the ghost released when an ambulance's bar runs out
    Ref<SpriteRenderer> spriteRender;
    Ref<AudioSource> audio;  // played once, 0.5 s after the bar comes up
    int maxTime = 100;
    int atualTime = 100;      // units left
    float timeDelay = 0.3f;   // seconds per unit
    float delay = 0.3f;       // seconds until the next unit goes
    float delayAudio = 0.5f;  // seconds until the sound; -1 once played
    bool pisca = false;       // the body's next active state while blinking
    int piscaCont = 15;       // blink steps left
    bool stopTimer = true;    // the countdown stands still (street triggers switch it)
    Vec3 scale{0.0f};

    void Awake() override;
    void Update() override;
    void PiscaCarro();

private:
    void colorChange();
    void traceChange();
    bool tracedStop_ = true;  // the halt state last written to the trace
};
