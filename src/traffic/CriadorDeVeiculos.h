// What the car spawner and the emergency spawner share: a countdown per street that narrows as
// play goes on, each street's paths, and the assembly of a vehicle (holder and body) on a street.
// The two differ in their pace, their bodies, their lane limit and the mark on their vehicles.
#pragma once

#include <string>
#include <vector>

#include "platform/Behaviour.h"

class Path;

class CriadorDeVeiculos : public Behaviour {
public:
    static constexpr int kNenhumCaminho = 99;  // SelectSpline's answer when no vehicle may come

    Template carrosParent;           // the vehicle holder template
    std::vector<Ref<Path>> splines;  // every street's paths, street by street
    std::vector<std::vector<Ref<Path>>> ruaSplines;
    std::vector<Template> carros;  // the body templates of the spawner's folder
    int faixaEscolhida = 0;
    int numRuas = 0;
    std::vector<int> numSplinesPorRua;
    std::vector<float> minDelayRua;
    std::vector<float> maxDelayRua;
    std::vector<float> delayNewCar;
    float delayNewtimeDelay = 0;
    // Per street: the entry is free, a vehicle may be created there. The other spawner and the
    // spawn areas write it.
    std::vector<bool> podeCriar;
    std::string nomeCidade;

    void Update() override;
    void RandomCarros();
    void NewDelay();
    void CreateCar(int rua);
    virtual int SelectSpline(int rua) = 0;

    // The two halves of a vehicle, as every spawner assembles them: the holder at the start of
    // `caminho`, set for street `rua` and lane `faixa`; then the body template at `pos`, under the
    // holder, its collider on.
    static GameObject* criaSuporte(World& w, const Template& suporte, int rua, int faixa, bool emergencia,
                                   Path* caminho, const Quat& rot);
    static GameObject* poeCorpo(World& w, GameObject* suporte, const Template& corpo, const Vec3& pos, const Quat& rot);

protected:
    // How a spawner's delays narrow: the floors of both bounds and the time between narrowings.
    struct Ritmo {
        float pisoMinimo;
        float pisoMaximo;
        float periodo;
    };
    virtual Ritmo ritmo(int rua) const = 0;
    // ruaSplines from splines and numSplinesPorRua, and podeCriar all true.
    void montaRuas();
    // The other spawner keeps off this street until a vehicle of the street leaves its entry.
    virtual void bloqueiaOutro(size_t rua) = 0;
    virtual bool criaEmergencia() const = 0;
    virtual void veiculoCriado(int /*rua*/, int /*caminho*/, GameObject* /*corpo*/) {}
};
