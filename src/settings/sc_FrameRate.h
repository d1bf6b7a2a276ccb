// Turns the text element on its object into a frame-rate meter: every updateInterval seconds it
// shows the mean of the frames' rates, coloured red below 10, yellow below 30, green above.
#pragma once

#include "platform/Behaviour.h"

class UiText;

class sc_FrameRate : public Behaviour {
public:
    float updateInterval = 0.5f;
    float accum = 0;
    int frames = 0;
    float timeleft = 0;
    Ref<UiText> fRate;

    void Awake() override;
    void Update() override;
};
