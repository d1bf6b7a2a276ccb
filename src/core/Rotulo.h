// The text on a sign's button: the label `label` under the button `button` of `sign`. A sign
// without that button or label keeps its look.
#pragma once

#include "platform/Behaviour.h"

void escreveRotulo(GameObject* sign, const char* button, const char* label, const char* texto);
