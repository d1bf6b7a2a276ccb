// Pauses and resumes the whole game through the global time scale.
#pragma once

class World;

class sc_PauseCtrl {
public:
    sc_PauseCtrl() = delete;
    static void Pause(World& w);    // pausaOn, then time scale 0
    static void UnPause(World& w);  // pausaOn cleared, then time scale 1
};
