// The start-up screen: sets up the run's shared state once, loads the saved progress, starts the
// advert service, picks the language, and after a short wait lets a tap open the main menu.
// Escape quits from here at any moment.
#pragma once

#include <array>
#include <string>

#include "platform/Behaviour.h"

class UiText;
class UiImage;
class AudioSource;

class sc_Inicializacao : public Behaviour {
public:
    std::array<std::string, 3> msnAguarde;  // the three waiting texts, in the chosen language
    Ref<UiText> aguardeTxt;                 // shows the waiting text
    Ref<UiImage> iconX;                     // shown once the wait is over
    Ref<AudioSource> click;                 // the object's own audio source
    int idMsnAguarde = 0;                   // waiting text shown next
    bool endDelay = false;                  // the wait is over: a tap opens the menu

    void Awake() override;
    void Update() override;

    void AnimaMsnAguarde();
    void Delay();
};
