#include <gtest/gtest.h>

#include "content/EmergencyContent.h"
#include "core/GlobalVar.h"
#include "core/sc_GameCtrl.h"
#include "core/sc_StarsBonus.h"
#include "core/sc_TimeBar.h"
#include "devices/sc_PiscaCruzEmergency.h"
#include "platform/Path.h"
#include "platform/Physics.h"
#include "platform/World.h"
#include "traffic/TrafficFixture.h"

namespace {

using S = sc_CarroCTRL;

bool alive(const World& w, const sc_CarroCTRL* c, ObjectHandle h) {
    (void)c;
    return w.isAlive(h);
}

// One vehicle driving along +z from z = 0 at speed 5 through the volumes a test lays out.
struct Drive : TrafficFixture {
    Path* p = nullptr;
    sc_CarroCTRL* car = nullptr;
    ObjectHandle h{};
    explicit Drive(bool emergency = false) {
        p = path("P", Vec3(0, 0, 0), Vec3(0, 0, 60));
        car = vehicle(p, 1, 1);
        car->emergencyCar = emergency;
        if (emergency) emergency::addBarAndBonus(world, body(car), 2.0f);
        h = car->gameObject()->handle();
        world.step(0.0f);
        car->maxSpeed = car->baseSpeed = 5;
    }
    void run(double s) { seconds(s); }
};

TEST(StreetTriggers, FinalRuaScoresAndRemovesTheVehicle) {
    struct Case {
        bool emergency, gameOver;
        int score, emergencyScore;
    };
    for (const Case c :
         {Case{false, false, 1, 0}, Case{true, false, 2, 1}, Case{false, true, 0, 0}, Case{true, true, 0, 0}}) {
        Drive d(c.emergency);
        // Past 0.8 of its path a vehicle drives on after the game is over.
        d.volume("Fim", "FinalRua", Vec3(0, 1, 53), Vec3(6, 3, 4));
        d.car->spAnim->passedTime = 0.82f;
        sc_GameCtrl::gameOver = c.gameOver;
        d.run(1.0);
        EXPECT_FALSE(alive(d.world, d.car, d.h)) << c.emergency << c.gameOver;
        EXPECT_EQ(sc_GameCtrl::score, c.score);
        EXPECT_EQ(sc_GameCtrl::emergencyScore, c.emergencyScore);
        sc_GameCtrl::score = sc_GameCtrl::emergencyScore = 0;
        sc_GameCtrl::gameOver = false;
    }
}

TEST(StreetTriggers, StopTimerGivesTheLaneBackAndStopsAnEmergencyCountdown) {
    struct Case {
        bool emergency, timerOn, gameOver;
        int bonusBefore, bonusAfter;
        int frame;
    };
    const Case cases[] = {
        {false, true, false, 95, 95, -1},                                    // an ordinary car: only the lane count
        {true, true, false, 95, 99, 0},                                      // capped at 99, stars requested
        {true, true, false, 10, 16, 0},   {true, false, false, 95, 95, -1},  // no bonus without the countdown switch
        {true, true, true, 10, 10, -1},  // after the game: nothing but the lane count
    };
    for (const Case& c : cases) {
        Drive d(c.emergency);
        d.volume("Liga", "TimerOn", Vec3(0, 1, 4), Vec3(6, 3, 1));
        d.volume("Para", "StopTimer", Vec3(0, 1, 8), Vec3(6, 3, 1));
        GlobalVar::timerOn = c.timerOn;
        sc_GameCtrl::timeBonus = c.bonusBefore;
        sc_StarsBonus::frame = -1;
        ASSERT_EQ(d.creator->numNaFaixa[1][1], 1);
        d.run(0.7);  // through "TimerOn" (z 4) only
        sc_TimeBar* bar = c.emergency ? d.body(d.car)->getComponentInChildren<sc_TimeBar>(true) : nullptr;
        if (bar) {
            EXPECT_FALSE(bar->stopTimer) << "TimerOn starts the countdown";
        }
        sc_GameCtrl::gameOver = c.gameOver;
        d.car->spAnim->passedTime = 9.0f / 60.0f;  // into "StopTimer"
        d.frames(3);
        EXPECT_EQ(d.creator->numNaFaixa[1][1], 0);
        EXPECT_EQ(sc_GameCtrl::timeBonus, c.bonusAfter);
        EXPECT_EQ(sc_StarsBonus::frame, c.frame);
        if (bar) {
            EXPECT_EQ(bar->stopTimer, !c.gameOver);
        }
        sc_GameCtrl::gameOver = false;
    }
}

TEST(StreetTriggers, StreetMarkersAndWarningCrosses) {
    for (bool emergency : {false, true}) {
        Drive d(emergency);
        d.volume("M1", "Rua03", Vec3(0, 1, 3), Vec3(6, 3, 1));
        d.volume("M2", "Rua01", Vec3(0, 1, 6), Vec3(6, 3, 1));
        GameObject* cruzObj = d.volume("Cruz", "CruzEmergencia", Vec3(0, 1, 9), Vec3(6, 3, 1));
        auto* cruz = cruzObj->addComponent<sc_PiscaCruzEmergency>();
        cruz->liga = true;
        d.run(0.6);
        EXPECT_EQ(d.car->numRuaAtual, 2);
        d.run(0.6);
        EXPECT_EQ(d.car->numRuaAtual, 0);
        EXPECT_EQ(d.car->numRuaCriado, 1);
        d.run(0.8);
        EXPECT_EQ(cruz->liga, !emergency) << "only an emergency vehicle puts the cross out";
    }
}

TEST(StreetTriggers, LeavingOneOfTwoOverlappingAreasClearsTheFlag) {
    Drive d;
    d.volume("A1", "AreaDeColisao", Vec3(0, 1, 6), Vec3(6, 3, 8));   // z 2..10
    d.volume("A2", "AreaDeColisao", Vec3(0, 1, 12), Vec3(6, 3, 8));  // z 8..16
    d.run(1.0);
    EXPECT_TRUE(d.car->areaDeColisao);
    d.run(1.4);  // the body's rear is past z 10, the body is still inside the second area
    EXPECT_FALSE(d.car->areaDeColisao);
}

// Two vehicles heading for the same point from the south and from the west at the same speed.
struct Meeting : TrafficFixture {
    sc_CarroCTRL* a = nullptr;
    sc_CarroCTRL* b = nullptr;
    // bEntra: the street whose marker b drives through before the meeting (-1: none).
    Meeting(int ruaA, int ruaB, bool area, int bEntra = -1) {
        if (area) volume("Area", "AreaDeColisao", Vec3(0, 1, 0), Vec3(9, 3, 9));
        if (bEntra >= 0) volume("RuaNova", "Rua0" + std::to_string(bEntra + 1), Vec3(-3, 1, 0), Vec3(4, 3, 5));
        Path* pa = path("PA", Vec3(0, 0, -12), Vec3(0, 0, 12));
        Path* pb = path("PB", Vec3(-12, 0, 0), Vec3(12, 0, 0));
        a = vehicle(pa, ruaA);
        b = vehicle(pb, ruaB);
        world.step(0.0f);
        for (sc_CarroCTRL* c : {a, b}) c->maxSpeed = c->baseSpeed = 5;
    }
};

TEST(StreetTriggers, CrashRules) {
    struct Case {
        const char* what;
        int ruaA, ruaB;
        bool area;
        int bEntra;
        bool crash;
    };
    const Case cases[] = {
        {"different streets inside a collision area", 0, 1, true, -1, true},
        {"the same street", 1, 1, true, -1, false},
        {"outside collision areas", 0, 1, false, -1, false},
        {"one has already entered the other's street", 0, 1, true, 0, false},
        // Both came from street 0; b has turned into street 1 on the way: they are on different
        // streets now, but one street's traffic never crashes into itself.
        {"the same street of origin, one turned into another street", 0, 0, true, 1, false},
    };
    for (const Case& c : cases) {
        Meeting m(c.ruaA, c.ruaB, c.area, c.bEntra);
        m.seconds(2.5);
        EXPECT_EQ(sc_GameCtrl::gameOver, c.crash) << c.what;
        EXPECT_EQ(m.a->colisao, c.crash) << c.what;
        EXPECT_EQ(m.b->colisao, c.crash) << c.what;
        if (c.crash) {
            EXPECT_FALSE(m.body(m.a)->getComponent<Rigidbody>()->isKinematic()) << "the pushed bodies are set free";
            EXPECT_FALSE(m.body(m.b)->getComponent<Rigidbody>()->isKinematic());
        }
        sc_GameCtrl::gameOver = false;
    }
}

TEST(StreetTriggers, TouchingTheTrainIsACrashAnywhere) {
    Drive d;
    GameObject* trem = d.world.createObject("Trem");
    trem->setTag("Trem");
    trem->transform().setPosition(Vec3(0, 0, 10));
    trem->addComponent<BoxCollider>()->setSize(Vec3(3, 3, 3));
    auto* rb = trem->addComponent<Rigidbody>();
    d.run(2.0);
    EXPECT_TRUE(d.car->colisao);
    EXPECT_TRUE(sc_GameCtrl::gameOver);
    EXPECT_TRUE(rb->isKinematic()) << "the train keeps its own motion";
}

}  // namespace
