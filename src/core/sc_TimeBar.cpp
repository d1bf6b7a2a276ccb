/*
 * Each frame draws the bar from atualTime, then takes at most one unit off; at zero it starts the
 * blinking and ends the game through sc_GameCtrl. Awake leaves the bar halted, so stopTimer must
 * be cleared from outside before anything counts. GlobalVar::timerOn gates the drawing and
 * counting, while the sound runs on its own delay and follows killAudio and pausaOn.
 */
#include "core/sc_TimeBar.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/GlobalVar.h"
#include "core/sc_GameCtrl.h"
#include "platform/Audio.h"
#include "platform/Render.h"
#include "platform/World.h"

void sc_TimeBar::Awake() {
    maxTime = 100;
    atualTime = 100;
    timeDelay = 0.3f;
    delay = 0.3f;
    spriteRender = getComponent<SpriteRenderer>();
    audio = getComponent<AudioSource>();
    // With the countdown switched off the bar is never seen; its sound still plays.
    if (!GlobalVar::timerOn && spriteRender) spriteRender->setEnabled(false);
    pisca = false;
    scale = Vec3(0.0f);
    delayAudio = 0.5f;
    stopTimer = true;
    piscaCont = 15;
}

// tracedStop_ is brought up to date even with tracing off, so a change made then is not reported
// late. It starts true like stopTimer, so the initial halt is not written.
void sc_TimeBar::traceChange() {
    if (tracedStop_ == stopTimer) return;
    tracedStop_ = stopTimer;
    if (!world().tracing()) return;
    const GameObject* body = transform().parent();
    world().trace("timebar", {{"op", stopTimer ? "halt" : "run"},
                              {"vehicle", body ? body->name() : ""},
                              {"atualTime", atualTime},
                              {"visible", spriteRender && spriteRender->enabled()}});
}

void sc_TimeBar::Update() {
    const float dt = deltaTime();
    traceChange();
    if (GlobalVar::timerOn) {
        const Vec3 s = transform().localScale();
        scale = Vec3(static_cast<float>(atualTime) / 100.0f, s.y, s.z);
        transform().setLocalScale(scale);
        // Face the camera square on: turned back along its view, upright on the screen (aiming at
        // the camera's position would tilt pictures away from the middle of the view).
        if (Camera* cam = world().mainCamera())
            transform().setRotation(cam->transform().rotation() * gwmath::angleAxis(180.0f, Vec3(0, 1, 0)));
        colorChange();

        // The delay is only reset when a unit goes, so after a halt the first unit goes at once.
        delay -= dt;
        if (delay <= 0 && !stopTimer && !sc_GameCtrl::gameOver) {
            atualTime = std::max(0, atualTime - 1);
            sc_GameCtrl::menorContagem = std::min(sc_GameCtrl::menorContagem, atualTime);
            if (atualTime == 0) {
                GameObject* body = transform().parent();
                if (body && body->name() == "pref_Ambulancia(Clone)" && fantasma)
                    world().instantiate(fantasma, transform().position(), Quat(1, 0, 0, 0));
                invokeRepeating([this] { PiscaCarro(); }, 0.0f, 0.4f);
                sc_GameCtrl::Termina(world(), sc_GameCtrl::CausaFim::Contagem);
                if (world().tracing())
                    world().trace("timebar", {{"op", "expired"}, {"vehicle", body ? body->name() : ""}});
            }
            // The overshoot is not carried over: a slow frame of 0.9 s costs one unit, not three,
            // so a full bar running without a halt lasts at least 100 x 0.3 = 30 s.
            delay = timeDelay;
        }
    }

    if (delayAudio > 0) {
        // Clamping to exactly 0 lets the == 0 test below succeed on the next frame; -1 then shuts
        // both branches.
        delayAudio = std::max(0.0f, delayAudio - dt);
    } else if (delayAudio == 0) {
        delayAudio = -1;
        if (audio) audio->play();
    }
    if (audio) {
        if (sc_GameCtrl::killAudio) audio->setVolume(0.2f);
        if (GlobalVar::pausaOn) {
            if (audio->isPlaying()) audio->pause();
        } else if (audio->isPaused()) {
            audio->unPause();
        }
    }
}

void sc_TimeBar::colorChange() {
    if (!spriteRender) return;
    if (atualTime >= 75) spriteRender->color = Color::green();
    else if (atualTime >= 25) spriteRender->color = Color::yellow();
    else spriteRender->color = Color::red();
}

// Starting from 15 with pisca false, odd calls hide the body and even ones show it. The 15th would
// hide it, so pisca is forced true there and the vehicle ends visible, 14 x 0.4 = 5.6 s after the
// first call.
void sc_TimeBar::PiscaCarro() {
    --piscaCont;
    if (piscaCont == 0) {
        cancelInvoke();
        pisca = true;
    }
    if (GameObject* body = transform().parent()) body->setActive(pisca);
    pisca = !pisca;
}
