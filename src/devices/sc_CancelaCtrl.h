// The level-crossing barrier button: lowers and raises the arm, rings the bell while a train runs.
// The barrier may only be lowered while a train is under way; raising it is always allowed.
#pragma once

#include "platform/Behaviour.h"

class MeshRenderer;
class Light;
class AudioSource;
class sc_Bloqueio;
class sc_Cancela;

class sc_CancelaCtrl : public Behaviour {
public:
    enum FarolStatus : int { fechado = 0, aberto = 1 };  // lowered (red), raised (green)

    static inline bool tremOn = false;  // a train is running through the crossing

    Ref<Light> ltButton;      // light beside the button: green raised, red lowered
    Ref<sc_Cancela> cancela;  // the arm this button drives
    FarolStatus status = aberto;
    Ref<AudioSource> audioArrancada;  // pull-away sound, played when the barrier is raised
    Ref<AudioSource> sinoCancela;     // the crossing bell
    Ref<MeshRenderer> farolVidro;     // the button's lamp glass, child "Farol"
    Ref<sc_Bloqueio> bloqueio;        // the stop zone, child "Bloqueio"

    void Awake() override;
    void Update() override;
    void OnMouseDown() override;

    void ButtonColorChange();
};
