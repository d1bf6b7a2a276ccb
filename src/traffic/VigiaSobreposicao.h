// Watches a city game for vehicles that drive through one another: two bodies that overlap by
// more than a small tolerance while the game runs and neither has crashed. Crossing traffic
// meeting in a junction is a crash and ends the game; anything else that overlaps is a fault.
// Test harnesses and long runs look at every frame and report what they saw.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Behaviour.h"
#include "traffic/sc_CarroCTRL.h"

class BoxCollider;

class VigiaSobreposicao {
public:
    static constexpr float kTolerancia = 0.1f;  // world units two bodies may overlap unnoticed

    // One time two vehicles overlapped, from the frame it began to the frame it ended.
    struct Caso {
        double desde = 0;  // game time of the first frame
        int quadros = 0;   // frames it lasted
        float maior = 0;   // the deepest overlap seen, world units
        std::string cena;
        std::string corpos[2];
        int rua[2] = {0, 0};        // streets the vehicles were created on
        int faixa[2] = {0, 0};      // their lanes
        int caminho[2] = {-1, -1};  // their paths within the street (-1: not one of the street's)
        int ruaAtual[2] = {0, 0};   // streets they were on when it began
        int status[2] = {0, 0};     // their speed states then
        Vec3 onde{0.0f};            // halfway between the two bodies then
        bool batida = false;        // the touch of a crash, reported by the physics a step later
    };

    // How far two vehicle bodies overlap, world units (0 when apart): the smallest push along
    // any separating axis of the two boxes that would part them.
    static float sobreposicao(const BoxCollider& a, const BoxCollider& b);

    // Looks at the vehicles of the world as they stand now; call it once a frame.
    void olha(const World& w);

    // Every case so far, the ones still going included; a crash's touch is none.
    std::vector<Caso> casos() const;
    nlohmann::json json(size_t exemplos = 8) const;

private:
    struct Aberto {
        ObjectHandle a, b;
        Ref<sc_CarroCTRL> ctrlA, ctrlB;
        size_t caso;
        uint64_t ultimoQuadro;
    };
    struct Veiculo {
        sc_CarroCTRL* ctrl;
        const BoxCollider* caixa;
        Vec3 centro;
        float raio;
    };
    std::vector<Caso> casos_;
    std::vector<Aberto> abertos_;
    // Two vehicles whose bodies overlap this frame (indices into veiculos_, i < j).
    struct Toque {
        uint32_t i, j;
        float p;
    };
    // This frame's vehicles, their order along x, and the pairs that overlap (buffers kept between frames).
    std::vector<Veiculo> veiculos_;
    std::vector<uint32_t> aoLongoDeX_;
    std::vector<Toque> toques_;
};
