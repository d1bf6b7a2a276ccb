// What a crash looks like, readable at any size: a white flash on the spot, a puff of smoke that
// rises and spreads, a red ring left on the road and a short shake of the camera. A vehicle hit
// by the train is thrown off the track, clear of it, instead of vanishing under it. All of it is
// picture only; it starts when the game ends by a crash.
#pragma once

#include <vector>

#include "platform/Behaviour.h"

class SpriteRenderer;
class Camera;

class sc_EfeitoBatida : public Behaviour {
public:
    Ref<SpriteRenderer> clarao;               // the flash (billboard)
    std::vector<Ref<SpriteRenderer>> fumaca;  // the smoke puffs (billboards)
    Ref<SpriteRenderer> anel;                 // the ring on the road
    float duracaoTremor = 0.6f;               // seconds of camera shake
    float amplitudeTremor = 0.6f;             // world units at its start

    void Update() override;

    bool iniciado() const { return iniciado_; }
    const Vec3& local() const { return local_; }

private:
    bool iniciado_ = false;
    float tempo_ = 0;  // real seconds since the crash
    Vec3 local_{0.0f};
    Ref<Camera> camera_;
    Vec3 cameraBase_{0.0f};
    bool tremendo_ = false;
    void inicia();
    void anima();
};
