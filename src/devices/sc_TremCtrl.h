// The train of a level crossing: after a random wait it runs once along the track, keeping the
// crossing's alarm flag up, then jumps back to the start and waits again. The waits shorten as
// the game goes on; after game over no new run starts and a running train rolls to a stop.
#pragma once

#include "platform/Behaviour.h"

class AudioSource;

class sc_TremCtrl : public Behaviour {
public:
    Vec3 startPosition{17.53f, 1.89f, 55.0f};  // every run starts here
    Vec3 endPosition{17.53f, 1.89f, -36.0f};   // a run ends once the train's z is below this z
    float maxDelay = 35;                       // upper bound of the next wait, s
    float minDelay = 25;                       // lower bound of the next wait, s
    float timeNewDelay = 40;                   // waiting time left until the bounds tighten, s
    float tremDelay = 0;                       // waiting time left until the next run, s
    float tremSpeed = 6;                       // units per second along the train's own -y
    bool tremOn = false;                       // this train is running
    Ref<AudioSource> audioTrem;                // rolling sound
    Ref<AudioSource> buzinaTrem;               // horn

    void Awake() override;
    void Update() override;

    // Advances the wait by one frame; true when a run starts now.
    bool TremDelay();
    // One frame of a run.
    void MoveTrem();
};
