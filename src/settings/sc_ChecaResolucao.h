// Diagnostic overlay: lists the display resolutions the device offers and the current one.
#pragma once

#include <string>
#include <vector>

#include "platform/Behaviour.h"

class sc_ChecaResolucao : public Behaviour {
public:
    std::vector<std::string> res;  // "1280x720", one per listed resolution, in the platform's order

    void Awake() override;
    void OnGUI(const GuiEvent& e) override;
};
