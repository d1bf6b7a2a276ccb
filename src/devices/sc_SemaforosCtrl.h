// A traffic light the player taps: open (green) or closed (amber for 0.5 s, then red), its
// street-side model's lamps, the button's own lamp, and the stop zone vehicles obey. It can also
// be set to toggle by itself at random intervals.
#pragma once

#include "platform/Behaviour.h"

struct Material;
class MeshRenderer;
class Light;
class AudioSource;
class sc_Bloqueio;

class sc_SemaforosCtrl : public Behaviour {
public:
    enum FarolStatus : int { fechado = 0, aberto = 1 };

    // Material slots of the street-side model.
    static constexpr size_t kSegundaVermelha = 2;
    static constexpr size_t kPrincipalVermelha = 3;
    static constexpr size_t kSegundaVerde = 4;
    static constexpr size_t kPrincipalVerde = 5;
    static constexpr size_t kPrincipalAmarela = 6;

    Ref<Light> ltButton;               // set by the scene
    Ref<MeshRenderer> semaforoRender;  // set by the scene
    bool autoClose = false;            // set by the scene
    float autoCloseDelay = 0;
    FarolStatus status = aberto;
    float delayRed = 0;
    Ref<AudioSource> audioArrancada;
    Ref<MeshRenderer> render;
    Ref<sc_Bloqueio> bloqueio;

    void Awake() override;
    void Update() override;
    void OnMouseDown() override;

    void ButtonColorChange();
    void SemaforoClosed();

private:
    void lampada(size_t slot, const Color& c);
    void alterna();
};
