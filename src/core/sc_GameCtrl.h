// The controller of one city game: score panel, goal and win, game over, final score, pause.
// Its class-level fields are the per-game counters every traffic script writes.
#pragma once

#include "platform/World.h"

class sc_GameCtrl : public Behaviour {
public:
    static inline int score = 0;           // vehicles through (an emergency vehicle counts twice)
    static inline int emergencyScore = 0;  // emergency vehicles through
    static inline int timeBonus = 0;       // time-bonus pool, 0..99
    static inline bool gameOver = false;   // the game has ended (crash, expired countdown or goal)
    static inline bool killAudio = false;  // the game-over prompt is up
};
