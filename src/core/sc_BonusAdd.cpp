#include "core/sc_BonusAdd.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/GlobalVar.h"
#include "core/sc_GameCtrl.h"
#include "platform/Audio.h"
#include "platform/Render.h"
#include "platform/ScreenLayout.h"
#include "platform/World.h"

void sc_BonusAdd::Awake() {
    if (GameObject* body = transform().parent()) timeBar = body->getComponentInChildren<sc_TimeBar>(true);
    // Without the countdown no bonus is ever earned: the button is not shown, like the bar.
    if (!GlobalVar::timerOn)
        if (auto* sp = getComponent<SpriteRenderer>()) sp->setEnabled(false);
}

void sc_BonusAdd::OnMouseDown() {
    if (GlobalVar::pausaOn || sc_GameCtrl::gameOver || sc_GameCtrl::timeBonus == 0) return;
    sc_TimeBar* bar = timeBar.get();
    if (!bar) return;
    int amount = std::min(20, sc_GameCtrl::timeBonus);
    amount = std::min(100 - bar->atualTime, amount);
    sc_GameCtrl::timeBonus -= amount;
    bar->atualTime += amount;
    // The sound also answers a tap on a full bar: the player sees the tap was taken.
    if (auto* som = getComponent<AudioSource>()) som->play();
    if (world().tracing())
        world().trace("bonus",
                      {{"amount", amount}, {"atualTime", bar->atualTime}, {"timeBonus", sc_GameCtrl::timeBonus}});
}

void sc_BonusAdd::Update() {
    auto* sp = getComponent<SpriteRenderer>();
    if (!sp || !sp->enabled()) return;
    const auto taps = tappables(world(), world().screenSize());
    const bool livre =
        std::any_of(taps.begin(), taps.end(), [&](const ScreenTappable& t) { return t.object == gameObject(); });
    sp->color.a = livre ? 1.0f : 0.35f;
}
