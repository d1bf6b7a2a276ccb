// The painted part of a vehicle body: a random colour for each vehicle, drawn once.
#pragma once

#include "platform/Behaviour.h"

class MeshRenderer;

class sc_CarColorChange : public Behaviour {
public:
    Ref<MeshRenderer> carMaterial;
    int numMaterial = 0;  // which of the renderer's materials is the paint

    void Awake() override;
};
