/*
 * Stays idle until the game is lost to a crash or to the train, then gathers the crashed vehicles
 * once, averages their positions into one spot and notes where the camera stands. From that frame
 * on, flash, smoke, ring and shake are all worked out from the time elapsed since the start.
 * Nothing is accumulated from frame to frame, so the frame rate does not change the course of the
 * effect.
 */
#include "core/sc_EfeitoBatida.h"

#include <algorithm>
#include <cmath>

#include "core/sc_GameCtrl.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "platform/World.h"
#include "traffic/sc_CarroCTRL.h"

void sc_EfeitoBatida::Update() {
    if (!iniciado_) {
        if (!sc_GameCtrl::gameOver || (sc_GameCtrl::causaFim != sc_GameCtrl::CausaFim::Batida &&
                                       sc_GameCtrl::causaFim != sc_GameCtrl::CausaFim::Trem))
            return;
        inicia();
    }
    // Unscaled time keeps the effect running whatever the game's time scale is.
    tempo_ += world().unscaledDeltaTime();
    anima();
}

void sc_EfeitoBatida::inicia() {
    // Set before the search, so the vehicles are looked for once even if none is found.
    iniciado_ = true;
    std::vector<GameObject*> batidos;
    for (GameObject* o : world().objects())
        if (!o->transform().parent() && !o->destroyPending())
            if (auto* c = o->getComponent<sc_CarroCTRL>(); c && c->colisao) batidos.push_back(o);
    if (batidos.empty()) return;
    Vec3 soma(0.0f);
    for (GameObject* o : batidos) {
        // The body flies free after the crash; where it is tells the spot better than its holder.
        GameObject* corpo = o->transform().childCount() ? o->transform().child(0) : o;
        soma += corpo->transform().position();
        auto* c = o->getComponent<sc_CarroCTRL>();
        if (c->colisaoTrem)
            if (auto* rb = o->getComponentInChildren<Rigidbody>(true)) {
                // Thrown off the track to the side it stands on, and spun, so that it shows.
                GameObject* trem = nullptr;
                for (GameObject* t : world().findAllWithTag("Trem")) trem = t;
                Vec3 lado = corpo->transform().right();
                if (trem) {
                    const Vec3 rumo = trem->transform().forward();
                    Vec3 fora = corpo->transform().position() - trem->transform().position();
                    // Taking away the part along the train's heading leaves the sideways offset.
                    // With heading (0,0,1) and offset (2,1,5) this gives (2,1,0), then (2,0,0)
                    // once the height is cleared, and the throw goes along (1,0,0).
                    fora -= rumo * glm::dot(fora, rumo);
                    fora.y = 0;
                    // A vehicle on the train's centre line has almost no sideways offset, and
                    // normalizing that would divide by about zero; a horizontal direction across
                    // the heading is used instead.
                    lado = glm::length(fora) > 1e-3f ? glm::normalize(fora)
                                                     : glm::normalize(glm::cross(rumo, Vec3(0, 1, 0)));
                }
                rb->setKinematic(false);
                rb->velocity = lado * 7.0f + Vec3(0, 5.0f, 0);
                rb->angularVelocity = Vec3(0, 6.0f, 3.0f);
            }
    }
    local_ = soma / static_cast<float>(batidos.size());
    if (Camera* cam = world().mainCamera()) {
        camera_ = cam;
        // The shake is added to this fixed position, so the camera cannot drift and can be put
        // back exactly.
        cameraBase_ = cam->transform().position();
        tremendo_ = true;
    }
}

void sc_EfeitoBatida::anima() {
    const float t = tempo_;
    if (SpriteRenderer* f = clarao.get()) {
        // k falls from 1 to 0 in 0.35 s. At 0.175 s it is 0.5: the flash is 9 units wide and half
        // transparent.
        const float k = std::clamp(1.0f - t / 0.35f, 0.0f, 1.0f);
        f->setEnabled(k > 0);
        f->transform().setPosition(local_ + Vec3(0, 1.5f, 0));
        const float s = 4.0f + 10.0f * (1.0f - k);
        f->size = Vec2(s, s);
        f->color = Color(1.0f, 1.0f, 0.85f, k);
    }
    for (size_t i = 0; i < fumaca.size(); ++i) {
        SpriteRenderer* sp = fumaca[i].get();
        if (!sp) continue;
        // Each puff starts 0.05 s after the one before and lasts 2.2 s: the puff at index 3 shows
        // from 0.15 s to 2.35 s.
        const float inicio = 0.05f * static_cast<float>(i);
        const float k = std::clamp((t - inicio) / 2.2f, 0.0f, 1.0f);
        sp->setEnabled(t >= inicio && k < 1.0f);
        const float angulo = 2.399963f * static_cast<float>(i);  // the puffs spread round the spot
        const Vec3 deriva(std::cos(angulo) * (0.6f + 2.0f * k), 1.0f + 4.0f * k, std::sin(angulo) * (0.6f + 2.0f * k));
        sp->transform().setPosition(local_ + deriva);
        const float s = 2.0f + 4.0f * k;
        sp->size = Vec2(s, s);
        const float cinza = 0.35f + 0.25f * k;
        sp->color = Color(cinza, cinza, cinza, 0.85f * (1.0f - k));
    }
    if (SpriteRenderer* a = anel.get()) {
        a->setEnabled(true);
        a->transform().setPosition(Vec3(local_.x, 0.1f, local_.z));
        // The pulse swings between 0 and 1, one and a half times a second, taking the ring from 5
        // to 6.2 units wide.
        const float pulso = 0.5f + 0.5f * std::sin(t * 2.0f * gwmath::kPi * 1.5f);
        const float s = 5.0f + 1.2f * pulso;
        a->size = Vec2(s, s);
        a->color = Color(0.95f, 0.1f, 0.05f, 0.7f + 0.3f * pulso);
    }
    if (tremendo_) {
        Camera* cam = camera_.get();
        if (!cam) {
            tremendo_ = false;
        } else if (t >= duracaoTremor) {
            cam->transform().setPosition(cameraBase_);
            tremendo_ = false;
        } else {
            // Fades in a straight line: with the default values it is 0.6 at the start and 0.3
            // after 0.3 s.
            const float k = amplitudeTremor * (1.0f - t / duracaoTremor);
            const Transform& ct = cam->transform();
            cam->transform().setPosition(cameraBase_ + ct.right() * (k * std::sin(t * 71.0f)) +
                                         ct.up() * (k * std::sin(t * 53.0f + 1.0f)));
        }
    }
}
