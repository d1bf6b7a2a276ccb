// What every menu sign has: a 3D label written once in the player's language, and (on most
// signs) its own click sound.
#pragma once

#include <string>

#include "core/GlobalVar.h"
#include "platform/Audio.h"
#include "platform/Behaviour.h"
#include "platform/Render.h"
#include "platform/World.h"

class sc_Placa : public Behaviour {
public:
    Ref<TextMesh> textoPlaca;  // the sign's label
    Ref<AudioSource> click;    // the sign's own click, on signs that have one

protected:
    void EscreveRotulo(const std::string& pt, const std::string& en) {
        if (textoPlaca) textoPlaca->text = GlobalVar::portugues() ? pt : en;
    }
    void TocaClick() {
        if (click) click->play();
    }
    bool escapeDown() const { return world().input().getKeyDown(Key::Escape); }
};
