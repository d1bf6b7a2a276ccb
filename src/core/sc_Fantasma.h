// The ghost that rises from an ambulance whose countdown ran out: it grows while it flies towards
// the viewer, then fades and goes.
#pragma once

#include "platform/Behaviour.h"

class SpriteRenderer;

class sc_Fantasma : public Behaviour {
public:
    Vec3 dest{0.0f};  // world point it flies to
    Vec3 size{0.0f};  // its local scale
    float alpha = 1;  // opacity
    Ref<SpriteRenderer> sprite;

    void Awake() override;
    void Update() override;
    void Transparencia();
};
