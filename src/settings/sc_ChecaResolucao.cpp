/*
 * Lists the platform's resolutions as text once on waking, then draws those strings as a column on
 * each GUI event, with the screen size read afresh beneath them.
 */
#include "settings/sc_ChecaResolucao.h"

#include "platform/Platform.h"
#include "platform/World.h"

void sc_ChecaResolucao::Awake() {
    res.clear();
    for (const Resolution& r : world().platform().resolutions())
        res.push_back(std::to_string(r.width) + "x" + std::to_string(r.height));
}

void sc_ChecaResolucao::OnGUI(const GuiEvent&) {
    GuiStyle style;
    style.fontSize = 30;
    style.textColor = Color::white();
    Gui& gui = world().gui();
    for (size_t i = 0; i < res.size(); ++i) {
        const float y = 10.0f + 30.0f * static_cast<float>(i);
        gui.textField(Rect{10, y, 100, 25}, "----" + res[i] + "----", style);
    }
    // The current line sits two list spacings per entry below the top.
    const Resolution now = world().screenSize();
    // Three entries sit at 10, 40 and 70, which puts this line at 190; with an empty list it takes
    // the top row, at 10.
    const float y = 10.0f + 60.0f * static_cast<float>(res.size());
    gui.textField(Rect{10, y, 1000, 25}, "Res Atual = " + std::to_string(now.width) + "x" + std::to_string(now.height),
                  style);
}
