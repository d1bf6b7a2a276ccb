#include <gtest/gtest.h>

#include <limits>

#include "core/sc_GameCtrl.h"
#include "platform/Path.h"
#include "platform/Random.h"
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

TEST(CruzamentoLivre, ABoxsSphereRulesOutOnlyPointsTheBoxIsNotNear) {
    // The quick test must never rule out a point the box's own distanceSquared puts within 0.5,
    // wherever the box stands, however it is turned and scaled; and it must rule out what is
    // plainly far.
    struct Caso {
        const char* what;
        Vec3 lugar, giro, escala, tamanho;
    };
    const Caso casos[] = {
        {"a body at the origin", Vec3(0), Vec3(0), Vec3(1), Vec3(1.1f, 1.0f, 2.6f)},
        {"turned about two axes", Vec3(12, 0.5f, -7), Vec3(10, 37, 0), Vec3(1), Vec3(1.15f, 1.4f, 2.8f)},
        {"far out and scaled by its parent", Vec3(5000, 3, -8000), Vec3(0, 123, 0), Vec3(2, 1, 0.5f),
         Vec3(1.05f, 1.05f, 2.2f)},
    };
    for (const Caso& k : casos) {
        TestWorld t;
        GameObject* pai = t.world.createObject("Pai");
        pai->transform().setLocalScale(k.escala);
        GameObject* o = t.world.createObject("Corpo", pai);
        o->transform().setPosition(k.lugar);
        o->transform().setRotation(gwmath::fromEuler(k.giro));
        auto* box = o->addComponent<BoxCollider>();
        box->setSize(k.tamanho);
        box->setCenter(Vec3(0, k.tamanho.y * 0.5f, 0));
        const sc_CruzamentoLivre::EsferaDaCaixa e(*box);
        const Vec3 c = box->placement().origin;
        const auto raio = static_cast<float>(e.raio);
        Random r(3);
        for (int i = 0; i < 4000; ++i) {
            // Round the box at its half diagonal and just past it (the closest a point ruled out
            // can be to a corner), and out to a few units.
            const Vec3 dir = glm::normalize(Vec3(r.range(-1.0f, 1.0f), r.range(-1.0f, 1.0f), r.range(-1.0f, 1.0f)));
            const float a = i % 2 ? r.range(0.0f, 3.0f) : 0.5f + r.range(0.0f, 0.005f);
            const Vec3 p = c + dir * (raio + a);
            if (e.longe(p)) {
                EXPECT_GE(box->distanceSquared(p), 0.25f) << k.what << " at " << a;
            }
            if (a > 1.0f) {
                EXPECT_TRUE(e.longe(p)) << k.what << " at " << a;
            }
        }
        // Along the diagonals, where the box comes nearest to the sphere.
        const Collider::Placement& f = box->placement();
        for (float sx : {-1.0f, 1.0f})
            for (float sy : {-1.0f, 1.0f})
                for (float sz : {-1.0f, 1.0f})
                    for (float a : {0.3f, 0.5f, 0.5005f, 0.501f, 0.51f}) {
                        const Vec3 canto = f.rot * (k.tamanho * f.scale * 0.5f * Vec3(sx, sy, sz));
                        const Vec3 p = c + glm::normalize(canto) * (raio + a);
                        if (e.longe(p)) {
                            EXPECT_GE(box->distanceSquared(p), 0.25f) << k.what << " corner at " << a;
                        }
                    }
        const float nan = std::numeric_limits<float>::quiet_NaN();
        EXPECT_FALSE(e.longe(Vec3(nan, 0, 0)));
        EXPECT_FALSE(e.longe(Vec3(0, std::numeric_limits<float>::infinity(), 0)));
    }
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
