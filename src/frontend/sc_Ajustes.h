// The settings page: volumes of the sound effects and of the city's sounds, mute, full screen,
// the language of the texts and "reset progress" behind a confirmation. Every change is put into
// effect and saved at once; Back (or Escape) returns to the main menu.
#pragma once

#include "platform/Behaviour.h"
#include "platform/Ref.h"

class UiText;
class AudioSource;

class sc_Ajustes : public Behaviour {
public:
    Ref<UiText> titulo;
    Ref<UiText> rotuloEfeitos, valorEfeitos;
    Ref<UiText> rotuloCidade, valorCidade;
    Ref<UiText> rotuloMudo, valorMudo;
    Ref<UiText> rotuloEcra, valorEcra;
    Ref<UiText> rotuloIdioma, valorIdioma;
    Ref<UiText> textoApagar, textoVoltar;
    Ref<GameObject> confirmacao;  // "Reset all progress?" with Yes and No, hidden until asked
    Ref<UiText> textoConfirmacao, textoSim, textoNao, aviso;
    Ref<AudioSource> click;

    void Awake() override;
    void Update() override;

    void MudaEfeitos(int passo);
    void MudaCidade(int passo);
    void TrocaMudo();
    void TrocaEcra();
    void TrocaIdioma();
    void PedeApagar();
    void ConfirmaApagar(bool sim);
    void Voltar();

private:
    void Escreve();  // every text in the current language, with the current values
    void Guarda();   // into effect and into the save
    void Clica();
};
