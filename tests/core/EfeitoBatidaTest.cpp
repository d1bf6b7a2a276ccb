// The crash effect: it starts on the spot when a game ends by a crash, the camera shakes and comes
// back exactly where it was, and a vehicle hit by the train ends up clear of the track.
#include <gtest/gtest.h>

#include "autoplay/Autoplay.h"
#include "content/Content.h"
#include "core/GameState.h"
#include "core/GlobalVar.h"
#include "core/LevelCatalogue.h"
#include "core/sc_EfeitoBatida.h"
#include "core/sc_GameCtrl.h"
#include "platform/Render.h"
#include "support/CityGame.h"
#include "support/TestWorld.h"
#include "traffic/sc_CarroCTRL.h"

namespace {

bool jogaAteOFim(TestWorld& t, double segundos) {
    for (int f = 0; f < static_cast<int>(segundos * 60) && !sc_GameCtrl::gameOver; ++f) t.frames(1);
    return sc_GameCtrl::gameOver;
}

TEST(EfeitoBatida, ACrashFlashesSmokesAndShakesTheCameraBackToItsPlace) {
    TestWorld t(1);
    enterSurvival(t, 1);  // every light open: two streets soon meet
    auto* efeito = t.world.find("EfeitoBatida")->getComponent<sc_EfeitoBatida>();
    ASSERT_TRUE(jogaAteOFim(t, 120));
    ASSERT_EQ(sc_GameCtrl::causaFim, sc_GameCtrl::CausaFim::Batida);
    const Vec3 camera = t.world.mainCamera()->transform().position();
    t.frames(2);
    ASSERT_TRUE(efeito->iniciado());
    EXPECT_TRUE(efeito->clarao->enabled());
    EXPECT_TRUE(efeito->anel->enabled());
    bool perto = false;
    for (GameObject* o : t.world.objects())
        if (auto* c = o->getComponent<sc_CarroCTRL>(); c && c->colisao)
            perto = perto || glm::length(o->transform().position() - efeito->local()) < 4.0f;
    EXPECT_TRUE(perto) << "the effect stands where the vehicles met";
    EXPECT_GT(glm::length(t.world.mainCamera()->transform().position() - camera), 1e-4f) << "the camera shakes";
    t.seconds(1.0);
    EXPECT_EQ(t.world.mainCamera()->transform().position(), camera) << "and comes back to its place";
    EXPECT_FALSE(efeito->clarao->enabled());
}

TEST(EfeitoBatida, AVehicleHitByTheTrainIsThrownClearOfTheTrack) {
    // The bot survives the train in most games: seed 6 is the first seed whose game it ends
    // today (about 290 s in), and the loop goes on to the next ones if the game changes that.
    int trens = 0;
    for (uint64_t seed = 6; seed < 6 + 12 && trens == 0; ++seed) {
        TestWorld t(seed);
        enterSurvival(t, 5);
        auto bot = iniciaAutoplay(t.world);
        if (!jogaAteOFim(t, 400) || sc_GameCtrl::causaFim != sc_GameCtrl::CausaFim::Trem) continue;
        ++trens;
        SCOPED_TRACE("seed " + std::to_string(seed));
        t.seconds(1.5);
        GameObject* trem = nullptr;
        for (GameObject* o : t.world.findAllWithTag("Trem")) trem = o;
        ASSERT_NE(trem, nullptr);
        const Vec3 rumo = trem->transform().forward();
        for (GameObject* o : t.world.objects()) {
            auto* c = o->getComponent<sc_CarroCTRL>();
            if (!c || !c->colisaoTrem || !o->transform().childCount()) continue;
            Vec3 fora = o->transform().child(0)->transform().position() - trem->transform().position();
            fora -= rumo * glm::dot(fora, rumo);
            fora.y = 0;
            EXPECT_GT(glm::length(fora), 6.0f) << "the hit vehicle lies against the train, hidden by it";
        }
    }
    EXPECT_EQ(trens, 1) << "no seed ended by the train";
}

}  // namespace
