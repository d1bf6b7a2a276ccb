// A background picture that shows the current city.
#pragma once

#include <vector>

#include "platform/Behaviour.h"
#include "platform/Render.h"

class sc_ChangeBG : public Behaviour {
public:
    Ref<UiImage> background;
    std::vector<SpriteRef> backgrounds;  // entry c - 1 belongs to city c

    void Awake() override;
};
