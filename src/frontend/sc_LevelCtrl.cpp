/*
 * Builds the level selection page in one pass at Awake: title, background, then the grid. The
 * background follows GlobalVar::nextLevel, while each button is given only its number here and
 * works out its own look from it.
 */
#include "frontend/sc_LevelCtrl.h"

#include <string>

#include "core/GlobalVar.h"
#include "frontend/sc_Level.h"
#include "platform/World.h"

int sc_LevelCtrl::indiceFundo(int nextLevel) {
    if (nextLevel <= 4) return 0;
    if (nextLevel <= 8) return 1;
    if (nextLevel <= 12) return 2;
    if (nextLevel <= 16) return 3;
    // The bands are uneven, 17 to 21 being five levels and 22 to 24 three, so dividing by four
    // would not give the index.
    if (nextLevel <= 21) return 4;
    if (nextLevel <= 24) return 5;
    return 0;
}

Vec3 sc_LevelCtrl::posicaoBotao(int r, int c) {
    // Row 1, column 2 gives x = -7 + 4 = -3 and y = 3.5 - 2.5 = 1.
    return Vec3(-7.0f + 2.0f * static_cast<float>(c), 3.5f - 2.5f * static_cast<float>(r), -0.1f);
}

void sc_LevelCtrl::Awake() {
    Titulo();
    SelectBG();
    DrawLevels();
}

void sc_LevelCtrl::Titulo() {
    if (titulo) titulo->text = GlobalVar::portugues() ? "Selecione um Nível" : "Select the Level";
}

void sc_LevelCtrl::SelectBG() {
    const int i = indiceFundo(GlobalVar::nextLevel);
    if (background && i < static_cast<int>(imagesBg.size())) background->sprite = imagesBg[static_cast<size_t>(i)];
}

void sc_LevelCtrl::DrawLevels() {
    // The buttons set themselves up once their level number is in: hold their Awake until then.
    World::BuildScope build(world());
    const Quat rot = transform().rotation();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 8; ++c) {
            GameObject* copia = world().instantiate(farol, posicaoBotao(r, c), rot);
            if (!copia) continue;
            // Numbers run along the rows from 1: r = 1, c = 2 gives 8 + 2 + 1 = 11, and the last
            // button, r = 2, c = 7, gives 24.
            const int n = 8 * r + c + 1;
            if (auto* level = copia->getComponent<sc_Level>()) level->farolLevelNum = n;
            if (GameObject* ver = copia->transform().find("AssisteNivel"))
                ver->setName("AssisteNivel" + std::to_string(n));
        }
}
