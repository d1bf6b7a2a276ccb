// An end screen: an exit button, and a button that opens the store page of the maker's other
// game before quitting. The back key leaves too, once the screen has been up for 1.5 s.
#pragma once

#include <string>

#include "platform/Behaviour.h"

class AudioSource;

class sc_EndGame : public Behaviour {
public:
    bool canExit = false;    // the back key may leave
    Ref<AudioSource> auKey;  // key sound

    static constexpr float kEsperaSaida = 1.5f;
    static constexpr float kEsperaLoja = 1.5f;
    static constexpr float kEsperaFimLoja = 2.5f;
    // The store details link of the maker's other game; the id is a build setting.
    static std::string linkLoja();

    void Awake() override;
    void Update() override;

    void Bt_Exit();
    void Bt_Play();
    void SetExit();
    void Exit();
    void GoPlayStore();

private:
    void TocaTecla();
};
