// One frame of "Cidade01" at peak traffic (scripts and physics): the whole simulation step of a
// seeded Survival game whose queues have filled. Every run times the same 3600 frames (one minute
// of play from the same state), so that runs compare; the heap allocations of those frames are
// counted too.
//
//   Held: streets 1 and 2 held at closed lights, street 0 flowing through both junctions.
//   AllHeld: every light closed, every street queued back to its entry.
#include <benchmark/benchmark.h>

#include <optional>

#include "app/HeapCount.h"
#include "content/Content.h"
#include "core/GameState.h"
#include "core/GlobalVar.h"
#include "core/sc_GameCtrl.h"
#include "platform/Physics.h"
#include "platform/Prefs.h"
#include "platform/World.h"
#include "platform/headless/HeadlessPlatform.h"
#include "traffic/sc_CarroCTRL.h"

namespace {

struct City {
    HeadlessPlatform platform;
    PreferenceStore prefs;
    World world{platform, prefs, 1};
    explicit City(const std::vector<std::string>& closed) {
        resetClassState();
        registerGameContent(world);
        preparaEstadoInicial(world);
        GlobalVar::gameMode = 1;
        // City 2: both junctions have their lights (city 3 has lost one).
        GlobalVar::numCidadeAtual = 2;
        GlobalVar::timerOn = false;  // held emergency vehicles must not end the game
        world.loadSceneNow("Cidade01");
        world.step(1.0f / 60);
        for (const auto& name : closed) {
            world.queueInput(InputEvent::tapOn(name));
        }
        // Long enough for the spawn delays to reach their floors and the queues to fill.
        for (int i = 0; i < 200 * 60; ++i) world.step(1.0f / 60);
    }
};

void run(benchmark::State& state, const std::vector<std::string>& closed) {
    City c(closed);
    if (sc_GameCtrl::gameOver) state.SkipWithError("the game ended while filling the queues");
    long long updates = 0;
    const std::optional<uint64_t> heapBefore = heapAllocationsSoFar();
    for (auto _ : state) {
        c.world.step(1.0f / 60);
        updates += sc_CarroCTRL::vehiclesAlive;
    }
    const std::optional<uint64_t> heapAfter = heapAllocationsSoFar();
    if (heapBefore && heapAfter)
        state.counters["heapAllocations/frame"] =
            static_cast<double>(*heapAfter - *heapBefore) / static_cast<double>(state.iterations());
    state.counters["vehicles"] = sc_CarroCTRL::vehiclesAlive;
    state.counters["colliders"] = static_cast<double>(c.world.physics().colliderCount());
    state.counters["vehicleUpdates/s"] = benchmark::Counter(static_cast<double>(updates), benchmark::Counter::kIsRate);
}

void BM_CityFrame_Held(benchmark::State& state) { run(state, {"BotaoSemaforo02", "BotaoSemaforo03"}); }
void BM_CityFrame_AllHeld(benchmark::State& state) {
    run(state, {"BotaoSemaforo01", "BotaoSemaforo02", "BotaoSemaforo03", "BotaoSemaforo04"});
}

}  // namespace

BENCHMARK(BM_CityFrame_Held)->Unit(benchmark::kMicrosecond)->Iterations(3600);
BENCHMARK(BM_CityFrame_AllHeld)->Unit(benchmark::kMicrosecond)->Iterations(3600);
BENCHMARK_MAIN();
