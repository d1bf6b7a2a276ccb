// Drives one vehicle along its path: the speed state machine the sensors steer, the speed handed
// to the path animator every frame, and the crash that ends the game.
#pragma once

#include <vector>

#include "platform/Behaviour.h"

class Path;
class PathAnimator;
class sc_CarCreator;
class sc_ChecaCarroFrente;
class sc_GiraRodas;
class sc_VeicleShadowOff;

class sc_CarroCTRL final : public Behaviour {
public:
    enum carroStatus : int { Parado = 0, Acelerando = 1, Andando = 2, Freiando = 3 };

    Ref<Path> spline;  // filled by the spawner
    Ref<PathAnimator> spAnim;
    Ref<sc_CarCreator> carCreator;
    bool emergencyCar = false;  // filled by the spawner
    float maxSpeed = 0;         // world units per second
    float baseSpeed = 0;        // world units per second along the path
    float carSpeed = 0;         // path parameter per second, as handed to the animator
    float aceleracao = 0;
    int numFaixa = 0;  // filled by the spawner
    bool areaDeColisao = false;
    bool saiuDaFaixa = false;  // past its first StopTimer: no longer counted on its lane
    bool colisao = false;
    bool colisaoTrem = false;  // the crash was with the train
    float nivelFreio = 0;
    bool carroFrente = false;
    int numRuaCriado = 0;  // filled by the spawner
    int numRuaAtual = 0;
    carroStatus status = Andando;
    // The standing vehicle beyond the next junction that this one waits in front of the junction
    // for room behind (don't block the box); none while it does not wait there.
    Ref<sc_CarroCTRL> esperaCruzamento;

    int numeroCriado = 0;  // this vehicle's number among the vehicles set up in this run (from 1)

    // Vehicles set up so far in this run, alive now, and the most alive at once.
    static inline int vehiclesCreated = 0;
    static inline int vehiclesAlive = 0;
    static inline int vehiclesPeak = 0;
    // Room the scripts' per-frame vehicle lists take at the start: more than a busy city has out at
    // once, so that they never grow in the middle of a game (a longer list still grows).
    static constexpr size_t kListaReservada = 64;

    // Set-up waits for Start: the spawner fills the street, lane, kind and path right after
    // making the copy.
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void VelocidadeCarro();
    void MoveCar();

    // The parts of the body that follow the vehicle every frame (wheels, shadow, car-ahead
    // sensor) sign on here from their Start: the vehicle moves them in its own step, one pass
    // over the vehicle instead of a script step for each part.
    void poeParte(sc_GiraRodas& roda);
    void poeParte(sc_VeicleShadowOff& sombra);
    void poeParte(sc_ChecaCarroFrente& sensor);

private:
    void ChecaColisao();
    void MovePartes();
    bool counted_ = false;
    // Four of each kind is what a body has; more go to a list of their own.
    template <class T>
    struct Partes {
        Ref<T> primeiras[4];
        size_t n = 0;
        std::vector<Ref<T>> demais;
        void poe(T& p);
        template <class F>
        void cada(F&& f) const;
    };
    Partes<sc_GiraRodas> rodas_;
    Partes<sc_VeicleShadowOff> sombras_;
    Partes<sc_ChecaCarroFrente> sensores_;
};
