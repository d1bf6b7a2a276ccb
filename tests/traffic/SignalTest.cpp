/*
 * Drives single vehicles into stop zones and a spawn area and lets whole frames with physics
 * contacts produce the outcome. For the zones, the vehicle's status, speed and front position show
 * whether it braked; for the spawn area, the per-street flags of two creators show whether the
 * entry is blocked.
 */
#include <gtest/gtest.h>

#include "platform/Path.h"
#include "traffic/TrafficFixture.h"
#include "traffic/sc_AreaCriacao.h"
#include "traffic/sc_EmegencyCarCreator.h"

namespace {

using S = sc_CarroCTRL;

// A vehicle at top speed 7 along +z towards a stop zone from z = 10 of the given length.
struct Approach : TrafficFixture {
    sc_CarroCTRL* car = nullptr;
    sc_Bloqueio* zone = nullptr;
    float zoneEnd = 0;
    Approach(float length, bool closed) {
        // A volume is placed by its centre, so half the length is added: length 3 gives centre
        // 11.5 and a zone from 10 to 13.
        zone = stopZone(Vec3(0, 1, 10 + length * 0.5f), Vec3(5, 3, length), closed);
        zoneEnd = 10 + length;
        Path* p = path("P", Vec3(0, 0, 0), Vec3(0, 0, 80));
        car = vehicle(p, 0);
        // The empty step runs the vehicle's Start, so the speeds set next are not overwritten by
        // its set-up.
        world.step(0.0f);
        car->maxSpeed = car->baseSpeed = 7;
    }
};

TEST(SignalSensor, StopsInsideAClosedZoneAndMovesOffWhenItOpens) {
    Approach a(3.0f, true);
    float maxFront = 0;
    for (int i = 0; i < 180; ++i) {
        a.frames(1);
        // The furthest point over the whole run is kept, so even a brief overshoot would count.
        maxFront = std::max(maxFront, Approach::front(a.car).z);
    }
    EXPECT_EQ(a.car->status, S::Parado);
    EXPECT_EQ(a.car->baseSpeed, 0.0f);
    EXPECT_LT(maxFront, a.zoneEnd) << "the front stays inside the zone";
    EXPECT_GT(maxFront, 10.0f + 1.2f) << "braking at 17 from 7 takes about 1.44 units";
    a.frames(30);
    EXPECT_EQ(a.car->status, S::Parado) << "a standing vehicle stays standing while closed";
    a.zone->status = false;
    a.frames(1);
    EXPECT_EQ(a.car->status, S::Acelerando);
    a.frames(120);
    EXPECT_GT(Approach::front(a.car).z, a.zoneEnd);
}

TEST(SignalSensor, AZoneTooShortToStopInLetsTheVehicleThrough) {
    // The zone ends at 10.6, well short of the 1.44 units needed to brake from 7.
    Approach a(0.6f, true);
    a.frames(120);
    EXPECT_GT(Approach::front(a.car).z, a.zoneEnd + 3);
    EXPECT_NE(a.car->status, S::Parado);
}

TEST(SignalSensor, AnOpenZoneLeavesACruisingVehicleAlone) {
    Approach a(3.0f, false);
    for (int i = 0; i < 120; ++i) {
        a.frames(1);
        // Checked in every frame, since a short slowdown would no longer show at the end.
        ASSERT_EQ(a.car->status, S::Andando);
    }
}

TEST(SpawnArea, OnlyVehiclesOfItsOwnStreetBlockIt) {
    TrafficFixture f;
    GameObject* cc = f.world.findIncludingInactive("CarCreator");
    auto* ecc = cc->addComponent<sc_EmegencyCarCreator>();
    ecc->podeCriar.assign(3, true);
    f.creator->podeCriar.assign(3, true);
    // Covers z = -1 to 5, so a vehicle starting at z = 0 is inside at once.
    GameObject* areaObj = f.volume("Area0", "Untagged", Vec3(0, 1, 2), Vec3(5, 3, 6));
    auto* area = areaObj->addComponent<sc_AreaCriacao>();
    area->carCreator = f.creator;
    area->eCarCreator = ecc;
    area->numRuaArea = 0;

    Path* p = f.path("P", Vec3(0, 0, 0), Vec3(0, 0, 60));
    sc_CarroCTRL* other = f.vehicle(p, 1);
    f.frames(3);
    EXPECT_TRUE(f.creator->podeCriar[0]) << "a vehicle of street 1 crossing street 0's entry";
    EXPECT_TRUE(ecc->podeCriar[0]);
    // The first vehicle must be gone before the next one starts at the same point of the same
    // path.
    f.world.destroy(other->gameObject());
    f.frames(1);

    sc_CarroCTRL* own = f.vehicle(p, 0);
    f.world.step(0.0f);
    own->maxSpeed = own->baseSpeed = 4;
    f.frames(3);
    EXPECT_FALSE(f.creator->podeCriar[0]);
    EXPECT_FALSE(ecc->podeCriar[0]);
    // At speed 4 this adds 8 units of travel.
    f.seconds(2.0);  // the body's rear has passed z = 5
    EXPECT_TRUE(f.creator->podeCriar[0]);
    EXPECT_TRUE(ecc->podeCriar[0]);
}

}  // namespace
