/*
 * The picture is chosen once, in Awake; a city number without an entry, such as 0, leaves the
 * present sprite.
 */
#include "frontend/sc_ChangeBG.h"

#include "core/GlobalVar.h"

void sc_ChangeBG::Awake() {
    const int i = GlobalVar::numCidadeAtual - 1;
    if (background && i >= 0 && i < static_cast<int>(backgrounds.size()))
        background->sprite = backgrounds[static_cast<size_t>(i)];
}
