// Frame times of the windowed game: runs a city with the bot playing (or, when the build has no
// city yet, a busy stand-in street grid) until traffic has built up, then times N drawn frames
// (world step, draw, swap) and prints the median, the 99th percentile, the CPU time of the
// drawing alone (this thread; with LP_NUM_THREADS=0 the software rasteriser runs here too, so it
// is the renderer's whole cost), the start-up time and the peak memory.
//
//   LP_NUM_THREADS=0 xvfb-run -a -s "-screen 0 1280x720x24" build/release/frame_bench
//       [--city 1-6 | --scene Cidade04] [--warmup 240] [--frames 300] [--no-shadows] [--no-kept]
//       [--screenshot out.png]
//
// --city picks the city (and its scene); a city scene alone is played as the last city that uses
// it (Cidade01 as city 3, ..., Cidade04 as city 6), the way a player reaches it. --no-kept draws
// every mesh in every frame (without the kept picture of what stands still), for comparison.
#include <stb_image_write.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "app/GameHooks.h"
#include "content/Procedural.h"
#include "content/SoundSynth.h"
#include "core/GlobalVar.h"
#include "core/LevelCatalogue.h"
#include "core/sc_GameCtrl.h"
#include "platform/Path.h"
#include "platform/Platform.h"
#include "platform/Prefs.h"
#include "platform/Render.h"
#include "platform/SaveFolder.h"
#include "platform/World.h"
#include "platform/sdl/SdlHost.h"
#include "traffic/sc_CarroCTRL.h"

namespace {

using Clock = std::chrono::steady_clock;

// A stand-in city: blocks of buildings, streets with markings, trees, lamps with lights and a
// stream of cars on loops.
void registerStandIn(World& w) {
    w.registerScene("BenchGrid", [](World& world) {
        GameObject* cam = world.createObject("Camera");
        cam->setTag("MainCamera");
        cam->addComponent<Camera>()->fieldOfView = 50;
        cam->transform().setPosition(Vec3(0, 38, -42));
        cam->transform().lookAt(Vec3(0, 0, -4));
        GameObject* sun = world.createObject("Sun");
        sun->addComponent<Light>()->type = Light::Type::Directional;
        sun->transform().lookAt(Vec3(0.6f, -1.0f, -0.3f));

        auto ground = proc::MeshBuilder(3);
        ground.quadXZ(0, Vec3(0, -0.01f, 0), Vec2(200, 200));
        for (int i = -2; i <= 2; ++i) {
            ground.box(1, Vec3(static_cast<float>(i) * 16.0f, 0.0f, 0), Vec3(7, 0.02f, 120));
            ground.box(1, Vec3(0, 0.0f, static_cast<float>(i) * 16.0f), Vec3(120, 0.02f, 7));
            for (int k = -30; k < 30; ++k) {
                ground.box(2, Vec3(static_cast<float>(i) * 16.0f, 0.02f, static_cast<float>(k) * 2.0f),
                           Vec3(0.15f, 0.02f, 1.0f));
                ground.box(2, Vec3(static_cast<float>(k) * 2.0f, 0.02f, static_cast<float>(i) * 16.0f),
                           Vec3(1.0f, 0.02f, 0.15f));
            }
        }
        proc::addMesh(world.createObject("Ground"), ground.build(),
                      {Color(0.36f, 0.55f, 0.3f), Color(0.23f, 0.23f, 0.25f), Color(0.95f, 0.95f, 0.9f)});

        auto building = proc::MeshBuilder(2)
                            .box(0, Vec3(0, 2, 0), Vec3(4, 4, 4))
                            .box(1, Vec3(0, 4.1f, 0), Vec3(4.2f, 0.3f, 4.2f))
                            .build();
        auto tree = proc::MeshBuilder(2)
                        .cylinder(0, Vec3(0, 0.6f, 0), 0.15f, 1.2f, 6)
                        .box(1, Vec3(0, 1.7f, 0), Vec3(1.2f, 1.4f, 1.2f))
                        .build();
        int n = 0;
        for (int bx = -3; bx < 3; ++bx)
            for (int bz = -3; bz < 3; ++bz)
                for (int k = 0; k < 4; ++k) {
                    GameObject* b = world.createObject("Building");
                    const float x = static_cast<float>(bx) * 16.0f + 8.0f + (k % 2 ? 2.8f : -2.8f);
                    const float z = static_cast<float>(bz) * 16.0f + 8.0f + (k / 2 ? 2.8f : -2.8f);
                    b->transform().setPosition(Vec3(x, 0, z));
                    b->transform().setLocalScale(Vec3(1, 0.6f + 0.25f * static_cast<float>((n * 7) % 5), 1));
                    proc::addMesh(
                        b, building,
                        {Color(0.75f - 0.05f * static_cast<float>(n % 4), 0.7f, 0.62f), Color(0.4f, 0.3f, 0.3f)});
                    GameObject* t = world.createObject("Tree");
                    t->transform().setPosition(Vec3(x + 2.6f, 0, z - 2.6f));
                    proc::addMesh(t, tree, {Color(0.45f, 0.3f, 0.2f), Color(0.2f, 0.5f, 0.2f)});
                    ++n;
                }
        auto lampMesh = proc::MeshBuilder(3)
                            .cylinder(0, Vec3(0, 1.5f, 0), 0.08f, 3.0f, 8)
                            .box(0, Vec3(0, 3.3f, 0), Vec3(0.5f, 0.9f, 0.4f))
                            .box(1, Vec3(0, 3.55f, -0.22f), Vec3(0.3f, 0.3f, 0.05f))
                            .box(2, Vec3(0, 3.1f, -0.22f), Vec3(0.3f, 0.3f, 0.05f))
                            .build();
        for (int i = -2; i <= 2; ++i)
            for (int j = -2; j <= 2; ++j) {
                GameObject* l = world.createObject("Semaforo");
                l->transform().setPosition(
                    Vec3(static_cast<float>(i) * 16.0f + 4.0f, 0, static_cast<float>(j) * 16.0f - 4.0f));
                auto* mr =
                    proc::addMesh(l, lampMesh, {Color(0.15f, 0.15f, 0.15f), Color(0.1f, 0, 0), Color(0, 0.1f, 0)});
                const bool red = (i + j) % 2 == 0;
                mr->materials[red ? 1 : 2].setColor("_EmissionColor",
                                                    red ? Color(1, 0.1f, 0.1f) : Color(0.1f, 1, 0.2f));
                GameObject* glow = world.createObject("Luz", l);
                glow->transform().setLocalPosition(Vec3(0, 1, 0));
                auto* light = glow->addComponent<Light>();
                light->color = red ? Color(1, 0.2f, 0.2f) : Color(0.2f, 1, 0.3f);
                light->range = 4;
            }
        auto car = proc::MeshBuilder(4)
                       .box(0, Vec3(0, 0.45f, 0), Vec3(1.6f, 0.6f, 3.6f))
                       .box(0, Vec3(0, 0.95f, -0.2f), Vec3(1.4f, 0.5f, 1.8f))
                       .box(1, Vec3(0, 0.95f, -0.2f), Vec3(1.42f, 0.35f, 1.6f))
                       .cylinder(2, Vec3(0.8f, 0.3f, 1.1f), 0.3f, 0.2f, 8, gwmath::angleAxis(90, Vec3(0, 0, 1)))
                       .cylinder(2, Vec3(-0.8f, 0.3f, 1.1f), 0.3f, 0.2f, 8, gwmath::angleAxis(90, Vec3(0, 0, 1)))
                       .cylinder(2, Vec3(0.8f, 0.3f, -1.1f), 0.3f, 0.2f, 8, gwmath::angleAxis(90, Vec3(0, 0, 1)))
                       .cylinder(2, Vec3(-0.8f, 0.3f, -1.1f), 0.3f, 0.2f, 8, gwmath::angleAxis(90, Vec3(0, 0, 1)))
                       .box(3, Vec3(0, 0.5f, 1.81f), Vec3(1.2f, 0.15f, 0.02f))
                       .build();
        for (int s = -2; s <= 2; ++s) {
            GameObject* pathObj = world.createObject("Rua");
            Path* path = pathObj->addComponent<Path>();
            const float x = static_cast<float>(s) * 16.0f + 1.7f;
            path->setPoints({{x, 0, -60}, {x, 0, 60}});
            for (int k = 0; k < 14; ++k) {
                GameObject* c = world.createObject("Carro");
                proc::addMesh(
                    c, car,
                    {Color(0.2f + 0.15f * static_cast<float>(k % 5), 0.2f, 0.8f - 0.1f * static_cast<float>(k % 6)),
                     Color(0.1f, 0.15f, 0.2f), Color(0.05f, 0.05f, 0.05f), Color(1, 1, 0.8f)});
                auto* a = c->addComponent<PathAnimator>();
                a->setPath(path);
                a->wrapMode = PathAnimator::WrapMode::Loop;
                a->passedTime = static_cast<float>(k) / 14.0f;
                a->speed = 0.05f;
            }
        }
        GameObject* score = world.createObject("Score");
        auto* r = score->addComponent<UiRect>();
        r->anchor = Vec2(0, 0);
        r->offset = Vec2(150, 40);
        r->size = Vec2(280, 60);
        score->addComponent<UiImage>()->color = Color(0, 0, 0, 0.5f);
        auto* t = score->addComponent<UiText>();
        t->text = "Total de Carros: 42";
        t->fontSize = 28;
    });
}

double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

// The host's drawing (render, swap), timed by this thread's CPU clock.
class TimedRenderer : public Renderer {
public:
    explicit TimedRenderer(Renderer& inner) : inner_(inner) {}
    void render(World& w) override {
        const double a = threadCpuMs();
        inner_.render(w);
        cpuMs.push_back(threadCpuMs() - a);
    }
    std::vector<double> cpuMs;

private:
    Renderer& inner_;
};

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
    return v[i];
}

}  // namespace

int main(int argc, char** argv) {
    const auto t0 = Clock::now();
    std::string scene, shot;
    double warmup = 240;
    int frames = 1000;
    bool shadows = true;
    int cityNumber = 0;  // 0: the busiest city of the scene
    bool kept = true;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::cerr << "frame_bench: " << a << " needs a value\n";
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--scene") scene = next();
        else if (a == "--warmup") warmup = std::atof(next().c_str());
        else if (a == "--frames") frames = std::max(1, std::atoi(next().c_str()));
        else if (a == "--screenshot") shot = next();
        else if (a == "--city") {
            const std::string v = next();
            char* end = nullptr;
            const long n = std::strtol(v.c_str(), &end, 10);
            if (v.empty() || *end != '\0' || n < 1 || n > 6) {
                std::cerr << "frame_bench: --city needs a city number 1-6, not '" << v << "'\n";
                return 2;
            }
            cityNumber = static_cast<int>(n);
        } else if (a == "--no-shadows") shadows = false;
        else if (a == "--no-kept") kept = false;
        else {
            std::cerr << "frame_bench: unknown flag " << a << "\n";
            return 2;
        }
    }
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    SdlConfig cfg;
    cfg.fontPath = std::string(GW_CONTENT_DIR) + "/fonts/DejaVuSans.ttf";
    cfg.clips = proc::allClips();
    cfg.synthesize = proc::synthesizeClip;
    cfg.language = "English";
    // As the game does: programs kept in the user's cache folder between runs.
    if (const std::string cache = resolveCacheFolder(currentSaveEnvironment()); !cache.empty())
        cfg.programCacheDir = cache + "/programs";
    std::string error;
    auto host = SdlHost::create(cfg, error);
    const auto tWindow = Clock::now();
    if (!host) {
        std::cerr << "frame_bench: no window: " << error << "\n";
        return 1;
    }
    PreferenceStore prefs("");
    World world(host->platform(), prefs, 7);
    GameHooks hooks = gameHooks();
    hooks.registerContent(world);
    const auto tContent = Clock::now();
    registerStandIn(world);
    if (scene.empty() && cityNumber) scene = LevelCatalogue::cenaDaCidade(cityNumber);
    if (scene.empty()) scene = world.hasScene("Cidade01") ? "Cidade01" : "BenchGrid";
    if (!world.hasScene(scene)) {
        std::cerr << "frame_bench: no scene " << scene << "\n";
        return 2;
    }
    // A city scene is played as the last (busiest) city the game plays on it, unless --city says.
    for (int c = 6; c >= 1 && !cityNumber; --c)
        if (LevelCatalogue::cenaDaCidade(c) == scene) cityNumber = c;
    const bool city = cityNumber != 0;
    if (city && LevelCatalogue::cenaDaCidade(cityNumber) != scene) {
        std::cerr << "frame_bench: city " << cityNumber << " is played on " << LevelCatalogue::cenaDaCidade(cityNumber)
                  << ", not on " << scene << "\n";
        return 2;
    }
    RunOptions o;
    o.scene = scene;
    o.mode = "survival";
    if (city) o.city = cityNumber;
    if (city && hooks.enterDirect) hooks.enterDirect(world, o, error);
    // The bot plays the lights, so traffic flows as in a player's game; the junctions' crash
    // areas and the emergency countdown are switched off, so that it keeps growing to its peak.
    // A game that ends all the same (a train, a queue out of patience) starts again.
    auto startCity = [&] {
        world.loadSceneNow(scene);
        GlobalVar::timerOn = false;
        for (GameObject* a : world.findAllWithTag("AreaDeColisao")) a->setActive(false);
    };
    QualitySettings q = world.quality();
    q.vSyncCount = 0;  // measure the work, not the display's pace
    q.shadowDistance = 80;
    q.shadows = shadows;
    host->platform().applyQuality(q);
    host->setKeepStill(kept);
    startCity();
    if (city && hooks.startAutoplay) hooks.startAutoplay(world, o);
    const auto tScene = Clock::now();
    TimedRenderer timed(*host);
    world.setRenderer(&timed);
    world.step(1.0f / 60.0f);
    const auto tFirst = Clock::now();
    const double startup = std::chrono::duration<double>(tFirst - t0).count();
    auto spanMs = [](Clock::time_point a, Clock::time_point b) {
        return std::chrono::duration<double, std::milli>(b - a).count();
    };
    // Where the start-up goes: the window (SDL, the GL context, the renderer's programs, the sound
    // device), the content, the city's scene, and the first frame (the driver compiles its shader
    // variants as they are first drawn with).
    const double startupPhasesMs[4] = {spanMs(t0, tWindow), spanMs(tWindow, tContent), spanMs(tContent, tScene),
                                       spanMs(tScene, tFirst)};
    // The same span in this thread's CPU time: what the start-up costs, less the waits of a busy machine.
    const double startupCpu = threadCpuMs() / 1000.0;
    const double firstRenderCpuMs = timed.cpuMs.front();
    timed.cpuMs.clear();

    // Traffic builds up on the game clock without drawing. The spawners' gaps narrow for the
    // first few minutes (city 6's for about 200 s), so the default warm-up covers all of that;
    // then the timed frames start at a busy moment: the first one with at least 90 % of the
    // most vehicles seen in the warm-up's last minute (waiting a minute at most).
    world.setRenderer(nullptr);
    int restarts = 0;
    const int warmupFrames = static_cast<int>(warmup * 60);
    std::vector<int> lastMinute;
    // A city's view settles on its first frames, before traffic comes (what stands still then
    // is drawn once and kept): a city started again is drawn for those frames too.
    auto firstFrames = [&] {
        world.setRenderer(host.get());
        for (int k = 0; k < 3; ++k) world.step(1.0f / 60.0f);
        world.setRenderer(nullptr);
    };
    firstFrames();
    auto stepWarm = [&](int& i) {
        world.step(1.0f / 60.0f);
        if ((world.sceneName() != scene || sc_GameCtrl::gameOver) && restarts < 10) {
            ++restarts;
            sc_GameCtrl::gameOver = false;
            startCity();
            firstFrames();
            lastMinute.clear();
            i = 0;
        }
    };
    for (int i = 0; i < warmupFrames; ++i) {
        stepWarm(i);
        if (i >= warmupFrames - 3600) lastMinute.push_back(sc_CarroCTRL::vehiclesAlive);
    }
    const int warmupPeak = lastMinute.empty() ? 0 : *std::max_element(lastMinute.begin(), lastMinute.end());
    for (int i = 0; i < 3600 && sc_CarroCTRL::vehiclesAlive * 10 < warmupPeak * 9; ++i) stepWarm(i);
    const int vehiclesAtStart = sc_CarroCTRL::vehiclesAlive;
    // The game's own work per frame, without drawing, for comparison.
    std::vector<double> sim;
    for (int i = 0; i < 300; ++i) {
        const auto a = Clock::now();
        world.step(1.0f / 60.0f);
        sim.push_back(std::chrono::duration<double, std::milli>(Clock::now() - a).count());
    }
    world.setRenderer(&timed);

    auto cpuSeconds = [] {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
               static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
    };
    const double cpu0 = cpuSeconds();
    std::vector<double> ms;
    ms.reserve(static_cast<size_t>(frames));
    int draws = 0, keptFrames = 0;
    int vehiclesMin = sc_CarroCTRL::vehiclesAlive, vehiclesMax = vehiclesMin;
    for (int i = 0; i < frames; ++i) {
        const auto a = Clock::now();
        host->pollEvents(world);
        world.step(1.0f / 60.0f);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - a).count());
        draws = host->lastDrawCalls();
        keptFrames += host->lastFrameOverKept() ? 1 : 0;
        vehiclesMin = std::min(vehiclesMin, sc_CarroCTRL::vehiclesAlive);
        vehiclesMax = std::max(vehiclesMax, sc_CarroCTRL::vehiclesAlive);
    }
    const double cpuMsPerFrame = (cpuSeconds() - cpu0) * 1000.0 / frames;  // every thread, the GL driver's too
    if (!shot.empty()) {
        int w = 0, h = 0;
        const auto px = host->framePixels(w, h);
        if (px.empty() || !stbi_write_png(shot.c_str(), w, h, 4, px.data(), w * 4))
            std::cerr << "frame_bench: cannot write " << shot << "\n";
    }
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    const Resolution r = host->platform().screenSize();
    std::printf(
        "{\"gameOver\":%s,\"restarts\":%d,\"city\":%d,\"vehicles\":%d,\"vehiclesWarmupPeak\":%d,"
        "\"vehiclesMin\":%d,\"vehiclesMax\":%d,\"scene\":\"%s\",\"view\":\"%dx%d\",\"frames\":%d,"
        "\"objects\":%zu,\"drawCalls\":%d,\"keptFrames\":%d,"
        "\"simMedianMs\":%.2f,\"medianMs\":%.2f,\"p99Ms\":%.2f,\"maxMs\":%.2f,\"cpuMsPerFrame\":%.2f,"
        "\"renderCpuMedianMs\":%.2f,\"renderCpuP99Ms\":%.2f,\"firstRenderCpuMs\":%.1f,"
        "\"startupToFirstFrameS\":%.3f,\"startupCpuS\":%.3f,\"startupWindowMs\":%.1f,\"startupContentMs\":%.1f,"
        "\"startupSceneMs\":%.1f,\"startupFirstFrameMs\":%.1f,\"peakRssMB\":%.1f}\n",
        sc_GameCtrl::gameOver ? "true" : "false", restarts, cityNumber, vehiclesAtStart, warmupPeak, vehiclesMin,
        vehiclesMax, world.sceneName().c_str(), r.width, r.height, frames, world.objectCount(), draws, keptFrames,
        percentile(sim, 0.5), percentile(ms, 0.5), percentile(ms, 0.99), percentile(ms, 1.0), cpuMsPerFrame,
        percentile(timed.cpuMs, 0.5), percentile(timed.cpuMs, 0.99), firstRenderCpuMs, startup, startupCpu,
        startupPhasesMs[0], startupPhasesMs[1], startupPhasesMs[2], startupPhasesMs[3],
        static_cast<double>(ru.ru_maxrss) / 1024.0);
    return 0;
}
