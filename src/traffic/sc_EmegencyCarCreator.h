// The second spawner on "CarCreator": emergency vehicles (ambulance, fire engine, police car),
// far rarer than cars, counted in the car spawner's lane table.
#pragma once

#include <string>
#include <vector>

#include "platform/World.h"

class sc_CarCreator;

class sc_EmegencyCarCreator : public Behaviour {
public:
    static constexpr int kNenhumCaminho = 99;  // SelectSpline's answer when no vehicle may come

    Template carrosParent;                       // the vehicle holder template
    std::vector<Ref<Path>> splines;              // every street's paths, street by street
    std::vector<std::vector<Ref<Path>>> ruaSplines;
    Ref<sc_CarCreator> carCreator;               // owner of the lane table
    std::vector<Template> carros;                // bodies of the folder "CarrosEmergencia"
    int faixaEscolhida = 0;
    int numRuas = 0;
    std::vector<int> numSplinesPorRua;
    std::vector<float> minDelayRua;
    std::vector<float> maxDelayRua;
    std::vector<float> delayNewCar;
    float delayNewtimeDelay = 0;
    // Per street: the entry is free, an emergency vehicle may be created there. The car spawner
    // and the spawn areas write it.
    std::vector<bool> podeCriar;
    std::string nomeCidade;

    void Awake() override;
    void Update() override;

    void RandomCarros();
    void NewDelay();
    void CreateCar(int rua);
    int SelectSpline(int rua);
};
