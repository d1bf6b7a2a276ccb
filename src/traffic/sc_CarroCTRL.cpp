#include "traffic/sc_CarroCTRL.h"

#include <algorithm>

#include "core/sc_GameCtrl.h"
#include "devices/sc_CruzOnOff.h"
#include "platform/Audio.h"
#include "platform/Path.h"
#include "platform/Physics.h"
#include "platform/World.h"
#include "traffic/sc_CarCreator.h"
#include "traffic/sc_ChecaCarroFrente.h"
#include "traffic/sc_GiraRodas.h"
#include "traffic/sc_VeicleShadowOff.h"

void sc_CarroCTRL::Start() {
    if (GameObject* cc = world().find("CarCreator")) carCreator = cc->getComponent<sc_CarCreator>();
    if (sc_CarCreator* cc = carCreator.get()) cc->contaNaFaixa(numRuaCriado, numFaixa, +1);

    aceleracao = world().random().range(2.0f, 5.0f);
    maxSpeed = world().random().range(4.0f, 7.0f);
    baseSpeed = maxSpeed;

    spAnim = getComponent<PathAnimator>();
    if (PathAnimator* a = spAnim.get()) a->setPath(spline.get());

    carroFrente = false;
    numRuaAtual = numRuaCriado;
    status = Andando;
    areaDeColisao = false;
    colisao = false;

    if (emergencyCar) sc_CruzOnOff::numCruz = numRuaCriado + 1;

    counted_ = true;
    numeroCriado = ++vehiclesCreated;
    ++vehiclesAlive;
    vehiclesPeak = std::max(vehiclesPeak, vehiclesAlive);
}

void sc_CarroCTRL::OnDestroy() {
    if (counted_) --vehiclesAlive;
    counted_ = false;
}

void sc_CarroCTRL::Update() {
    VelocidadeCarro();
    MoveCar();
    ChecaColisao();
    MovePartes();
}

template <class T>
void sc_CarroCTRL::Partes<T>::poe(T& p) {
    if (n < std::size(primeiras)) {
        primeiras[n++] = &p;
    } else {
        demais.emplace_back(&p);
    }
}

template <class T>
template <class F>
void sc_CarroCTRL::Partes<T>::cada(F&& f) const {
    // A part switched off, or destroyed with its object, is left out as its own step would be.
    auto uma = [&](const Ref<T>& r) {
        if (T* p = r.get(); p && p->isActiveAndEnabled()) f(*p);
    };
    for (size_t i = 0; i < n; ++i) uma(primeiras[i]);
    for (const Ref<T>& r : demais) uma(r);
}

void sc_CarroCTRL::poeParte(sc_GiraRodas& roda) { rodas_.poe(roda); }
void sc_CarroCTRL::poeParte(sc_VeicleShadowOff& sombra) { sombras_.poe(sombra); }
void sc_CarroCTRL::poeParte(sc_ChecaCarroFrente& sensor) { sensores_.poe(sensor); }

void sc_CarroCTRL::MovePartes() {
    // The parts sit on the body right after the vehicle in the frame's order and read only what
    // this step has just written, so each one's turn here is the one it would have had.
    // 100 degrees per second for each world unit per second of speed.
    const float graus = 100.0f * deltaTime() * baseSpeed;
    if (graus != 0.0f) {
        sc_GiraRodas::Giro anterior;
        rodas_.cada([graus, &anterior](sc_GiraRodas& r) { r.Gira(graus, anterior); });
    }
    if (colisao) sombras_.cada([](sc_VeicleShadowOff& s) { s.Apaga(); });
    if (carroFrente && status != Andando) sensores_.cada([](sc_ChecaCarroFrente& s) { s.Confere(); });
}

void sc_CarroCTRL::VelocidadeCarro() {
    const float dt = deltaTime();
    if (sc_GameCtrl::gameOver) {
        if (status == Parado) return;
        const PathAnimator* a = spAnim.get();
        if (a && a->passedTime < 0.8f) {
            status = Freiando;
            nivelFreio = 15;
        }
    }
    if (status == Freiando) {
        baseSpeed = std::max(0.0f, baseSpeed - nivelFreio * dt);
        if (baseSpeed == 0.0f) status = Parado;
    } else if (status == Acelerando) {
        if (baseSpeed < maxSpeed) {
            baseSpeed += aceleracao * dt;
        } else {
            status = Andando;
            baseSpeed = maxSpeed;
        }
    }
}

void sc_CarroCTRL::MoveCar() {
    const Path* p = spline.get();
    // A path of no length would make the speed infinite: the vehicle then stands.
    carSpeed = (p && p->length() > 0) ? baseSpeed / p->length() : 0.0f;
    if (PathAnimator* a = spAnim.get()) a->speed = carSpeed;
}

void sc_CarroCTRL::ChecaColisao() {
    if (!colisao || sc_GameCtrl::gameOver) return;
    if (auto* rb = getComponentInChildren<Rigidbody>(true)) rb->mass = 0.5f;
    if (auto* som = getComponent<AudioSource>()) som->play();
    sc_GameCtrl::Termina(world(), colisaoTrem ? sc_GameCtrl::CausaFim::Trem : sc_GameCtrl::CausaFim::Batida);
}
