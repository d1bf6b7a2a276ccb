#include <gtest/gtest.h>

#include "core/sc_GameCtrl.h"
#include "platform/Path.h"
#include "platform/Render.h"
#include "traffic/TrafficFixture.h"
#include "traffic/sc_ChecaTravamento.h"
#include "traffic/sc_CruzamentoLivre.h"

namespace {

using S = sc_CarroCTRL;

// One street along +z through a junction from z = 40 to z = 50; a saloon (2.6 long) stands
// `alem` past the junction's far edge, and another drives at it from z = 10.
struct Caixa : TrafficFixture {
    explicit Caixa(float alem) {
        volume("Area", "AreaDeColisao", Vec3(0, 1, 45), Vec3(10, 2, 10));
        marca = world.createObject("Marca")->addComponent<SpriteRenderer>();
        guarda = world.createObject("CruzamentoLivre")->addComponent<sc_CruzamentoLivre>();
        guarda->marcas.emplace_back(marca);
        p = path("P", Vec3(0, 0, 0), Vec3(0, 0, 100));
        vem = vehicle(p, 0, 0, 0.10f);
        parado = vehicle(p, 0, 0, (50.0f + 1.3f + alem) / 100.0f);
        frames(1);
        parado->status = S::Parado;
        parado->baseSpeed = 0;
        vem->maxSpeed = vem->baseSpeed = 7;
    }
    float frenteZ() { return front(vem).z; }
    Path* p = nullptr;
    sc_CarroCTRL *vem = nullptr, *parado = nullptr;
    sc_CruzamentoLivre* guarda = nullptr;
    SpriteRenderer* marca = nullptr;
};

TEST(CruzamentoLivre, AVehicleWaitsInFrontOfAJunctionWithNoRoomBeyondAndGoesWhenItClears) {
    Caixa c(1.0f);  // less than a car's length beyond the junction
    c.seconds(8);
    EXPECT_EQ(c.vem->status, S::Parado);
    EXPECT_FALSE(c.vem->areaDeColisao) << "stands outside the junction";
    EXPECT_LT(c.frenteZ(), 40.0f);
    EXPECT_GT(c.frenteZ(), 36.0f) << "right in front of it";
    EXPECT_EQ(c.vem->esperaCruzamento.get(), c.parado);
    EXPECT_TRUE(c.marca->enabled()) << "the junction's marking shows why";

    c.parado->status = S::Acelerando;  // the vehicle beyond moves off
    c.seconds(4);
    EXPECT_EQ(c.vem->esperaCruzamento.get(), nullptr);
    EXPECT_GT(c.frenteZ(), 45.0f) << "it has driven into the junction";
    EXPECT_FALSE(c.marca->enabled());
}

TEST(CruzamentoLivre, OnlyAStandingVehicleInTheWayBeyondHoldsIt) {
    struct Caso {
        const char* what;
        float alem;
        float velocidade;  // of the vehicle beyond
        bool espera;
    };
    const Caso casos[] = {
        {"standing just beyond", 0.5f, 0, true},
        {"standing a car's length and more beyond", 4.5f, 0, false},
        {"moving on beyond", 0.5f, 4, false},
    };
    for (const Caso& k : casos) {
        Caixa c(k.alem);
        if (k.velocidade > 0) {
            c.parado->status = S::Andando;
            c.parado->baseSpeed = c.parado->maxSpeed = k.velocidade;
        }
        c.seconds(4.5);  // a vehicle not held is in the junction by now
        EXPECT_EQ(c.vem->esperaCruzamento.get() != nullptr, k.espera) << k.what;
        EXPECT_EQ(c.vem->areaDeColisao, !k.espera) << k.what;
    }
}

TEST(CruzamentoLivre, AVehicleTooCloseToStopDrivesOn) {
    Caixa c(1.0f);
    // 0.5 in front of the junction at 7: it needs 1.4 to stop.
    c.vem->spAnim->passedTime = (40.0f - 0.5f - 1.3f) / 100.0f;
    c.frames(12);
    EXPECT_TRUE(c.vem->areaDeColisao);
    EXPECT_EQ(c.vem->esperaCruzamento.get(), nullptr);
}

TEST(CruzamentoLivre, APathLaidAgainIsReadAgain) {
    // The guard has read the street's junction; the street is then laid again beside the junction
    // (the vehicles go with it): nothing stands in front of a junction any more, so nobody waits.
    Caixa c(1.0f);
    c.p->setPoints({Vec3(30, 0, 0), Vec3(30, 0, 100)});
    c.seconds(8);
    EXPECT_EQ(c.vem->esperaCruzamento.get(), nullptr);
    EXPECT_GT(c.frenteZ(), 45.0f);
}

TEST(CruzamentoLivre, TwoJunctionsWaitingForEachOtherAreAGridlock) {
    Caixa c(1.0f);
    c.seconds(8);
    ASSERT_EQ(c.vem->esperaCruzamento.get(), c.parado);
    EXPECT_TRUE(sc_ChecaTravamento::anel(c.world).empty()) << "the vehicle beyond waits for nobody";
    // The vehicle beyond waits in its turn for room behind the first one (a ring through two boxes).
    c.parado->esperaCruzamento = c.vem;
    EXPECT_EQ(sc_ChecaTravamento::anel(c.world).size(), 2u);
}

}  // namespace
