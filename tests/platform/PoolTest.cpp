#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/HeapCount.h"
#include "platform/Pool.h"
#include "platform/Render.h"
#include "platform/World.h"
#include "support/TestWorld.h"

namespace {

// Blocks of every size class (and past the largest) written with their own byte: giving half of
// them back and taking as many again must leave every block still held as it was written.
TEST(BlockPool, BlocksHeldKeepTheirBytesWhileOthersComeAndGo) {
    struct Held {
        unsigned char* p;
        size_t bytes;
        unsigned char mark;
    };
    std::vector<Held> held;
    unsigned char mark = 1;
    auto takeOne = [&](size_t bytes) {
        auto* p = static_cast<unsigned char*>(blockpool::take(bytes));
        ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u) << bytes << " bytes";
        std::memset(p, mark, bytes);
        held.push_back({p, bytes, mark});
        mark = static_cast<unsigned char>(mark % 250 + 1);
    };
    for (size_t bytes : {1, 8, 16, 17, 40, 100, 512, 1000, 1024, 1025, 4000})
        for (int i = 0; i < 300; ++i) takeOne(bytes);
    const blockpool::Counts before = blockpool::counts();
    std::vector<Held> kept;
    for (size_t i = 0; i < held.size(); ++i) {
        if (i % 2) blockpool::give(held[i].p, held[i].bytes);
        else kept.push_back(held[i]);
    }
    const std::vector<Held> given(held.begin(), held.end());
    held = kept;
    for (size_t i = 1; i < given.size(); i += 2) takeOne(given[i].bytes);
    for (const Held& h : held)
        for (size_t b = 0; b < h.bytes; ++b) ASSERT_EQ(h.p[b], h.mark) << h.bytes << "-byte block, byte " << b;
    // What was given back served the second round: no new chunk was needed.
    EXPECT_EQ(blockpool::counts().chunks, before.chunks);
    for (const Held& h : held) blockpool::give(h.p, h.bytes);
}

// A small vehicle-like template: children, long names, a script, a renderer with its materials.
struct Wheel : Behaviour {
    float turned = 0;
    void Update() override { turned += 1; }
};

GameObject* makeCarLike(World& w) {
    GameObject* root = w.createObject("TheBodyOfTheVehicle");
    root->setTag("Veiculo");
    root->addComponent<Wheel>();
    auto* r = root->addComponent<MeshRenderer>();
    r->materials.resize(5);
    for (const char* name :
         {"AWheelWithALongName0", "AWheelWithALongName1", "AWheelWithALongName2", "AWheelWithALongName3"}) {
        GameObject* c = w.createObject(name, root);
        c->addComponent<Wheel>();
        c->addComponent<MeshRenderer>()->materials.resize(2);
    }
    GameObject* sensor = w.createObject("SensorOfTheVehicleAhead", root);
    sensor->addComponent<Wheel>()->setEnabled(false);
    sensor->getComponent<Wheel>()->setEnabled(true);
    return root;
}

// Once as many vehicles have been out as now, making and unmaking them takes nothing from the
// heap, and everything they held goes back to the pool.
TEST(BlockPool, VehiclesMadeAndUnmadeInASteadySceneTakeNothingFromTheHeap) {
    if (!heapAllocationsSoFar()) GTEST_SKIP() << "this build keeps the sanitizer's allocator";
    TestWorld t;
    const Template car{"AVehicleWithALongName"};
    t.world.registerTemplate(car.name, makeCarLike);
    std::vector<GameObject*> out;
    out.reserve(12);
    auto round = [&] {
        for (int i = 0; i < 12; ++i) out.push_back(t.world.instantiate(car));
        t.frames(2);
        for (GameObject* o : out) t.world.destroy(o);
        out.clear();
        t.frames(1);
    };
    round();
    round();
    const size_t blocks = blockpool::counts().blocksInUse;
    const uint64_t heap = *heapAllocationsSoFar();
    for (int i = 0; i < 5; ++i) round();
    EXPECT_EQ(*heapAllocationsSoFar() - heap, 0u);
    EXPECT_EQ(blockpool::counts().blocksInUse, blocks) << "every object and list goes back to the pool";
    EXPECT_EQ(t.world.find("AVehicleWithALongName(Clone)"), nullptr);
    GameObject* again = t.world.instantiate(car);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->name(), "AVehicleWithALongName(Clone)");
    EXPECT_EQ(again->transform().childCount(), 5u);
    EXPECT_EQ(again->transform().child(3)->name(), "AWheelWithALongName3");
    EXPECT_EQ(t.world.find("AWheelWithALongName3"), again->transform().child(3));
}

// A street that gets busier one vehicle a frame: the frames' own lists grow with the count a
// doubling at a time, not a buffer of the new size each frame.
TEST(BlockPool, FramesOfACityBusierThanEverTakeTheHeapOnlyForEachDoubling) {
    if (!heapAllocationsSoFar()) GTEST_SKIP() << "this build keeps the sanitizer's allocator";
    TestWorld t;
    t.frames(1);
    uint64_t inFrames = 0;
    constexpr int kVehicles = 400;
    for (int i = 0; i < kVehicles; ++i) {
        t.world.createObject("AVehicle")->addComponent<Wheel>();
        const uint64_t before = *heapAllocationsSoFar();
        t.frames(1);
        inFrames += *heapAllocationsSoFar() - before;
    }
    // A few lists (the updating scripts, the frame's copy of them, the starts), each ~9 doublings.
    EXPECT_LT(inFrames, 40u);
}

}  // namespace
