#include <gtest/gtest.h>

#include <cmath>

#include "core/sc_GameCtrl.h"
#include "platform/Physics.h"
#include "platform/World.h"
#include "traffic/TrafficFixture.h"
#include "traffic/VigiaSobreposicao.h"

namespace {

constexpr float kGrau = 3.14159265f / 180.0f;

TEST(VigiaSobreposicao, HowFarTwoBoxesOverlap) {
    struct Caso {
        const char* what;
        Vec3 posB;
        float graus;  // B turned about the vertical
        float quer;
    };
    // Two 1.2 x 1.4 x 2.8 bodies, A at the origin facing +z.
    const Caso casos[] = {
        {"side by side, apart", Vec3(1.5f, 0, 0), 0, 0},
        {"side by side, 0.5 into each other", Vec3(0.7f, 0, 0), 0, 0.5f},
        {"nose to tail, 0.3 into each other", Vec3(0, 0, 2.5f), 0, 0.3f},
        {"one across the other's nose", Vec3(0, 0, 1.6f), 90, 0.4f},
        // Their upright bounding boxes overlap, but the turned body's corner stays clear.
        {"a turned body beside the corner", Vec3(1.7f, 0, 1.7f), -45, 0},
    };
    for (const Caso& c : casos) {
        TestWorld t;
        World::BuildScope b(t.world);
        auto caixa = [&](Vec3 p, float graus) {
            GameObject* o = t.world.createObject("Caixa");
            o->transform().setPosition(p);
            o->transform().setRotation(glm::angleAxis(graus * kGrau, Vec3(0, 1, 0)));
            auto* box = o->addComponent<BoxCollider>();
            box->setSize(Vec3(1.2f, 1.4f, 2.8f));
            return box;
        };
        const BoxCollider* a = caixa(Vec3(0), 0);
        const BoxCollider* bx = caixa(c.posB, c.graus);
        EXPECT_NEAR(VigiaSobreposicao::sobreposicao(*a, *bx), c.quer, 1e-3f) << c.what;
        EXPECT_NEAR(VigiaSobreposicao::sobreposicao(*bx, *a), c.quer, 1e-3f) << c.what << ", the other way round";
    }
}

// Two sedans (1.1 wide) on parallel paths, standing `lado` apart side by side.
struct Par : TrafficFixture {
    explicit Par(float lado) {
        a = vehicle(path("PA", Vec3(0, 0, 0), Vec3(0, 0, 40)), 0);
        b = vehicle(path("PB", Vec3(lado, 0, 0), Vec3(lado, 0, 40)), 1);
        frames(1);
        for (sc_CarroCTRL* c : {a, b}) {
            c->status = sc_CarroCTRL::Parado;
            c->baseSpeed = 0;
        }
    }
    void olha(int n) {
        for (int i = 0; i < n; ++i) {
            frames(1);
            vigia.olha(world);
        }
    }
    sc_CarroCTRL *a = nullptr, *b = nullptr;
    VigiaSobreposicao vigia;
};

TEST(VigiaSobreposicao, CountsEachTimeTwoVehiclesOfARunningGameOverlap) {
    Par p(0.6f);
    p.olha(10);
    ASSERT_EQ(p.vigia.casos().size(), 1u);
    EXPECT_EQ(p.vigia.casos()[0].quadros, 10);
    EXPECT_NEAR(p.vigia.casos()[0].maior, 0.5f, 1e-3f);
    EXPECT_EQ(p.vigia.casos()[0].rua[0] + p.vigia.casos()[0].rua[1], 1) << "the streets of both";

    // Parted for a frame, then together again: a second time, not a longer first one.
    TrafficFixture::body(p.b)->transform().setLocalPosition(Vec3(5, 0, 0));
    p.olha(1);
    TrafficFixture::body(p.b)->transform().setLocalPosition(Vec3(0, 0, 0));
    p.olha(3);
    ASSERT_EQ(p.vigia.casos().size(), 2u);
    EXPECT_EQ(p.vigia.casos()[0].quadros, 10);
    EXPECT_EQ(p.vigia.casos()[1].quadros, 3);
    EXPECT_EQ(p.vigia.json()["count"], 2);
}

TEST(VigiaSobreposicao, LeavesOutWhatIsNoDriveThrough) {
    struct Caso {
        const char* what;
        float lado;
        bool fim;
    };
    // A crash ends the game in the frame it happens, so crashed bodies come under the second case.
    const Caso casos[] = {
        {"two bodies into each other by less than the tolerance", 1.1f - VigiaSobreposicao::kTolerancia * 0.5f, false},
        {"a game that is over", 0.6f, true},
    };
    for (const Caso& c : casos) {
        Par p(c.lado);
        sc_GameCtrl::gameOver = c.fim;
        p.olha(5);
        EXPECT_TRUE(p.vigia.casos().empty()) << c.what;
    }
}

// Standing vehicles in clusters along x, made in an order unlike their order along x: every pair
// that overlaps is a case, in the order a look at each pair in turn (in the vehicles' order) finds
// them, each pair the same way round.
TEST(VigiaSobreposicao, FindsEveryOverlappingPairInTheOrderOfTheVehicles) {
    struct Lugar {
        float x, z;
    };
    const Lugar lugares[] = {{6.0f, 0},     {0.0f, 0},  {6.6f, 1.0f},  {0.5f, 10}, {-3.0f, 0},     {0.4f, 0.5f},
                             {0.9f, 10.5f}, {6.3f, -1}, {-2.5f, 2.0f}, {20, 0},    {-2.9f, -1.5f}, {6.0f, 0.6f}};
    TrafficFixture t;
    std::vector<sc_CarroCTRL*> carros;
    for (size_t k = 0; k < std::size(lugares); ++k) {
        const Vec3 de(lugares[k].x, 0, lugares[k].z);
        carros.push_back(t.vehicle(t.path("P" + std::to_string(k), de, de + Vec3(0, 0, 40)), static_cast<int>(k)));
    }
    t.frames(1);
    for (sc_CarroCTRL* c : carros) {
        c->status = sc_CarroCTRL::Parado;
        c->baseSpeed = 0;
    }
    t.frames(1);
    VigiaSobreposicao vigia;
    vigia.olha(t.world);
    std::vector<std::pair<int, int>> quer;
    for (size_t i = 0; i < carros.size(); ++i)
        for (size_t j = i + 1; j < carros.size(); ++j) {
            const auto* a = TrafficFixture::body(carros[i])->getComponent<BoxCollider>();
            const auto* b = TrafficFixture::body(carros[j])->getComponent<BoxCollider>();
            if (VigiaSobreposicao::sobreposicao(*a, *b) > VigiaSobreposicao::kTolerancia)
                quer.emplace_back(static_cast<int>(i), static_cast<int>(j));
        }
    std::vector<std::pair<int, int>> achou;
    for (const VigiaSobreposicao::Caso& k : vigia.casos()) achou.emplace_back(k.rua[0], k.rua[1]);
    EXPECT_GE(quer.size(), 8u) << "the clusters overlap";
    EXPECT_EQ(achou, quer);
}

}  // namespace
