/*
 * Update turns changes of the down flag into arm movements and starts the lamps when tremOn is
 * raised. The arm moves in a coroutine that takes one step per frame, while the lamps run on a
 * repeating call that cancels itself once the train is gone.
 */
#include "devices/sc_Cancela.h"

#include <algorithm>

#include "devices/sc_CancelaCtrl.h"
#include "platform/Render.h"

void sc_Cancela::Awake() {
    angulo = 0;
    faroisId = 0;
    isFlashing = false;
    down = false;
    isDown = false;
    for (auto& f : farois)
        if (f) f->material(0).setColor("_EmissionColor", Color::black());
}

void sc_Cancela::Update() {
    if (down && !isDown) {
        isDown = true;
        IniciaMovimento(true);
    } else if (!down && isDown) {
        isDown = false;
        IniciaMovimento(false);
    }
    if (sc_CancelaCtrl::tremOn && !isFlashing) {
        isFlashing = true;
        invokeRepeating([this] { PiscaFarois(); }, 0.0f, 0.5f);
    }
}

void sc_Cancela::IniciaMovimento(bool fechaBraco) {
    // A reversal at step 10 turns the remaining 35 steps, 70 degrees, in one go. Raising
    // movimento_ then makes the older routine quit when it resumes.
    if (movendo_) {
        giraBraco(sentido_, static_cast<float>(kPassos) - angulo);
        movendo_ = false;
    }
    ++movimento_;
    angulo = 0;
    startCoroutine(&sc_Cancela::MoveBraco, fechaBraco);
}

void sc_Cancela::giraBraco(bool fechaBraco, float passos) {
    if (!bracoCancela || passos <= 0) return;
    bracoCancela->transform().rotate(Vec3(0, 0, (fechaBraco ? -kGrausPasso : kGrausPasso) * passos));
}

Task sc_Cancela::MoveBraco(bool fechaBraco) {
    const int meu = movimento_;
    movendo_ = true;
    sentido_ = fechaBraco;
    for (;;) {
        if (meu != movimento_) co_return;  // a newer movement took over
        if (angulo >= kPassos) {
            movendo_ = false;
            co_return;
        }
        giraBraco(fechaBraco, 1);
        angulo = std::min(static_cast<float>(kPassos), angulo + 1);
        co_await nextFrame();
    }
}

void sc_Cancela::PiscaFarois() {
    for (auto& f : farois)
        if (f) f->material(0).setColor("_EmissionColor", Color::black());
    if (sc_CancelaCtrl::tremOn) {
        if (farois[faroisId]) farois[faroisId]->material(0).setColor("_EmissionColor", Color::red());
    } else {
        // Clearing isFlashing lets Update schedule the flashing again for the next train; both
        // lamps are already dark here.
        isFlashing = false;
        cancelInvoke();
    }
    faroisId = faroisId + 1 > 1 ? 0 : faroisId + 1;
}
