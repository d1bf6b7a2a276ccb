// Headless simulation speed of whole games, and how the cost of a frame grows with the traffic.
//
//   build/release/bench_sim                            every benchmark
//   build/release/bench_sim --benchmark_filter=City    ten minutes of play per city
//   build/release/bench_sim --benchmark_filter=Grid    50 to 2000 vehicles on a grid
//
// BM_CitySurvival/N: city N in Survival with the player bot, two minutes of warm-up (the streets
// fill up), then ten minutes of play timed; after a crash the bot goes through the menus and
// plays on, as a player would. Reported: game seconds per wall second ("x_realtime"), vehicle
// updates per wall second, the vehicles alive on average and at most.
// BM_VehicleGrid/N: N cars driving on parallel lanes of a grid (no junctions, so nobody
// crashes); the time is per frame, "per_vehicle" the frame's cost divided by N, "x_realtime"
// game seconds per wall second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "app/GameHooks.h"
#include "app/Runner.h"
#include "autoplay/Autoplay.h"
#include "content/Vehicles.h"
#include "core/GameState.h"
#include "core/sc_GameCtrl.h"
#include "platform/Path.h"
#include "platform/Physics.h"
#include "platform/Prefs.h"
#include "platform/World.h"
#include "platform/headless/HeadlessPlatform.h"
#include "traffic/sc_CarroCTRL.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;

struct Game {
    HeadlessPlatform platform{"English"};
    PreferenceStore prefs;  // in memory: nothing reaches the disk
    std::unique_ptr<World> world;
    bool ok = false;

    Game(int city, uint64_t seed) {
        world = std::make_unique<World>(platform, prefs, seed);
        const GameHooks hooks = gameHooks();
        hooks.registerContent(*world);
        RunOptions o;
        o.city = city;
        o.mode = "survival";
        std::string error;
        const std::string scene = hooks.enterDirect(*world, o, error);
        if (scene.empty()) return;
        world->loadSceneNow(scene);
        hooks.startAutoplay(*world, RunOptions{});
        ok = true;
    }
    ~Game() {
        world.reset();
        resetClassState();
    }
};

void BM_CitySurvival(benchmark::State& state) {
    const int city = static_cast<int>(state.range(0));
    const int warmupFrames = 120 * 60;
    const int playFrames = 600 * 60;
    double vehicleFrames = 0;
    int vehiclesMax = 0;
    double played = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto game = std::make_unique<Game>(city, 5);
        if (!game->ok) {
            state.SkipWithError("this city's scene is not in the build");
            return;
        }
        for (int f = 0; f < warmupFrames; ++f) game->world->step(kStep);
        state.ResumeTiming();
        for (int f = 0; f < playFrames; ++f) {
            game->world->step(kStep);
            vehicleFrames += sc_CarroCTRL::vehiclesAlive;
            vehiclesMax = std::max(vehiclesMax, sc_CarroCTRL::vehiclesAlive);
        }
        played += playFrames * kStep;
        state.PauseTiming();
        game.reset();
        state.ResumeTiming();
    }
    state.counters["x_realtime"] = benchmark::Counter(played, benchmark::Counter::kIsRate);
    state.counters["vehicle_updates_per_s"] = benchmark::Counter(vehicleFrames, benchmark::Counter::kIsRate);
    state.counters["vehicles_avg"] = vehicleFrames / std::max(1.0, played / kStep);
    state.counters["vehicles_max"] = vehiclesMax;
}
BENCHMARK(BM_CitySurvival)->DenseRange(1, 6)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// N cars on parallel lanes, 10 units apart along a lane and 8 between lanes, each on its own
// straight path a long way out.
void BM_VehicleGrid(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    HeadlessPlatform platform("English");
    PreferenceStore prefs;
    World w(platform, prefs, 3);
    resetClassState();
    vehicles::registerVehicles(w);
    w.registerScene("Grade", [n](World& world) {
        const auto carros = world.loadAll(vehicles::kCarFolder);
        const int perLane = 25;
        const Quat leste = gwmath::fromEuler(Vec3(0, 90, 0));  // +z forward turned to +x
        for (int i = 0; i < n; ++i) {
            const float x = static_cast<float>(i % perLane) * 10.0f;
            const float z = static_cast<float>(i / perLane) * 8.0f;
            GameObject* pathObj = world.createObject("Faixa");
            auto* path = pathObj->addComponent<Path>();
            path->setPoints({Vec3(x, 0, z), Vec3(x + 5000, 0, z), Vec3(x + 10000, 0, z)});
            GameObject* holder = world.instantiate(Template{vehicles::kHolderTemplate}, Vec3(x, 0, z), leste);
            auto* ctrl = holder->getComponent<sc_CarroCTRL>();
            ctrl->spline = Ref<Path>(path);
            GameObject* corpo = world.instantiate(carros[static_cast<size_t>(i) % carros.size()], Vec3(x, 0, z), leste);
            corpo->transform().setParent(holder, true);
            if (auto* box = corpo->getComponent<BoxCollider>()) box->setEnabled(true);
        }
    });
    w.loadSceneNow("Grade");
    for (int f = 0; f < 120; ++f) w.step(kStep);  // starts, first contacts, speeds settled
    for (auto _ : state) w.step(kStep);
    if (sc_GameCtrl::gameOver) state.SkipWithError("a crash on the grid");
    state.counters["vehicles"] = sc_CarroCTRL::vehiclesAlive;
    // Seconds of a frame per vehicle: flat across N when the cost grows linearly.
    state.counters["per_vehicle"] =
        benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["x_realtime"] = benchmark::Counter(kStep, benchmark::Counter::kIsIterationInvariantRate);
    resetClassState();
}
BENCHMARK(BM_VehicleGrid)
    ->Arg(50)
    ->Arg(200)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(1500)
    ->Arg(2000)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
