// Frames a city's camera on the streets the player works: the junctions, the stop lines and every
// button, as close as they fit under the score panel, so that vehicles read at a glance. The
// camera keeps the direction the scene gives it and only moves along its own axes.
#pragma once

#include <vector>

#include "platform/Behaviour.h"

class sc_EnquadraCamera : public Behaviour {
public:
    // Screen share kept free at the top (the score panel) and as a margin on the other sides.
    float margemTopo = 0.12f;
    float margem = 0.03f;
    // World units kept around each junction, so that vehicles are seen before they reach it.
    float folga = 4.0f;
    float inclinacaoMinima = 60.0f;  // degrees below the horizon

    void Start() override;

    // The points to keep in view: the active junction areas, stop zones and tappable objects.
    std::vector<Vec3> PontosDoJogo() const;
    // Moves the camera along its own axes so that every point fits, as close as it can.
    void Enquadra(const std::vector<Vec3>& pontos);
};
