// City pictures for the menus, painted from the city files: what lies where on the map shows in
// the picture at the same place.
#include <gtest/gtest.h>

#include "content/CityPicture.h"
#include "content/Content.h"
#include "core/GameState.h"
#include "frontend/sc_MenuCidCTRL.h"
#include "platform/Render.h"
#include "support/TestWorld.h"

namespace {

Color pixel(const Sprite& s, int x, int y) {
    const size_t i = static_cast<size_t>((y * s.width + x) * 4);
    return Color{s.rgba[i] / 255.0f, s.rgba[i + 1] / 255.0f, s.rgba[i + 2] / 255.0f, s.rgba[i + 3] / 255.0f};
}
bool perto(Color a, Color b) {
    return std::abs(a.r - b.r) < 0.02f && std::abs(a.g - b.g) < 0.02f && std::abs(a.b - b.b) < 0.02f;
}

TEST(CityPicture, PaintsTheMapFromAboveWithTheLightsTheCityUses) {
    // A road along x, 40 long; a red building north of it (+z, so above it in the picture); two
    // lights on the road, one of them left out.
    city::Layout l;
    l.scenery.roads.push_back(city::Box{Vec3(0, 0, 0), Vec3(40, 0.1f, 4), 0});
    l.scenery.buildings.push_back({city::Box{Vec3(0, 1, 8), Vec3(4, 2, 4), 0}, Color{0.9f, 0.1f, 0.1f, 1}});
    city::TrafficLight a, b;
    a.button = "BotaoSemaforo01";
    a.buttonPosition = Vec3(-10, 0, 0);
    b.button = "BotaoSemaforo02";
    b.buttonPosition = Vec3(10, 0, 0);
    l.lights = {a, b};
    const SpriteRef s = city::topView(l, "T", 100, 100, {"BotaoSemaforo02"});
    ASSERT_EQ(s->width, 100);
    const Color asfalto = pixel(*s, 50, 50);
    EXPECT_TRUE(perto(pixel(*s, 5, 50), asfalto)) << "the road runs across the picture";
    EXPECT_FALSE(perto(pixel(*s, 50, 10), asfalto)) << "ground beyond the road";
    EXPECT_TRUE(perto(pixel(*s, 50, 30), Color{0.9f, 0.1f, 0.1f, 1})) << "the building, north of the road, above it";
    EXPECT_FALSE(perto(pixel(*s, 50, 70), Color{0.9f, 0.1f, 0.1f, 1}));
    // Light 1 at x = -10 (a quarter of the way in), light 2 at x = +10 is left out.
    EXPECT_FALSE(perto(pixel(*s, 26, 50), asfalto));
    EXPECT_TRUE(perto(pixel(*s, 74, 50), asfalto));
}

TEST(CityPicture, TheCitiesPageShowsEachCitysOwnMap) {
    TestWorld t;
    registerGameContent(t.world);
    preparaEstadoInicial(t.world);
    t.world.loadSceneNow("Menu01");
    auto* cid = t.world.findIncludingInactive("ImagemCidade")->getComponent<sc_MenuCidCTRL>();
    ASSERT_EQ(cid->spriteCidade.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        const SpriteRef& s = cid->spriteCidade[i];
        EXPECT_EQ(s->width, 192) << "city " << i + 1 << ": painted from its city file";
        for (size_t j = 0; j < i; ++j) EXPECT_NE(s->rgba, cid->spriteCidade[j]->rgba) << i + 1 << " and " << j + 1;
    }
}

}  // namespace
