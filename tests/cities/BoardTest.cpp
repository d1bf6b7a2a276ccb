// The board a player reads: each city's camera shows every junction and button under the score
// panel, close enough that vehicles read at a glance.
#include <gtest/gtest.h>

#include <algorithm>

#include "content/Content.h"
#include "core/GameState.h"
#include "core/GlobalVar.h"
#include "core/LevelCatalogue.h"
#include "devices/sc_Bloqueio.h"
#include "devices/sc_FaixaParada.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "platform/ScreenLayout.h"
#include "platform/World.h"
#include "support/CityGame.h"
#include "support/TestWorld.h"

namespace {

void survival(TestWorld& t, int city) {
    enterSurvival(t, city);
    t.frames(1);
}

Vec2 naTela(World& w, const Vec3& p) {
    const Vec3 s = projectToView(*w.mainCamera(), p, kReferenceView);
    return Vec2(s.x, s.y);
}

bool sobOPainel(const Vec2& p) { return p.x >= 0 && p.x <= 1280 && p.y >= 80 && p.y <= 720; }

TEST(Tabuleiro, EveryCityFramesItsJunctionsAndButtonsWithVehiclesAGlanceCanRead) {
    for (int city = 1; city <= 6; ++city) {
        SCOPED_TRACE("city " + std::to_string(city));
        TestWorld t(static_cast<uint64_t>(city));
        survival(t, city);
        World& w = t.world;
        ASSERT_NE(w.mainCamera(), nullptr);
        for (GameObject* o : w.objects()) {
            if (!o->activeInHierarchy()) continue;
            const bool junction = o->compareTag("AreaDeColisao");
            const bool button = o->name().rfind("BotaoSemaforo", 0) == 0 || o->name().rfind("BotaoCancela", 0) == 0;
            if (junction || button) {
                EXPECT_TRUE(sobOPainel(naTela(w, o->transform().position()))) << o->name() << " is out of view";
            }
        }
        t.seconds(30);
        std::vector<float> lengths;
        for (GameObject* v : w.findAllWithTag("Veiculo")) {
            if (!v->activeInHierarchy()) continue;
            const auto* box = v->getComponent<BoxCollider>();
            if (!box) continue;
            const Vec3 c = v->transform().transformPoint(box->center());
            const Vec3 half = v->transform().forward() * (box->size().z * 0.5f);
            const Vec2 a = naTela(w, c - half), b = naTela(w, c + half);
            if (!sobOPainel(naTela(w, c))) continue;
            // Seen from above at a slant, the length that reads is the longer of the body's two
            // sides on the screen.
            const Vec3 side = v->transform().right() * (box->size().x * 0.5f);
            const float across = glm::length(naTela(w, c - side) - naTela(w, c + side));
            lengths.push_back(std::max(glm::length(b - a), across));
        }
        ASSERT_GE(lengths.size(), 5u);
        std::sort(lengths.begin(), lengths.end());
        // At least about 24 px, and the far ones not much less.
        EXPECT_GE(lengths[lengths.size() / 2], 24.0f) << "median vehicle on screen, in px";
        EXPECT_GE(lengths[lengths.size() / 10], 18.0f) << "the tenth smallest vehicle in view (far off), in px";
    }
}

// Every light and barrier of every city paints its state on its stop line, across the lanes its
// stop zone holds, next to its button; a change lights those lanes for a moment.
TEST(Tabuleiro, EveryStopLineShowsItsLightsStateAndATapLightsItsLanes) {
    for (int city = 1; city <= 6; ++city) {
        SCOPED_TRACE("city " + std::to_string(city));
        TestWorld t(static_cast<uint64_t>(city));
        survival(t, city);
        World& w = t.world;
        int linhas = 0;
        for (GameObject* botao : std::vector<GameObject*>(w.objects())) {
            if (!botao->activeInHierarchy() ||
                (botao->name().rfind("BotaoSemaforo", 0) != 0 && botao->name().rfind("BotaoCancela", 0) != 0))
                continue;
            SCOPED_TRACE(botao->name());
            GameObject* linha = w.find("FaixaParada" + botao->name());
            ASSERT_NE(linha, nullptr);
            ++linhas;
            auto* f = linha->getComponent<sc_FaixaParada>();
            GameObject* zona = botao->transform().find("Bloqueio");
            ASSERT_TRUE(f && zona);
            EXPECT_EQ(f->bloqueio.get(), zona->getComponent<sc_Bloqueio>());
            // The bar stands at the edge of the stop zone and spans it.
            const Vec3 barra = f->barra->transform().position();
            EXPECT_TRUE(zona->getComponent<BoxCollider>()->distanceSquared(barra) < 0.5f) << "bar off its stop zone";
            const Vec3 p = botao->transform().position();
            const Vec3 rel(p.x - barra.x, 0, p.z - barra.z);
            EXPECT_LT(glm::length(rel), 9.0f) << "the button stands away from its stop line";
            // A barrier only answers a tap while a train comes; the lights do at any time.
            if (botao->name().rfind("BotaoSemaforo", 0) != 0) continue;
            // A light's button stands just past an end of its line, off the lanes it holds.
            const Vec3 lado = f->barra->transform().right();
            const float ao = std::fabs(glm::dot(rel, lado)) - f->largura * 0.5f;
            EXPECT_GT(ao, 1.0f) << "the button stands on the lanes";
            EXPECT_LT(ao, 3.5f) << "the button stands away from the end of its line";
            EXPECT_LT(std::fabs(glm::dot(rel, f->barra->transform().up())), 2.0f)
                << "the button is not level with its line";
            const bool fechado = zona->getComponent<sc_Bloqueio>()->status;
            const float antes = f->barra->size.y;
            EXPECT_FALSE(f->faixas->enabled());
            t.tap(botao->name());
            t.frames(2);
            EXPECT_NE(zona->getComponent<sc_Bloqueio>()->status, fechado);
            EXPECT_TRUE(f->faixas->enabled()) << "a tap lights the lanes it holds";
            EXPECT_NE(f->barra->size.y, antes) << "the bar's shape tells the state without its colour";
            EXPECT_EQ(f->barra->color.r > f->barra->color.g, !fechado) << "red while closed";
        }
        EXPECT_GE(linhas, 2);
        t.seconds(1.5);
        for (GameObject* o : w.objects())
            if (auto* f = o->getComponent<sc_FaixaParada>(); f && f->faixas) {
                EXPECT_FALSE(f->faixas->enabled()) << o->name();
            }
    }
}

// Lights that a city switches off take their lines with them.
TEST(Tabuleiro, ALightSwitchedOffShowsNoLine) {
    TestWorld t;
    survival(t, 1);
    GameObject* linha = t.world.find("FaixaParadaBotaoSemaforo03");
    ASSERT_NE(linha, nullptr);
    EXPECT_FALSE(linha->getComponent<sc_FaixaParada>()->barra->enabled());
}

}  // namespace
