/*
 * Two nested name lookups lead to the text; `sign` is used unchecked, so pass a live object.
 */
#include "core/Rotulo.h"

#include "platform/Render.h"

void escreveRotulo(GameObject* sign, const char* button, const char* label, const char* texto) {
    if (GameObject* b = sign->transform().find(button))
        if (GameObject* l = b->transform().find(label))
            if (auto* t = l->getComponent<UiText>()) t->text = texto;
}
