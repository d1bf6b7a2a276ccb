// Level selection: the title, the background of the city reached so far, and the 8 x 3 grid of
// level buttons.
#pragma once

#include <vector>

#include "platform/Behaviour.h"
#include "platform/Render.h"

class sc_LevelCtrl : public Behaviour {
public:
    Template farol;                   // the level button
    Ref<UiImage> background;          // the background picture
    Ref<UiText> titulo;               // the title
    std::vector<SpriteRef> imagesBg;  // six backgrounds, index = city - 1

    // Index of imagesBg shown for a highest open level (any value maps to a picture).
    static int indiceFundo(int nextLevel);
    // World position of the button of row r (0 top) and column c (0 left).
    static Vec3 posicaoBotao(int r, int c);

    void Awake() override;
    void Titulo();
    void SelectBG();
    void DrawLevels();
};
