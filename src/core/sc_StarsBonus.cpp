#include "core/sc_StarsBonus.h"

#include "platform/Audio.h"
#include "platform/Render.h"

void sc_StarsBonus::Awake() {
    atualSprite = getComponent<UiImage>();
    if (atualSprite) atualSprite->setEnabled(false);
    frame = -1;
}

void sc_StarsBonus::Update() {
    if (frame != 0) return;
    if (auto* som = getComponent<AudioSource>()) som->play();
    if (atualSprite) atualSprite->setEnabled(true);
    // A request during a running animation restarts it instead of running a second schedule
    // beside the first (which would play the frames at double speed).
    cancelInvoke();
    invokeRepeating([this] { AnimStar(); }, 0.0f, 0.1f);
}

void sc_StarsBonus::AnimStar() {
    if (frame > 7) {
        cancelInvoke();
        if (atualSprite) atualSprite->setEnabled(false);
        return;
    }
    ++frame;
    if (atualSprite && frame < static_cast<int>(sprite.size()))
        atualSprite->sprite = sprite[static_cast<size_t>(frame)];
}
