// The hi-score board of the main menu: the current city's Survival record on the Survival and
// Cities pages, the Challenge record on the Challenge page, dashes on the main page.
#pragma once

#include "platform/Behaviour.h"

class TextMesh;

class sc_PlacaHiScore : public Behaviour {
public:
    Ref<TextMesh> TxtTitulo;   // the heading, the score panel's word for the record
    Ref<TextMesh> TxtHiScore;  // the score line
    Ref<TextMesh> TxtNumCid;   // the city line

    void Update() override;
};
