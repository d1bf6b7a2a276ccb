/*
 * Drives one traffic light through taps and simulated time, and checks that its lamps, button,
 * stop zone and sound agree. The fixture builds the light with the city loader's own function and
 * keeps its controller, lamp model and zone; the tests then compare five lamp slots with one of
 * three expected patterns. Closing passes through an amber phase of about half a second, while
 * opening takes effect at once. A tap needs a frame after it before its result can be read.
 */
#include <gtest/gtest.h>

#include "content/CityLoader.h"
#include "core/GlobalVar.h"
#include "core/sc_GameCtrl.h"
#include "devices/sc_Bloqueio.h"
#include "devices/sc_SemaforosCtrl.h"
#include "platform/Render.h"
#include "platform/World.h"
#include "support/TestWorld.h"

namespace {

struct Light : TestWorld {
    sc_SemaforosCtrl* ctrl = nullptr;
    MeshRenderer* model = nullptr;
    sc_Bloqueio* zone = nullptr;
    explicit Light(bool autoClose = false) {
        city::TrafficLight t;
        t.model = "Semaforo01";
        t.button = "BotaoSemaforo01";
        t.buttonPosition = Vec3(5, 0.6f, 0);
        t.stopZone.center = Vec3(0, 1, 0);
        t.stopZone.size = Vec3(5, 2, 3);
        t.autoClose = autoClose;
        World::BuildScope build(world);
        GameObject* b = city::buildTrafficLight(world, t);
        ctrl = b->getComponent<sc_SemaforosCtrl>();
        model = world.findIncludingInactive("Semaforo01")->getComponent<MeshRenderer>();
        zone = b->transform().find("Bloqueio")->getComponent<sc_Bloqueio>();
    }
    // Lamps 2..6 and the button's colour.
    std::vector<Color> lamps() const {
        std::vector<Color> out;
        // Index 0 of the result is slot 2, matching the column order of the patterns below.
        for (size_t s = 2; s <= 6; ++s) out.push_back(model->materials[s].getColor("_EmissionColor"));
        return out;
    }
    Color button() const { return ctrl->ltButton->color; }
    Color glass() const { return ctrl->render->materials[0].getColor("_EmissionColor"); }
    bool sounding() const { return ctrl->audioArrancada->isPlaying(); }
};

const Color K = Color::black(), R = Color::red(), G = Color::green(), Y = Color::yellow();
//                                       slot 2  3  4  5  6
const std::vector<Color> kOpen = {R, K, K, G, K};
// Slots 3, 5 and 6 act as one red, green and amber set. Slots 2 and 4 are a red and green pair lit
// the other way round, and they switch to green already in the amber phase.
const std::vector<Color> kClosing = {K, K, G, K, Y};
const std::vector<Color> kClosed = {K, R, G, K, K};

TEST(TrafficLight, StartsOpenWithTheZoneFree) {
    Light l;
    EXPECT_GE(l.model->materials.size(), 7u);
    EXPECT_EQ(l.ctrl->status, sc_SemaforosCtrl::aberto);
    EXPECT_EQ(l.lamps(), kOpen);
    EXPECT_EQ(l.button(), G);
    EXPECT_EQ(l.glass(), G);
    EXPECT_FALSE(l.zone->status);
    // The delay is drawn even for a light that does not switch by itself, as here.
    EXPECT_GE(l.ctrl->autoCloseDelay, 10.0f);
    EXPECT_LE(l.ctrl->autoCloseDelay, 25.0f);
}

TEST(TrafficLight, ClosingBlocksAtOnceShowsAmberThenRed) {
    Light l;
    l.frames(1);
    l.tap("BotaoSemaforo01");
    l.frames(1);
    EXPECT_TRUE(l.zone->status) << "blocked from the first instant of the amber phase";
    EXPECT_EQ(l.button(), R);
    EXPECT_EQ(l.glass(), R);
    EXPECT_EQ(l.lamps(), kClosing);
    EXPECT_FALSE(l.sounding());
    // With the frame above this is about 0.47 s after the tap, still amber; the next 0.1 s leads
    // to about 0.57 s, past the change to red.
    l.seconds(0.45);
    EXPECT_EQ(l.lamps(), kClosing);
    l.seconds(0.1);
    EXPECT_EQ(l.lamps(), kClosed);
    l.tap("BotaoSemaforo01");
    l.frames(1);
    EXPECT_FALSE(l.zone->status);
    EXPECT_EQ(l.lamps(), kOpen);
    EXPECT_TRUE(l.sounding()) << "opening by a tap plays the pull-away sound";
}

TEST(TrafficLight, ReopeningDuringAmberNeverShowsRed) {
    Light l;
    l.tap("BotaoSemaforo01");
    l.frames(1);
    l.seconds(0.25);
    l.tap("BotaoSemaforo01");
    // 60 frames are a full second, well past the moment when the cancelled amber phase would have
    // turned red.
    for (int i = 0; i < 60; ++i) {
        l.frames(1);
        ASSERT_EQ(l.lamps(), kOpen);
    }
    EXPECT_LE(l.ctrl->delayRed, 0.0f);
}

TEST(TrafficLight, PauseIgnoresTapsAndHoldsTheAmberPhase) {
    Light l;
    l.tap("BotaoSemaforo01");
    l.frames(1);
    // Two separate things make up the pause: the flag makes the controller ignore taps, and time
    // scale 0 stops its countdown.
    GlobalVar::pausaOn = true;
    l.world.setTimeScale(0);
    l.seconds(2.0);
    EXPECT_EQ(l.lamps(), kClosing) << "the amber countdown stands still";
    l.tap("BotaoSemaforo01");
    l.frames(1);
    EXPECT_EQ(l.ctrl->status, sc_SemaforosCtrl::fechado) << "a tap while paused is ignored";
    GlobalVar::pausaOn = false;
    l.world.setTimeScale(1);
    l.seconds(0.55);
    EXPECT_EQ(l.lamps(), kClosed);
}

TEST(TrafficLight, TogglesByItselfWhenSetToAndATapRestartsTheTimer) {
    Light l(true);
    const float first = l.ctrl->autoCloseDelay;
    l.seconds(first - 0.5);
    EXPECT_EQ(l.ctrl->status, sc_SemaforosCtrl::aberto);
    l.seconds(1.0);
    EXPECT_EQ(l.ctrl->status, sc_SemaforosCtrl::fechado);
    EXPECT_TRUE(l.zone->status);
    const float second = l.ctrl->autoCloseDelay;
    // Up to about 0.5 s of the new wait has already run, so even the shortest draw of 10 s leaves
    // about 9.5.
    EXPECT_GT(second, 9.0f);
    l.seconds(second + 0.1);
    EXPECT_EQ(l.ctrl->status, sc_SemaforosCtrl::aberto);
    EXPECT_FALSE(l.zone->status);
    EXPECT_FALSE(l.sounding()) << "an automatic opening is silent";

    l.seconds(5.0);
    l.tap("BotaoSemaforo01");
    l.frames(1);
    EXPECT_GT(l.ctrl->autoCloseDelay, 9.9f) << "the tap drew a fresh 10-25 s";
}

TEST(TrafficLight, StillTogglesAfterTheGameIsOver) {
    Light l;
    sc_GameCtrl::gameOver = true;
    l.tap("BotaoSemaforo01");
    l.frames(1);
    EXPECT_EQ(l.ctrl->status, sc_SemaforosCtrl::fechado);
}

}  // namespace
