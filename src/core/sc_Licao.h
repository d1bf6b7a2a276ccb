// The lesson at the start of the first Challenge level: each step asks for one action on the
// board (close a light, open it, let an emergency vehicle through) and the last one tells of the
// barrier. A ring marks what the step is about. The lesson can be skipped at any step; finished
// or skipped, it is remembered in the save and not shown again.
#pragma once

#include "platform/Behaviour.h"

class UiRect;
class UiText;
class UiImage;
class sc_SemaforosCtrl;

class sc_Licao : public Behaviour {
public:
    enum class Passo { Espera, Fechar, Abrir, Trafego, Emergencia, Barreira, Fim };

    // Set by the template.
    Ref<UiText> texto;         // the step's words
    Ref<GameObject> marcador;  // the ring over what the step is about (a UiRect and UiImage)
    Ref<GameObject> btOk;      // the last step's OK button
    Ref<UiText> textoPular;    // the skip button's label
    Ref<UiText> textoOk;

    Passo passo = Passo::Espera;

    // The lesson is for the first Challenge level, until it has been seen once.
    static bool deveMostrar();

    void Awake() override;
    void Update() override;
    void Pular();  // bound to "BtPularLicao": the lesson ends now
    void Ok();     // bound to "BtLicaoOk" on the last step

private:
    void vai(Passo p);
    void termina(bool pulada);
    void segura(bool parado);  // holds the game still while a light step waits for its tap
    void marca(GameObject* alvo);
    GameObject* veiculoDeEmergencia() const;

    Ref<sc_SemaforosCtrl> luz;
    Ref<GameObject> alvoEmergencia;
    int emergenciasNoInicio = 0;
    bool segurando = false;
};
