// Long unattended play: one city in Survival, the player bot at the lights, headless at 60 frames
// a second for hours of game time. Every few game minutes it samples the process's resident
// memory and heap, the live objects, the vehicles and the lane table; at the end it fits the
// heap's growth after warm-up and fails when it climbs, the objects or vehicles pile up, or a lane
// count leaves its range. A city game in which no vehicle is created or removed for a minute of
// game time is frozen and fails the run too, however flat the memory. Every frame it also looks for
// two vehicles driving through one another (their bodies overlapping while neither has crashed);
// more than --max-overlaps such times (default none) fail the run. Built with the sanitizers, any
// report ends the run with a failure.
//
//   gw_soak --city N (--hours H | --minutes M) [--seed S] [--sample-minutes K]
//           [--max-growth-mb-per-hour X] [--max-quiet-seconds Q] [--max-overlaps N] [--hold-lights]
//           [--hold-barriers] [--hold LIGHTS] [--release-after S] [--json FILE]
//
// --hold-lights plays no bot: the countdown is off and every light is closed at the start and
// left so; once the queues are full nothing moves, which the stall watch must catch.
// --hold 1,6 does the same with only those lights (by their buttons' numbers, BotaoSemaforo01..);
// --release-after S opens the held lights again after S game seconds: a city that is only waiting
// for them moves again, a locked one stays frozen (or ends by its gridlock rule).
// --hold-barriers: the bot plays the lights, but every barrier is lowered at the start and never
// raised (the countdown off): the queues at the barriers must stay bounded.
#include <malloc.h>
#include <unistd.h>
#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime (its header does not ship with every compiler).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/GameHooks.h"
#include "app/Runner.h"
#include "autoplay/Autoplay.h"
#include "core/GameState.h"
#include "core/GlobalVar.h"
#include "core/LevelCatalogue.h"
#include "core/sc_GameCtrl.h"
#include "devices/sc_CancelaCtrl.h"
#include "devices/sc_SemaforosCtrl.h"
#include "platform/Prefs.h"
#include "platform/World.h"
#include "platform/headless/HeadlessPlatform.h"
#include "traffic/VigiaSobreposicao.h"
#include "traffic/sc_CarCreator.h"
#include "traffic/sc_CarroCTRL.h"

namespace {

double residentMb() {
    std::ifstream f("/proc/self/statm");
    long pages = 0, resident = 0;
    f >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Bytes the game holds on the heap right now: the sanitizer allocator's own count when it is in
// use (its resident size also holds the quarantine of freed blocks), else malloc's.
double heapMb() {
#if defined(__SANITIZE_ADDRESS__)
    return static_cast<double>(__sanitizer_get_current_allocated_bytes()) / (1024.0 * 1024.0);
#else
    return static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0);
#endif
}

struct Sample {
    double gameHours = 0;
    double rssMb = 0;
    double heapMb = 0;
    size_t objects = 0;
    int vehicles = 0;
    int laneMin = 0, laneMax = 0;
    size_t games = 0;
};

// Least-squares slope of y over x.
double slope(const std::vector<double>& x, const std::vector<double>& y) {
    const size_t n = x.size();
    if (n < 2) return 0;
    double mx = 0, my = 0;
    for (size_t i = 0; i < n; ++i) {
        mx += x[i];
        my += y[i];
    }
    mx /= n;
    my /= n;
    double num = 0, den = 0;
    for (size_t i = 0; i < n; ++i) {
        num += (x[i] - mx) * (y[i] - my);
        den += (x[i] - mx) * (x[i] - mx);
    }
    return den > 0 ? num / den : 0;
}

int usage(const std::string& why) {
    std::cerr
        << "gw_soak: " << why
        << "\nusage: gw_soak --city N (--hours H | --minutes M) [--seed S] [--sample-minutes K]"
           " [--max-growth-mb-per-hour X] [--max-quiet-seconds Q] [--max-overlaps N] [--hold-lights] [--hold-barriers]"
           " [--hold LIGHTS] [--release-after S] [--json FILE]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int city = 0;
    double minutes = 0;
    uint64_t seed = 1;
    double sampleMinutes = 5;
    // MB per game hour that the heap may grow after warm-up. The heap, not the resident size, is
    // judged: the sanitizer allocator keeps freed blocks in a quarantine and never hands memory
    // back, so its resident size wanders by tens of MB even when the game frees everything.
    double maxGrowth = 1.0;
    // Game seconds a running city game may go without a vehicle created or removed.
    double maxQuiet = 60.0;
    // Times two vehicles may drive through one another.
    size_t maxOverlaps = 0;
    std::string jsonFile;
    bool holdLights = false, holdBarriers = false;
    std::vector<int> heldLights;  // --hold: only these; empty: every light
    double releaseAfter = -1;     // game seconds after which held lights open again
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--hold-lights" || a == "--hold-barriers") {
            (a == "--hold-lights" ? holdLights : holdBarriers) = true;
            continue;
        }
        if (i + 1 >= argc) return usage("flag " + a + " needs a value");
        const std::string v = argv[++i];
        char* end = nullptr;
        const double d = std::strtod(v.c_str(), &end);
        const bool number = end && *end == '\0' && !v.empty() && d >= 0;
        if (a == "--json") {
            jsonFile = v;
            continue;
        }
        if (a == "--hold") {
            holdLights = true;
            std::string part;
            for (std::istringstream in(v); std::getline(in, part, ',');) {
                char* e = nullptr;
                const long n = std::strtol(part.c_str(), &e, 10);
                if (part.empty() || *e != '\0' || n < 1 || n > 99)
                    return usage("--hold: '" + v + "' is not a list of light numbers like 1,6");
                heldLights.push_back(static_cast<int>(n));
            }
            continue;
        }
        if (!number) return usage(a + ": '" + v + "' is not a number >= 0");
        if (a == "--city") city = static_cast<int>(d);
        else if (a == "--hours") minutes = d * 60;
        else if (a == "--minutes") minutes = d;
        else if (a == "--seed") seed = static_cast<uint64_t>(d);
        else if (a == "--sample-minutes") sampleMinutes = std::max(0.1, d);
        else if (a == "--max-growth-mb-per-hour") maxGrowth = d;
        else if (a == "--max-quiet-seconds") maxQuiet = std::max(1.0, d);
        else if (a == "--max-overlaps") maxOverlaps = static_cast<size_t>(d);
        else if (a == "--release-after") releaseAfter = d;
        else return usage("unknown flag '" + a + "'");
    }
    if (city < 1 || city > 6) return usage("--city must be 1 to 6");
    if (minutes <= 0) return usage("--hours or --minutes must be above 0");

    const GameHooks hooks = gameHooks();
    HeadlessPlatform platform("English");
    char prefsDir[] = "/tmp/gwsoakXXXXXX";
    if (!mkdtemp(prefsDir)) return usage("cannot make a folder for the saved progress");
    const std::string prefsPath = std::string(prefsDir) + "/prefs.txt";
    int exitCode = 0;
    nlohmann::ordered_json report;
    {
        PreferenceStore prefs(prefsPath);
        World world(platform, prefs, seed);
        hooks.registerContent(world);
        RunOptions o;
        o.city = city;
        o.mode = "survival";
        std::string error;
        const std::string scene = hooks.enterDirect(world, o, error);
        if (scene.empty()) {
            // The city's scene is not in this build yet.
            std::cout << "gw_soak: city " << city << " skipped: " << error << "\n";
            std::remove(prefsPath.c_str());
            rmdir(prefsDir);
            return 77;
        }
        if (holdLights || holdBarriers) GlobalVar::timerOn = false;
        world.loadSceneNow(scene);
        std::shared_ptr<SessaoAutoplay> bot;         // the bot's run; none while the lights are held
        std::vector<Ref<sc_SemaforosCtrl>> seguras;  // the lights held
        if (holdLights) {
            world.step(1.0f / 60.0f);
            auto segura = [&](const std::string& nome) {
                if (heldLights.empty()) return true;
                for (int n : heldLights) {
                    char want[32];
                    std::snprintf(want, sizeof want, "BotaoSemaforo%02d", n);
                    if (nome == want) return true;
                }
                return false;
            };
            for (GameObject* o : world.objects())
                if (auto* luz = o->getComponent<sc_SemaforosCtrl>(); luz && o->activeInHierarchy() && segura(o->name()))
                    seguras.emplace_back(luz);
            for (const Ref<sc_SemaforosCtrl>& luz : seguras) luz->OnMouseDown();
        } else {
            bot = iniciaAutoplay(world);
        }
        // The bot raises a barrier once the train has gone; held ones are lowered again at once.
        auto baixaCancelas = [&] {
            for (GameObject* o : world.objects())
                if (auto* c = o->getComponent<sc_CancelaCtrl>();
                    c && o->activeInHierarchy() && c->status == sc_CancelaCtrl::aberto)
                    c->OnMouseDown();
        };

        const long long frames = static_cast<long long>(minutes * 60.0 * 60.0);
        const long long sampleEvery = std::max(1LL, static_cast<long long>(sampleMinutes * 60.0 * 60.0));
        std::vector<Sample> samples;
        int vehiclesMax = 0;
        int laneMin = 0, laneMax = 0;
        size_t objectsMax = 0;
        // The stall watch: frames since a vehicle was last created or removed while a city game
        // runs (not over, not paused); a menu between games or a pause starts it afresh.
        int lastCreated = sc_CarroCTRL::vehiclesCreated, lastAlive = sc_CarroCTRL::vehiclesAlive;
        long long quietFrames = 0, quietMax = 0;
        double quietFrom = 0, quietMaxFrom = 0;
        const long long quietLimit = static_cast<long long>(maxQuiet * 60.0);
        bool stalled = false;
        VigiaSobreposicao vigia;
        double gameOverAt = -1;  // game seconds of the run when the present game ended
        for (long long f = 1; f <= frames; ++f) {
            world.step(1.0f / 60.0f);
            if (holdBarriers) baixaCancelas();
            if (releaseAfter >= 0 && f == static_cast<long long>(releaseAfter * 60.0))
                for (const Ref<sc_SemaforosCtrl>& luz : seguras)
                    if (luz) luz->OnMouseDown();
            if (sc_GameCtrl::gameOver && gameOverAt < 0) gameOverAt = static_cast<double>(f) / 60.0;
            if (!sc_GameCtrl::gameOver) gameOverAt = -1;
            vigia.olha(world);
            const bool running = world.find("CarCreator") && !sc_GameCtrl::gameOver && !GlobalVar::pausaOn;
            if (!running || sc_CarroCTRL::vehiclesCreated != lastCreated || sc_CarroCTRL::vehiclesAlive != lastAlive) {
                quietFrames = 0;
                quietFrom = static_cast<double>(f) / 60.0;
            } else if (++quietFrames > quietMax) {
                quietMax = quietFrames;
                quietMaxFrom = quietFrom;
            }
            lastCreated = sc_CarroCTRL::vehiclesCreated;
            lastAlive = sc_CarroCTRL::vehiclesAlive;
            if (quietFrames >= quietLimit && !stalled) {
                stalled = true;
                std::printf("stall: no vehicle created or removed for %.0f s of game time from %.1f s (scene %s)\n",
                            maxQuiet, quietFrom, world.sceneName().c_str());
                std::fflush(stdout);
            }
            // The lane table every frame: a count below zero or piling up is a leak of its own.
            if (GameObject* cc = world.find("CarCreator"))
                if (auto* c = cc->getComponent<sc_CarCreator>())
                    for (const auto& rua : c->numNaFaixa)
                        for (int n : rua) {
                            laneMin = std::min(laneMin, n);
                            laneMax = std::max(laneMax, n);
                        }
            objectsMax = std::max(objectsMax, world.objectCount());
            vehiclesMax = std::max(vehiclesMax, sc_CarroCTRL::vehiclesAlive);
            if (f % sampleEvery == 0 || f == frames) {
                Sample s;
                s.gameHours = static_cast<double>(f) / (60.0 * 3600.0);
                s.rssMb = residentMb();
                s.heapMb = heapMb();
                s.objects = world.objectCount();
                s.vehicles = sc_CarroCTRL::vehiclesAlive;
                s.laneMin = laneMin;
                s.laneMax = laneMax;
                s.games = (bot ? bot->partidas.size() : 0);
                samples.push_back(s);
                std::printf(
                    "t=%6.3f h  rss=%7.1f MB  heap=%6.2f MB  objects=%5zu  vehicles=%3d  lanes=[%d,%d]  games=%zu  "
                    "scene=%s\n",
                    s.gameHours, s.rssMb, s.heapMb, s.objects, s.vehicles, laneMin, laneMax, s.games,
                    world.sceneName().c_str());
                std::fflush(stdout);
            }
        }

        // Warm-up: the first quarter of the run (allocator pools, caches, the sanitizer's
        // quarantine fill up there).
        std::vector<double> x, y, heap;
        for (const Sample& s : samples)
            if (s.gameHours * 60.0 >= minutes * 0.25) {
                x.push_back(s.gameHours);
                y.push_back(s.rssMb);
                heap.push_back(s.heapMb);
            }
        const double growth = slope(x, y);
        const double heapGrowth = slope(x, heap);
        const auto stats = bot ? bot->json() : SessaoAutoplay{}.json();
        report["city"] = city;
        report["seed"] = seed;
        report["gameMinutes"] = minutes;
        report["rssStartMb"] = samples.empty() ? 0 : samples.front().rssMb;
        report["rssEndMb"] = samples.empty() ? 0 : samples.back().rssMb;
        report["rssGrowthMbPerHour"] = growth;
        report["heapStartMb"] = samples.empty() ? 0 : samples.front().heapMb;
        report["heapEndMb"] = samples.empty() ? 0 : samples.back().heapMb;
        report["heapGrowthMbPerHour"] = heapGrowth;
        report["objectsMax"] = objectsMax;
        report["vehiclesMax"] = vehiclesMax;
        report["vehiclesCreated"] = sc_CarroCTRL::vehiclesCreated;
        report["longestQuietSeconds"] = static_cast<double>(quietMax) / 60.0;
        report["longestQuietFromSeconds"] = quietMaxFrom;
        report["laneMin"] = laneMin;
        report["laneMax"] = laneMax;
        report["games"] = stats["games"].size();
        report["overlaps"] = vigia.json(3);
        // How the city game shown at the end stands (the held-light runs play one game).
        report["gameOver"] = sc_GameCtrl::gameOver;
        report["cause"] = sc_GameCtrl::gameOver ? sc_GameCtrl::chaveCausa(sc_GameCtrl::causaFim) : "";
        report["gameOverAt"] = gameOverAt;
        report["taps"] = stats["taps"];
        std::cout << report.dump() << "\n";

        // Bounds: a street holds a few dozen vehicles at most; the lane counts never go below 0.
        if (laneMin < 0 || laneMax > 40) {
            std::cerr << "gw_soak: the lane table left its range: [" << laneMin << ", " << laneMax << "]\n";
            exitCode = 1;
        }
        if (vehiclesMax > 150 || objectsMax > 6000) {
            std::cerr << "gw_soak: vehicles or objects piled up: " << vehiclesMax << " vehicles, " << objectsMax
                      << " objects\n";
            exitCode = 1;
        }
        if (const auto casos = vigia.casos(); casos.size() > maxOverlaps) {
            const auto& k = casos.front();
            std::cerr << "gw_soak: vehicles drove through one another " << casos.size() << " times (allowed "
                      << maxOverlaps << "); the first at " << k.desde << " s in " << k.cena << ": street " << k.rua[0]
                      << " lane " << k.faixa[0] << " path " << k.caminho[0] << " and street " << k.rua[1] << " lane "
                      << k.faixa[1] << " path " << k.caminho[1] << ", " << k.maior << " deep for " << k.quadros
                      << " frames\n";
            exitCode = 1;
        }
        if (stalled) {
            std::cerr << "gw_soak: the city froze: no vehicle created or removed for " << maxQuiet
                      << " s of game time from " << quietMaxFrom << " s while the game was not over\n";
            exitCode = 1;
        }
        // Memory is judged on runs long enough to show a trend past the warm-up.
        if (minutes >= 60 && heapGrowth > maxGrowth) {
            std::cerr << "gw_soak: the heap grows " << heapGrowth << " MB per game hour after warm-up\n";
            exitCode = 1;
        }
    }
    if (!jsonFile.empty()) std::ofstream(jsonFile) << report.dump() << "\n";
    std::remove(prefsPath.c_str());
    std::remove((prefsPath + ".tmp").c_str());
    rmdir(prefsDir);
    return exitCode;
}
