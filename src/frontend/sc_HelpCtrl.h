// The help screen: one help text for the page the player came from (Challenge, or any other)
// and the time-bonus text, in the player's language, beside pictures captioned in it.
#pragma once

#include <array>
#include <vector>

#include "platform/Behaviour.h"

class UiText;

class sc_HelpCtrl : public Behaviour {
public:
    // 0 Portuguese Challenge, 1 English Challenge, 2 Portuguese other pages, 3 English other pages.
    std::array<Ref<UiText>, 4> txtHelps;
    std::array<Ref<UiText>, 2> txtBunus;  // 0 Portuguese, 1 English
    std::vector<Ref<UiText>> legendasPt;  // the pictures' captions in each language
    std::vector<Ref<UiText>> legendasEn;

    void Awake() override;
    void ApagaMsn();
};
