// The patience of the queue at one stop zone (on the zone's own object): while the zone is closed
// and a vehicle stands in it, the wait grows; a vehicle that gets through ends it. The meter over
// the signal's button shows it from a third of the limit, the first driver honks at half and
// three quarters, and a wait that reaches the limit ends the game. Only with the countdown on.
#pragma once

#include "platform/Behaviour.h"

class SpriteRenderer;
class AudioSource;
class sc_Bloqueio;

class sc_Paciencia : public Behaviour {
public:
    static constexpr float kLimite = 60.0f;  // seconds a queue waits at a closed signal

    Ref<SpriteRenderer> medidor;  // set by the scene; shown while the wait is noticeable
    Ref<AudioSource> buzina;      // set by the scene
    Vec2 tamanhoMedidor{3.0f, 0.5f};

    float espera = 0;  // seconds the front vehicle has waited here

    void Awake() override;
    void Update() override;

    // From a vehicle's signal sensor: it stands in this zone while the zone is closed (every
    // physics step) / it has left the zone.
    void veiculoEsperando();
    void veiculoPassou();

    float fracao() const { return espera / kLimite; }

private:
    Ref<sc_Bloqueio> bloqueio_;
    double vistoEm_ = -1.0;  // game time a waiting vehicle was last reported
    int buzinadas_ = 0;
};
