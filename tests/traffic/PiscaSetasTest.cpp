// Turn signals: on every turning path of every city a vehicle blinks on the side it turns to from
// about two seconds before the turn, and a vehicle going straight never does.
#include <gtest/gtest.h>

#include "content/Content.h"
#include "core/GameState.h"
#include "core/GlobalVar.h"
#include "core/LevelCatalogue.h"
#include "platform/Path.h"
#include "platform/Render.h"
#include "support/CityGame.h"
#include "support/TestWorld.h"
#include "traffic/TrafficFixture.h"
#include "traffic/sc_CarroCTRL.h"
#include "traffic/sc_PiscaSetas.h"

namespace {

float rumo(const Vec3& d) { return std::atan2(d.x, d.z); }

TEST(PiscaSetas, EveryTurningPathOfEveryCitySignalsItsTurnOnItsSide) {
    int curvas = 0, retas = 0;
    for (int city : {3, 4, 5, 6}) {  // city 3 shows every street of Cidade01
        SCOPED_TRACE("city " + std::to_string(city));
        TestWorld t(1);
        enterSurvival(t, city);
        auto* setas = t.world.find("PiscaSetas")->getComponent<sc_PiscaSetas>();
        std::vector<Path*> caminhos;
        for (GameObject* o : t.world.objects())
            if (auto* p = o->getComponent<Path>();
                p && o->transform().parent() && o->transform().parent()->name() == "Caminhos")
                caminhos.push_back(p);
        ASSERT_FALSE(caminhos.empty());
        for (Path* p : caminhos) {
            SCOPED_TRACE(p->gameObject()->name());
            const float giro =
                std::fabs(std::remainder(rumo(p->tangent(1.0f)) - rumo(p->tangent(0.0f)), 2.0f * gwmath::kPi));
            const auto lista = sc_PiscaSetas::CurvasDoCaminho(*p);
            GameObject* o = t.world.createObject("Teste");
            auto* c = o->addComponent<sc_CarroCTRL>();
            auto* anim = o->addComponent<PathAnimator>();
            c->spline = p;
            auto sinal = [&](float parametro) {
                anim->passedTime = parametro;
                anim->place();
                c->baseSpeed = 5.0f;
                setas->Update();
                for (const auto& [v, lado] : setas->sinalizando())
                    if (v == o) return lado;
                return 0;
            };
            t.frames(1);  // its Start
            if (giro < gwmath::radians(30.0f)) {
                ++retas;
                for (float u = 0.05f; u < 1.0f; u += 0.05f)
                    EXPECT_EQ(sinal(u), 0) << "a straight path signals at " << u;
            } else {
                ++curvas;
                ASSERT_FALSE(lista.empty()) << "a turning path without its turn";
                const auto& curva = lista.front();
                // 1.5 s before the turn at 5 units a second: signalling, to the side the path turns.
                const int lado = sinal(curva.inicio - 7.5f / p->length());
                const float paraOnde = glm::dot(o->transform().right(), p->tangent(std::min(1.0f, curva.fim + 0.02f)));
                EXPECT_EQ(lado, paraOnde > 0 ? 1 : -1);
                // Well before it (5 s away): not yet; after the turn: off again.
                if (curva.inicio - 25.0f / p->length() > 0) {
                    EXPECT_EQ(sinal(curva.inicio - 25.0f / p->length()), 0);
                }
                if (lista.size() == 1 && curva.fim + 8.0f / p->length() < 1.0f) {
                    EXPECT_EQ(sinal(curva.fim + 8.0f / p->length()), 0);
                }
            }
            t.world.destroy(o);
            t.frames(1);
        }
    }
    EXPECT_GT(curvas, 8);
    EXPECT_GT(retas, 4);
}

TEST(PiscaSetas, APathLaidAgainSignalsItsNewTurn) {
    // A vehicle shortly before a right turn signals right; the path laid again with the turn to
    // the left (same length, the vehicle at the same place on it) signals left.
    TrafficFixture t;
    auto* setas = t.world.createObject("PiscaSetas")->addComponent<sc_PiscaSetas>();
    auto* p = t.world.createObject("P")->addComponent<Path>();
    auto dobra = [&](float x) { p->setPoints({Vec3(0, 0, 0), Vec3(0, 0, 40), Vec3(x, 0, 60), Vec3(x, 0, 100)}); };
    dobra(20);
    sc_CarroCTRL* c = t.vehicle(p, 0, 0, 0.2f);
    t.frames(1);
    auto lado = [&] {
        c->baseSpeed = 5;
        c->spAnim->passedTime = 0.3f;
        t.frames(1);
        for (const auto& [v, l] : setas->sinalizando())
            if (v == c->gameObject()) return l;
        return 0;
    };
    EXPECT_EQ(lado(), 1);
    dobra(-20);
    EXPECT_EQ(lado(), -1);
}

TEST(PiscaSetas, TheLampsLightForTheVehiclesSignallingAndGoOutAfterThem) {
    TrafficFixture t;
    auto* setas = t.world.createObject("PiscaSetas")->addComponent<sc_PiscaSetas>();
    setas->frequencia = 0;  // lit all the time
    std::vector<SpriteRenderer*> lampadas;
    auto novaLampada = [&](bool acesa) {
        auto* sp = t.world.createObject("Seta")->addComponent<SpriteRenderer>();
        sp->setEnabled(acesa);
        setas->lampadas.emplace_back(sp);
        lampadas.push_back(sp);
    };
    for (int i = 0; i < 6; ++i) novaLampada(false);
    auto* p = t.world.createObject("P")->addComponent<Path>();
    p->setPoints({Vec3(0, 0, 0), Vec3(0, 0, 40), Vec3(20, 0, 60), Vec3(20, 0, 100)});
    sc_CarroCTRL* a = t.vehicle(p, 0, 0, 0.3f);
    sc_CarroCTRL* b = t.vehicle(p, 1, 0, 0.32f);
    auto acesas = [&] {
        std::string s;
        for (SpriteRenderer* sp : lampadas) s += sp->enabled() ? '1' : '0';
        return s;
    };
    t.frames(2);
    EXPECT_EQ(acesas(), "111100") << "two lamps per vehicle signalling";
    t.world.destroy(a->gameObject());
    t.frames(1);
    EXPECT_EQ(acesas(), "110000");
    novaLampada(true);  // a lamp added to the set, lit: the set is looked at whole again
    t.frames(1);
    EXPECT_EQ(acesas(), "1100000");
    b->spAnim->passedTime = 0.95f;  // past its turn
    t.frames(1);
    EXPECT_EQ(acesas(), "0000000");
}

}  // namespace
