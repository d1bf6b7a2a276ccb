// The board a player reads: each city's camera shows every junction and button under the score
// panel, close enough that vehicles read at a glance.
#include <gtest/gtest.h>

#include <algorithm>

#include "content/Content.h"
#include "core/GameState.h"
#include "core/GlobalVar.h"
#include "core/LevelCatalogue.h"
#include "platform/ScreenLayout.h"
#include "support/TestWorld.h"

namespace {

void survival(TestWorld& t, int city) {
    registerGameContent(t.world);
    resetClassState();
    preparaEstadoInicial(t.world);
    GlobalVar::gameMode = 1;
    GlobalVar::numCidadeAtual = city;
    t.world.loadSceneNow(LevelCatalogue::cenaDaCidade(city));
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
            const Vec3 c = v->transform().transformPoint(box->center);
            const Vec3 half = v->transform().forward() * (box->size.z * 0.5f);
            const Vec2 a = naTela(w, c - half), b = naTela(w, c + half);
            if (!sobOPainel(naTela(w, c))) continue;
            // Seen from above at a slant, the length that reads is the longer of the body's two
            // sides on the screen.
            const Vec3 side = v->transform().right() * (box->size.x * 0.5f);
            const float across = glm::length(naTela(w, c - side) - naTela(w, c + side));
            lengths.push_back(std::max(glm::length(b - a), across));
        }
        ASSERT_GE(lengths.size(), 5u);
        std::sort(lengths.begin(), lengths.end());
        // About 24 px: Cidade02 stacks three junctions up the screen and reaches just that.
        EXPECT_GE(lengths[lengths.size() / 2], 23.0f) << "median vehicle on screen, in px";
        EXPECT_GE(lengths[lengths.size() / 10], 15.0f) << "the tenth smallest vehicle in view (far off), in px";
    }
}

}  // namespace
