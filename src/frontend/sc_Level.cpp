/*
 * Dresses a level button from the progress held in GlobalVar and answers its tap. Awake reads
 * farolLevelNum once, so the number must be in before it runs. A tap tests the same number against
 * nextLevel, then hands the level on through GlobalVar::levelNum and loads the city's scene.
 */
#include "frontend/sc_Level.h"

#include <string>

#include "core/GlobalVar.h"
#include "core/LevelCatalogue.h"
#include "platform/Audio.h"
#include "platform/Render.h"
#include "platform/World.h"

void sc_Level::Awake() {
    if (auto* r = getComponent<SpriteRenderer>()) {
        // Locked is the default and the tests below replace it: with nextLevel 5, level 4 gets
        // picture 2, level 5 gets picture 1 and level 6 keeps 0.
        r->sprite = sprite[0];
        if (farolLevelNum < GlobalVar::nextLevel) r->sprite = sprite[2];
        if (farolLevelNum == GlobalVar::nextLevel) r->sprite = sprite[1];
    }
    click = getComponent<AudioSource>();
    // The button's number, when the template carries a label for it.
    if (GameObject* n = transform().find("Numero"))
        if (auto* numero = n->getComponent<TextMesh>()) numero->text = std::to_string(farolLevelNum);
    // Stars once the level has been won; nothing under a level not yet won.
    if (GameObject* e = transform().find("Estrelas"))
        if (auto* t = e->getComponent<TextMesh>()) {
            const int i = farolLevelNum - 1;
            // The table can be shorter than the level number; an index outside it counts as no
            // stars.
            const int n =
                i >= 0 && i < static_cast<int>(GlobalVar::estrelasNivel.size()) ? GlobalVar::estrelasNivel[i] : 0;
            t->text = n > 0 ? LevelCatalogue::textoEstrelas(n) : "";
        }
}

void sc_Level::OnMouseDown() {
    if (GlobalVar::nextLevel < farolLevelNum) {
        Click(false);
        return;
    }
    Click(true);
    Objetivos();
    GlobalVar::levelNum = farolLevelNum;
    const std::string cena = LevelCatalogue::cenaDaCidade(GlobalVar::numCidadeAtual);
    // With no scene name the player stays on the grid, though levelNum has already changed.
    if (!cena.empty()) world().loadScene(cena);
}

void sc_Level::Click(bool ok) {
    if (!click) return;
    click->clip = audioClip[ok ? 0 : 1];
    click->play();
}

void sc_Level::Objetivos() { LevelCatalogue::Objetivos(farolLevelNum); }
