// The bot's junction policy on a small picture, without a World: one junction of a 9 x 9 box at
// the origin, a light on its west approach (group 1, traffic driving +x) and one on its south
// approach (group 2, traffic driving +z).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "autoplay/PoliticaCruzamento.h"

using namespace politica;

namespace {

constexpr int kOeste = 1, kSul = 2;

Quadro umCruzamento() {
    Quadro q;
    q.cruzamentos.push_back(Cruzamento{});
    Luz oeste;
    oeste.parada = Vec3(-12.5f, 0, 0);
    oeste.direcao = Vec3(1, 0, 0);
    oeste.cruzamento = 0;
    oeste.grupo = kOeste;
    oeste.aberta = false;
    Luz sul = oeste;
    sul.parada = Vec3(0, 0, -12.5f);
    sul.direcao = Vec3(0, 0, 1);
    sul.grupo = kSul;
    q.luzes = {oeste, sul};
    return q;
}

Veiculo& veiculo(Quadro& q, uint64_t id) {
    for (Veiculo& v : q.veiculos)
        if (v.id == id) return v;
    Veiculo& v = q.veiculos.emplace_back();
    v.id = id;
    return v;
}

void poeVeiculo(Quadro& q, uint64_t id, Vec3 pos, Vec3 rumo, float velocidade, float barra = 1000) {
    Veiculo v;
    v.id = id;
    v.pos = pos;
    v.rumo = rumo;
    v.velocidade = velocidade;
    v.barra = barra;
    const float dx = std::max(std::fabs(pos.x) - 4.5f, 0.0f), dz = std::max(std::fabs(pos.z) - 4.5f, 0.0f);
    v.distancia2 = {dx * dx + dz * dz};
    veiculo(q, id) = v;
}

const Vec3 kLeste(1, 0, 0), kNorte(0, 0, 1), kParaOeste(-1, 0, 0);

}  // namespace

TEST(PoliticaCruzamento, GivesGreenToOneApproachAtATimeAsATrafficPolicemanWould) {
    struct Caso {
        const char* nome;
        std::function<void(Quadro&)> monta;
        double agora;
        int verde;  // the group with green afterwards, -1 none
    };
    const Caso casos[] = {
        {"the only car waiting at a red light gets green",
         [](Quadro& q) { poeVeiculo(q, 1, Vec3(-14, 0, 0), kLeste, 0); }, 0, kOeste},
        {"nobody gets green while a vehicle of another street is inside the junction",
         [](Quadro& q) {
             poeVeiculo(q, 1, Vec3(-14, 0, 0), kLeste, 0);
             poeVeiculo(q, 2, Vec3(0, 0, 0), kNorte, 5);
         },
         0, -1},
        {"the approach that has waited longest goes first",
         [](Quadro& q) {
             poeVeiculo(q, 1, Vec3(-14, 0, 0), kLeste, 0);
             poeVeiculo(q, 2, Vec3(0, 0, -14), kNorte, 0);
             q.cruzamentos[0].esperaDesde = {{kOeste, 3.0}, {kSul, 1.0}};
         },
         4, kSul},
        {"an emergency vehicle's approach goes before one that has waited longer",
         [](Quadro& q) {
             poeVeiculo(q, 1, Vec3(-14, 0, 0), kLeste, 0);
             poeVeiculo(q, 2, Vec3(0, 0, -14), kNorte, 0, 20);
             q.cruzamentos[0].esperaDesde = {{kOeste, -5.0}};
         },
         0, kSul},
        {"a car waiting on the track while a train comes goes first",
         [](Quadro& q) {
             poeVeiculo(q, 1, Vec3(-14, 0, 0), kLeste, 0);
             poeVeiculo(q, 2, Vec3(0, 0, -14), kNorte, 0);
             q.cruzamentos[0].esperaDesde = {{kOeste, -5.0}};
             q.trem = {true, Vec3(30, 0, -14), kParaOeste};
         },
         0, kSul},
        {"a green is held for two seconds even while another approach waits",
         [](Quadro& q) {
             poeVeiculo(q, 2, Vec3(0, 0, -14), kNorte, 0);
             q.cruzamentos[0].verde = kOeste;
             q.cruzamentos[0].verdeDesde = 0;
         },
         1, kOeste},
        {"a green nobody uses goes to the approach that waits, once held for two seconds",
         [](Quadro& q) {
             poeVeiculo(q, 2, Vec3(0, 0, -14), kNorte, 0);
             q.cruzamentos[0].verde = kOeste;
             q.cruzamentos[0].verdeDesde = 0;
         },
         2.5, kSul},
        {"after seven seconds of green the other waiting approach has its turn",
         [](Quadro& q) {
             poeVeiculo(q, 1, Vec3(-30, 0, 0), kLeste, 8);
             poeVeiculo(q, 2, Vec3(0, 0, -14), kNorte, 0);
             q.luzes[0].aberta = true;
             q.cruzamentos[0].verde = kOeste;
             q.cruzamentos[0].verdeDesde = 0;
         },
         7.5, kSul},
        {"a vehicle on a street without a light takes the green back and none is given",
         [](Quadro& q) {
             poeVeiculo(q, 1, Vec3(-14, 0, 0), kLeste, 0);
             poeVeiculo(q, 2, Vec3(20, 0, 0), kParaOeste, 10);
             q.cruzamentos[0].verde = kOeste;
             q.cruzamentos[0].verdeDesde = -10;
         },
         0, -1},
    };
    for (const Caso& c : casos) {
        Quadro q = umCruzamento();
        c.monta(q);
        decideCruzamento(q, 0, c.agora);
        EXPECT_EQ(q.cruzamentos[0].verde, c.verde) << c.nome;
    }
}

// A vehicle keeps the approach group it came in by while it is inside the junction, so that a
// car turning in the box still holds it for its own street.
TEST(PoliticaCruzamento, AVehicleInsideTheJunctionKeepsTheGroupItCameInBy) {
    Quadro q = umCruzamento();
    poeVeiculo(q, 1, Vec3(-14, 0, 0), kLeste, 0);
    decideCruzamento(q, 0, 0);
    ASSERT_EQ(veiculo(q, 1).grupo.at(0), kOeste);
    // It has driven in and turned north: still of the west approach, which keeps the junction.
    poeVeiculo(q, 1, Vec3(0, 0, 1), kNorte, 5);
    veiculo(q, 1).grupo[0] = kOeste;
    poeVeiculo(q, 2, Vec3(0, 0, -14), kNorte, 0);
    const Visao v = decideCruzamento(q, 0, 3);
    EXPECT_TRUE(v.comprometido.count(kOeste));
    EXPECT_NE(q.cruzamentos[0].verde, kSul);
}

namespace {

// The sector a vehicle keeps is its heading's, after any turn: east, a turn north, the signed
// zeros of a heading along an axis (atan2 tells them apart), and back to a heading seen before.
TEST(PoliticaCruzamento, AVehiclesSectorFollowsItsHeading) {
    Veiculo v;
    for (const Vec3& rumo : {Vec3(1, 0, 0), Vec3(0, 0, 1), Vec3(-1, 0, 0.0f), Vec3(-1, 0, -0.0f), Vec3(0.0f, 0, -1),
                             Vec3(-0.0f, 0, -1), Vec3(0.7071f, 0, -0.7071f), Vec3(1, 0, 0)}) {
        v.rumo = rumo;
        EXPECT_EQ(setorDe(v), setor(rumo)) << rumo.x << ", " << rumo.z;
        EXPECT_EQ(setorDe(v), setor(rumo)) << "asked again: " << rumo.x << ", " << rumo.z;
    }
}

}  // namespace
