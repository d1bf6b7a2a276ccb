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
    // With no bonus to spend a tap does nothing anyway. A look every tenth of a second is enough
    // for the eye.
    if (sc_GameCtrl::timeBonus == 0) {
        sp->color.a = 1.0f;
        return;
    }
    if (world().frameCount() < proximaOlhada_) return;
    proximaOlhada_ = world().frameCount() + 6;
    const Resolution tela = world().screenSize();
    // The buttons standing on the board do not change during a game: found once, then only their
    // areas are compared with this button's (a full listing every look would cost as much as the
    // rest of a headless game).
    if (!procurouFixos_) {
        procurouFixos_ = true;
        static std::vector<ScreenTappable> todos;  // kept: every emergency vehicle looks once
        tappables(world(), tela, todos);
        for (const ScreenTappable& t : todos) {
            if (t.onScreenButton) continue;
            bool anda = false;
            world().forEachBehaviour(*t.object, [&](Behaviour& b) { anda = anda || b.yieldsTapArea(); });
            if (!anda) fixos_.emplace_back(t.object);
        }
    }
    const std::optional<Rect> meu = tapAreaOf(world(), *gameObject(), tela);
    bool livre = meu.has_value();
    for (const Ref<GameObject>& f : fixos_) {
        if (!livre) break;
        if (!f) continue;
        if (const std::optional<Rect> r = tapAreaOf(world(), *f.get(), tela))
            livre = !(meu->x < r->x + r->width && r->x < meu->x + meu->width && meu->y < r->y + r->height &&
                      r->y < meu->y + meu->height);
    }
    sp->color.a = livre ? 1.0f : 0.35f;
}
