// The car spawner on "CarCreator": a countdown per street that narrows as play goes on, the
// lane and path choice per city scene, and the lane table both spawners keep queues bounded by.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/World.h"

class sc_EmegencyCarCreator;

class sc_CarCreator : public Behaviour {
public:
    static constexpr int kNenhumCaminho = 99;  // SelectSpline's answer when no car may come

    Template carrosParent;                       // the vehicle holder template
    std::vector<Ref<Path>> splines;              // every street's paths, street by street
    std::vector<std::vector<Ref<Path>>> ruaSplines;
    Ref<sc_EmegencyCarCreator> eCarCriator;
    std::vector<Template> carros;                // car bodies of the folder "Carros"
    std::vector<std::array<int, 2>> numNaFaixa;  // vehicles per street and lane before "StopTimer"
    int faixaEscolhida = 0;
    int numRuas = 0;
    std::vector<int> numSplinesPorRua;
    std::vector<float> minDelayRua;
    std::vector<float> maxDelayRua;
    std::vector<float> delayNewCar;
    float delayNewtimeDelay = 0;
    std::vector<bool> podeCriar;
    std::string nomeCidade;

    void Awake() override;
    void Update() override;

    void RandomCarros();
    void NewDelay();
    void CreateCar(int rua);
    int SelectSpline(int rua);
    // The path number the scene's rule gives street `rua`, lane `faixa`, for the draw d (0..2);
    // both spawners use it.
    static int caminhoDaCidade(const std::string& nomeCidade, int rua, int faixa, int d);

    // Adds `delta` to the lane count of a vehicle; street or lane numbers outside the table
    // (a broken vehicle) change nothing.
    void contaNaFaixa(int rua, int faixa, int delta);
    int naFaixa(int rua, int faixa) const;
};
