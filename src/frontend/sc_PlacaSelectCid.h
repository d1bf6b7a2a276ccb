// The city confirmation sign ("PlacaSelect"): back to the Survival page with the city saved.
// The menu keeps it inactive except while the Cities pole is fully grown. It takes an Escape
// press after the Back sign and before the exit sign.
#pragma once

#include "platform/Behaviour.h"

class sc_PlacaSelectCid : public Behaviour {
public:
    static constexpr int kOrdem = -20;
    int executionOrder() const override { return kOrdem; }

    void Update() override;
    void OnMouseDown() override;
    void Select();
};
