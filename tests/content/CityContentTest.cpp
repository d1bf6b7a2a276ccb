/*
 * Loads the registered game content into fresh test worlds and checks the cities, the car bodies
 * and the city file loader against rules that the traffic code relies on. The city tests take
 * every scene whose name starts with "Cidade", sample its paths into points and test those points
 * against the trigger volumes found by tag. The loader tests work on text instead: they take a
 * shipped city file, change one thing in it, parse it and compare the error message. Parsing
 * depends on a registry of file sections that the tests in this process share, so the sections
 * must be registered before any shipped file is parsed, and a test that adds its own must replace
 * it before it ends.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>

#include "content/CityLoader.h"
#include "content/Content.h"
#include "content/Vehicles.h"
#include "platform/Audio.h"
#include "platform/Path.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "platform/World.h"
#include "support/TestWorld.h"
#include "traffic/sc_AreaCriacao.h"
#include "traffic/sc_CarCreator.h"
#include "traffic/sc_CarroCTRL.h"
#include "traffic/sc_ChecaCarroFrente.h"
#include "traffic/sc_ChecaColisao.h"
#include "traffic/sc_ChecaSinal.h"

namespace {

// The sampling step along a path. It also turns a count of samples back into a length: 25 samples
// inside a volume count as 2.5 units.
constexpr float kStep = 0.1f;
// A car at top speed 7 braking at 17 to a stand.
constexpr float kStoppingDistance = 7.0f * 7.0f / (2.0f * 17.0f);

// Needs a throwaway world because scene names are known only after the content is registered.
// rfind with position 0 can match only at the start of the name, so this is a prefix test. The
// names are copied out, as the world dies on return.
std::vector<std::string> cityScenes() {
    TestWorld t;
    registerGameContent(t.world);
    std::vector<std::string> out;
    for (const auto& n : t.world.sceneNames())
        if (n.rfind("Cidade", 0) == 0) out.push_back(n);
    return out;
}

// Solid colliders with the same tag are left out, so an empty result can mean that the tag is
// missing or that nothing carrying it is a trigger. The pointers are borrowed from the world and
// must not be used once their objects are gone.
std::vector<BoxCollider*> volumesTagged(World& w, const std::string& tag) {
    std::vector<BoxCollider*> out;
    for (GameObject* o : w.findAllWithTag(tag))
        if (auto* b = o->getComponent<BoxCollider>(); b && b->isTrigger()) out.push_back(b);
    return out;
}

// Returns the lowest index whose volume holds p, or -1. Where volumes overlap the earlier one in
// the list wins, which matters to callers that compare indices to notice a change of volume.
int insideWhich(const std::vector<BoxCollider*>& vols, const Vec3& p) {
    for (size_t i = 0; i < vols.size(); ++i)
        if (vols[i]->containsPoint(p)) return static_cast<int>(i);
    return -1;
}

// The tag of the "Rua0N" volume holding p, or "" when none does.
std::string streetAt(World& w, const Vec3& p) {
    // The order decides the answer where street volumes overlap: a point in both "Rua01" and
    // "Rua02" counts as "Rua01".
    for (const char* tag : {"Rua01", "Rua02", "Rua03"})
        if (insideWhich(volumesTagged(w, tag), p) >= 0) return tag;
    return "";
}

// The longest "SensorSinal" box among the car bodies, so that a stop zone judged with it suits the
// body that needs the most room. Each body is built only to be measured and destroyed again before
// the next one. Stays 0 when no body has the sensor, which the caller must rule out.
float signalSensorLength(World& w) {
    float len = 0;
    for (const Template& t : w.loadAll(vehicles::kCarFolder)) {
        World::BuildScope b(w);
        GameObject* body = w.instantiate(t);
        GameObject* s = body->transform().find("SensorSinal");
        if (s) len = std::max(len, s->getComponent<BoxCollider>()->size().z);
        w.destroy(body);
    }
    return len;
}

// One path with the index of its street. The samples are taken once and reused by the volume,
// meeting and stop zone checks; the Path itself still belongs to the scene.
struct CityPath {
    int street;
    std::string name;
    Path* path;
    std::vector<Vec3> samples;
};

// Each path is walked from its first sample to its last, then compared with the paths of other
// streets, and at last the stop zones are measured against all of them. A new world for every
// scene keeps the objects of one city out of the tag searches of the next.
TEST(CityContent, EveryPathKeepsTheStreetContract) {
    const auto scenes = cityScenes();
    ASSERT_FALSE(scenes.empty());
    for (const std::string& scene : scenes) {
        SCOPED_TRACE(scene);
        TestWorld t;
        registerGameContent(t.world);
        t.world.loadSceneNow(scene);
        World& w = t.world;
        GameObject* cco = w.find("CarCreator");
        ASSERT_NE(cco, nullptr);
        auto* cc = cco->getComponent<sc_CarCreator>();
        ASSERT_NE(cc, nullptr);

        std::vector<sc_AreaCriacao*> areas;
        for (GameObject* o : w.objects())
            if (auto* a = o->getComponent<sc_AreaCriacao>()) areas.push_back(a);

        const auto timerOn = volumesTagged(w, "TimerOn");
        const auto stopTimer = volumesTagged(w, "StopTimer");
        const auto finalRua = volumesTagged(w, "FinalRua");
        const auto colisao = volumesTagged(w, "AreaDeColisao");

        std::vector<CityPath> paths;
        // ruaSplines is indexed by street and then by path, and the counts in numRuas and
        // numSplinesPorRua bound the two loops. A null entry within those counts ends the test,
        // since everything below samples the path.
        for (int r = 0; r < cc->numRuas; ++r)
            for (int j = 0; j < cc->numSplinesPorRua[static_cast<size_t>(r)]; ++j) {
                Path* p = cc->ruaSplines[static_cast<size_t>(r)][static_cast<size_t>(j)].get();
                ASSERT_NE(p, nullptr) << "street " << r << " path " << j;
                paths.push_back({r, p->gameObject()->name(), p, p->sample(kStep)});
            }

        for (const CityPath& cp : paths) {
            SCOPED_TRACE(cp.name);
            // The spawn area must belong to the same street as the path: lying inside another
            // street's area does not count, hence the comparison with numRuaArea.
            bool inSpawn = false;
            for (auto* a : areas)
                if (a->numRuaArea == cp.street && a->getComponent<BoxCollider>()->containsPoint(cp.samples.front()))
                    inSpawn = true;
            EXPECT_TRUE(inSpawn) << "starts inside its street's spawn area";

            // Indices into the samples, with -1 for "not met yet". Because firstStop also starts
            // at -1, a path that meets no StopTimer volume fails the order check below as well as
            // the count.
            int firstTimerOn = -1, firstStop = -1, stopEntries = 0, prevStop = -1;
            for (size_t i = 0; i < cp.samples.size(); ++i) {
                const Vec3& s = cp.samples[i];
                if (firstTimerOn < 0 && insideWhich(timerOn, s) >= 0) firstTimerOn = static_cast<int>(i);
                const int st = insideWhich(stopTimer, s);
                // An entry is a change to a volume different from the one at the previous sample.
                // The indices -1, 0, 0, -1 make one entry; 0, -1, 0 makes two, as does going
                // straight from volume 0 into volume 1. Staying inside adds nothing.
                if (st >= 0 && st != prevStop) {
                    ++stopEntries;
                    if (firstStop < 0) firstStop = static_cast<int>(i);
                }
                prevStop = st;
            }
            EXPECT_EQ(stopEntries, 1) << "crosses exactly one StopTimer volume, once";
            EXPECT_GE(firstTimerOn, 0) << "crosses a TimerOn volume";
            EXPECT_LT(firstTimerOn, firstStop) << "TimerOn comes before StopTimer";
            EXPECT_GE(insideWhich(finalRua, cp.samples.back()), 0) << "ends inside a FinalRua volume";
        }

        // Wherever vehicles of different streets can meet, a collision area must be there, unless
        // both already count on one street (a turn that has joined the other street's road).
        constexpr float kMeet = 2.0f;
        // Each path's samples lie in a box; a point farther than kMeet outside b's box along one
        // axis has no sample of b within kMeet, and is passed over without the search.
        auto caixa = [](const CityPath& cp) {
            // Starts from the first sample as both corners and widens them component by component,
            // so a path must have at least one sample.
            std::pair<Vec3, Vec3> c(cp.samples.front(), cp.samples.front());
            for (const Vec3& s : cp.samples) c = {glm::min(c.first, s), glm::max(c.second, s)};
            return c;
        };
        // Both orders of a pair are visited, so each path's own samples get their turn as the
        // starting points of the search, and a bad meeting may be reported from both sides.
        for (const CityPath& a : paths)
            for (const CityPath& b : paths) {
                if (a.street == b.street) continue;
                const auto [menor, maior] = caixa(b);
                // The extra 0.01 keeps rounding in the box test from dropping a point that lies
                // right at kMeet; the exact distance is still checked after the search.
                const Vec3 folga(kMeet + 0.01f);
                for (const Vec3& p : a.samples) {
                    if (glm::any(glm::lessThan(p, menor - folga)) || glm::any(glm::greaterThan(p, maior + folga)))
                        continue;
                    // Only the nearest sample of b matters: if that one is farther than kMeet, so
                    // are the others.
                    const auto q = std::min_element(
                        b.samples.begin(), b.samples.end(),
                        [&](const Vec3& x, const Vec3& y) { return glm::length(x - p) < glm::length(y - p); });
                    if (glm::length(*q - p) > kMeet) continue;
                    // One of the two points inside a collision area is enough. Otherwise both must
                    // lie in the same street's volume, and the check for an empty tag stops two
                    // points outside every street from passing because "" equals "".
                    if (insideWhich(colisao, p) >= 0 || insideWhich(colisao, *q) >= 0) continue;
                    const std::string sa = streetAt(w, p), sb = streetAt(w, *q);
                    EXPECT_TRUE(!sa.empty() && sa == sb) << a.name << " meets " << b.name << " at (" << p.x << ", "
                                                         << p.z << ") outside any collision area";
                }
            }

        // Stop zones: long enough to brake to a stand inside, and on some path.
        const float sensor = signalSensorLength(w);
        ASSERT_GT(sensor, 0.0f);
        for (GameObject* o : w.objects()) {
            if (o->name() != "Bloqueio") continue;
            auto* zone = o->getComponent<BoxCollider>();
            ASSERT_NE(zone, nullptr);
            ASSERT_TRUE(zone->isTrigger());
            int crossing = 0;
            for (const CityPath& cp : paths) {
                int inside = 0;
                // containsPoint gives a bool that adds 0 or 1, so this counts the samples inside
                // the zone over the whole path.
                for (const Vec3& s : cp.samples) inside += zone->containsPoint(s);
                if (inside == 0) continue;
                ++crossing;
                // The stopping distance is 49 / 34, about 1.44. With a sensor 1 long the zone
                // needs about 2.44, so 25 samples (2.5) pass and 24 (2.4) fail. The sensor's
                // length is added because the zone must hold it on top of the braking distance.
                EXPECT_GE(static_cast<float>(inside) * kStep, kStoppingDistance + sensor)
                    << "the stop zone of " << o->transform().parent()->name() << " on " << cp.name;
            }
            EXPECT_GT(crossing, 0) << "the stop zone of " << o->transform().parent()->name() << " is on no path";
        }
    }
}

// A street's two lanes run side by side along the same path, the body shifted 1 to 1.2 to one
// side. A car that turns from the wrong lane (a right turn from the left lane) sweeps across the
// other lane's straight cars, and cars of one street never crash: it would drive through them.
TEST(CityContent, NoTurnCutsAcrossTheOtherLaneOfItsStreet) {
    for (const std::string& scene : cityScenes()) {
        SCOPED_TRACE(scene);
        TestWorld t;
        registerGameContent(t.world);
        t.world.loadSceneNow(scene);
        float largura = 0;  // the widest body
        // Emergency vehicles are measured along with the cars, since the limit must hold for the
        // widest body from either folder.
        for (const char* pasta : {vehicles::kCarFolder, "CarrosEmergencia"})
            for (const Template& tpl : t.world.loadAll(pasta)) {
                World::BuildScope b(t.world);
                GameObject* corpo = t.world.instantiate(tpl);
                largura = std::max(largura, corpo->getComponent<BoxCollider>()->size().x);
                t.world.destroy(corpo);
            }
        ASSERT_GT(largura, 0.0f);
        auto* cc = t.world.find("CarCreator")->getComponent<sc_CarCreator>();
        // Where the middle of a body in lane 1 (shift +1) or lane 0 (shift -1) goes along path p.
        auto trilha = [](const Path& p, float lado) {
            std::vector<Vec3> out;
            // At least two steps even for a very short path, so n is never 0 in the division
            // below. The loop includes i == n, which puts a point on the very end of the path.
            const int n = std::max(2, static_cast<int>(p.length() / kStep));
            for (int i = 0; i <= n; ++i) {
                const float u = static_cast<float>(i) / static_cast<float>(n);
                const Vec3 f = p.tangent(u);
                // (f.z, 0, -f.x) is the heading turned a quarter in the ground plane. For a
                // heading of (0, 0, 1) it is (1, 0, 0), so lane 1 moves to +x and lane 0 to -x.
                out.push_back(p.position(u) + lado * Vec3(f.z, 0, -f.x));
            }
            return out;
        };
        for (int r = 0; r < cc->numRuas; ++r) {
            // The paths each lane can be sent on, found by trying the three values of d. An index
            // at or past the street's path count is passed over, which keeps the lookups in
            // ruaSplines in range, and the set holds a path once even if several values of d lead
            // to it.
            std::set<int> daFaixa[2];
            for (int L = 0; L < 2; ++L)
                for (int d = 0; d < 3; ++d)
                    if (const int a = sc_CarCreator::caminhoDaCidade(scene, r, L, d);
                        a < cc->numSplinesPorRua[static_cast<size_t>(r)])
                        daFaixa[L].insert(a);
            for (int a : daFaixa[1])
                for (int b : daFaixa[0]) {
                    const auto esquerda = trilha(*cc->ruaSplines[static_cast<size_t>(r)][static_cast<size_t>(a)], 1.0f);
                    const auto direita = trilha(*cc->ruaSplines[static_cast<size_t>(r)][static_cast<size_t>(b)], -1.0f);
                    // Starts at the largest float so that the first pair of points replaces it.
                    // The points of the two lanes are compared whatever their place along the
                    // path, so the result is the closest the two tracks come, not the distance
                    // between cars at one moment.
                    float menor = std::numeric_limits<float>::max();
                    for (const Vec3& p : esquerda)
                        for (const Vec3& q : direita) menor = std::min(menor, glm::length(p - q));
                    EXPECT_GE(menor, largura) << "street " << r << ": lane 1 on path " << a << " comes within " << menor
                                              << " of lane 0 on path " << b;
                }
        }
    }
}

// Outside the junctions no two lanes may cross: where the lane of one street's path cuts across
// the lane of another street's path (a turn from the wrong lane where another street's cars have
// joined the road), nothing would crash and the cars would drive through each other. Lanes that
// merge, running the same way, are fine: the vehicles there follow one another.
TEST(CityContent, NoLanesCrossOutsideTheJunctions) {
    for (const std::string& scene : cityScenes()) {
        SCOPED_TRACE(scene);
        TestWorld t;
        registerGameContent(t.world);
        t.world.loadSceneNow(scene);
        auto* cc = t.world.find("CarCreator")->getComponent<sc_CarCreator>();
        const auto areas = volumesTagged(t.world, "AreaDeColisao");
        // One lane's track along one path: pontos and rumos have the same length, and rumos[k] is
        // the heading at pontos[k], which the side test below needs.
        struct Faixa {
            int rua, faixa, caminho;
            std::vector<Vec3> pontos, rumos;
        };
        std::vector<Faixa> faixas;
        for (int r = 0; r < cc->numRuas; ++r)
            for (int L = 0; L < 2; ++L) {
                std::set<int> caminhos;
                for (int d = 0; d < 3; ++d)
                    if (const int a = sc_CarCreator::caminhoDaCidade(scene, r, L, d);
                        a < cc->numSplinesPorRua[static_cast<size_t>(r)])
                        caminhos.insert(a);
                for (int a : caminhos) {
                    const Path& p = *cc->ruaSplines[static_cast<size_t>(r)][static_cast<size_t>(a)];
                    Faixa f{r, L, a, {}, {}};
                    // 1.1 is the middle of the 1 to 1.2 shift that the bodies can have.
                    const float lado = L == 1 ? 1.1f : -1.1f;
                    const int n = std::max(2, static_cast<int>(p.length() / 0.5f));
                    for (int i = 0; i <= n; ++i) {
                        const float u = static_cast<float>(i) / static_cast<float>(n);
                        const Vec3 rumo = p.tangent(u);
                        // The lift of 1 is the same for all tracks, so it leaves the differences
                        // between two tracks as they are and affects only the tests against the
                        // volumes.
                        f.pontos.push_back(p.position(u) + lado * Vec3(rumo.z, 0, -rumo.x) + Vec3(0, 1, 0));
                        f.rumos.push_back(rumo);
                    }
                    faixas.push_back(std::move(f));
                }
            }
        // Walking along lane a, the side of a on which the nearest point of lane b lies: a crossing
        // brings b from one side to the other while it stays beside a (a lane's width away or less).
        for (size_t i = 0; i < faixas.size(); ++i)
            for (size_t j = 0; j < faixas.size(); ++j) {
                const Faixa &a = faixas[i], &b = faixas[j];
                if (i == j || (a.rua == b.rua && a.faixa == b.faixa)) continue;  // one lane: they follow
                // The last clear side on which b was seen, or 0 when there is none to compare
                // with. It is cleared inside a collision area and wherever b is too far away, so
                // sides seen before and after such a gap are never taken for a crossing.
                int ladoAntes = 0;
                for (size_t k = 0; k < a.pontos.size(); ++k) {
                    if (insideWhich(areas, a.pontos[k]) >= 0) {
                        ladoAntes = 0;
                        continue;
                    }
                    size_t m = 0;
                    for (size_t q = 1; q < b.pontos.size(); ++q)
                        if (glm::length(b.pontos[q] - a.pontos[k]) < glm::length(b.pontos[m] - a.pontos[k])) m = q;
                    const Vec3 d = b.pontos[m] - a.pontos[k];
                    // Either point lying in a collision area excuses the place, not just the point
                    // on lane a.
                    if (glm::length(d) > 2.5f || insideWhich(areas, b.pontos[m]) >= 0) {
                        ladoAntes = 0;
                        continue;
                    }
                    // The signed distance of b to one side of a's heading. With a heading of (0,
                    // 0, 1) the side vector is (-1, 0, 0), so a nearest point at d = (-2, 0, 0)
                    // gives +2 and one at (2, 0, 0) gives -2.
                    const float lado = glm::dot(d, Vec3(-a.rumos[k].z, 0, a.rumos[k].x));
                    // Within 0.6 of the middle b counts as on neither side, so lanes that merge
                    // and wobble around each other raise no alarm. Such a point leaves ladoAntes
                    // alone: sides 1, 0, -1 are still a crossing, while 1, 0, 0 is a merge.
                    const int agora = lado > 0.6f ? 1 : lado < -0.6f ? -1 : 0;
                    if (agora != 0 && ladoAntes != 0 && agora != ladoAntes) {
                        ADD_FAILURE() << "street " << a.rua << " lane " << a.faixa << " path " << a.caminho
                                      << " crosses street " << b.rua << " lane " << b.faixa << " path " << b.caminho
                                      << " at (" << a.pontos[k].x << ", " << a.pontos[k].z << ")";
                        // One report for this ordered pair is enough; the pair the other way round
                        // is walked separately.
                        break;
                    }
                    if (agora != 0) ladoAntes = agora;
                }
            }
    }
}

// Pins down the object names, the tags and the least counts of lights, cameras and paths in
// Cidade01. Renaming one of these in the city file breaks the lookups here.
TEST(CityContent, Cidade01HasItsLightsCamerasAndStreets) {
    TestWorld t;
    registerGameContent(t.world);
    t.world.loadSceneNow("Cidade01");
    World& w = t.world;
    for (int i = 1; i <= 4; ++i) {
        std::string n = "0";
        n += std::to_string(i);  // appended: GCC 12 at -O3 warns falsely (restrict) on "0" + string
        GameObject* model = w.find("Semaforo" + n);
        GameObject* button = w.find("BotaoSemaforo" + n);
        ASSERT_NE(model, nullptr) << n;
        ASSERT_NE(button, nullptr) << n;
        EXPECT_GE(model->getComponent<MeshRenderer>()->materials.size(), 7u);
        EXPECT_NE(button->transform().find("Farol"), nullptr);
        EXPECT_NE(button->transform().find("Bloqueio"), nullptr);
        EXPECT_NE(button->getComponent<Collider>(), nullptr) << "the button takes taps";
    }
    // The search takes in inactive objects, so a camera that is switched off still counts as
    // present.
    for (int i = 1; i <= 3; ++i) EXPECT_NE(w.findIncludingInactive("CameraCid0" + std::to_string(i)), nullptr);
    auto* cc = w.find("CarCreator")->getComponent<sc_CarCreator>();
    ASSERT_EQ(cc->numRuas, 3);
    EXPECT_GE(cc->numSplinesPorRua[0], 2);
    EXPECT_GE(cc->numSplinesPorRua[1], 2);
    EXPECT_GE(cc->numSplinesPorRua[2], 3);
    for (const char* tag : {"Rua01", "Rua02", "Rua03", "AreaDeColisao", "TimerOn", "StopTimer", "FinalRua"})
        EXPECT_FALSE(volumesTagged(w, tag).empty()) << tag;
    EXPECT_TRUE(w.physics().groundHeight.has_value());
}

// Checks each car body template for the child points, sensors and components that the traffic
// scripts work with, and then the separate holder template that carries the control script, the
// path animator and the crash sound.
TEST(CityContent, CarBodiesAreLaidOutForTheSensors) {
    TestWorld t;
    registerGameContent(t.world);
    const auto bodies = t.world.loadAll(vehicles::kCarFolder);
    ASSERT_GE(bodies.size(), 4u);
    // Box sizes as tuples; a set drops equal ones, so its size matches the number of bodies only
    // if no two bodies share all three measures.
    std::set<std::tuple<float, float, float>> shapes;
    for (const Template& tpl : bodies) {
        SCOPED_TRACE(tpl.name);
        GameObject* b = t.world.instantiate(tpl);
        EXPECT_EQ(b->tag(), "Veiculo");
        auto* box = b->getComponent<BoxCollider>();
        ASSERT_NE(box, nullptr);
        shapes.insert({box->size().x, box->size().y, box->size().z});
        auto* rb = b->getComponent<Rigidbody>();
        ASSERT_NE(rb, nullptr);
        EXPECT_TRUE(rb->isKinematic());
        EXPECT_NE(b->getComponent<sc_ChecaColisao>(), nullptr);
        GameObject* front = b->transform().find("PontoFrente");
        ASSERT_NE(front, nullptr);
        ASSERT_NE(b->transform().find("PontoTraseiro"), nullptr);
        GameObject* ahead = b->transform().find("SensorCarroFrente");
        ASSERT_NE(ahead, nullptr);
        EXPECT_NE(ahead->getComponent<sc_ChecaCarroFrente>(), nullptr);
        auto* abox = ahead->getComponent<BoxCollider>();
        EXPECT_TRUE(abox->isTrigger());
        // The middle of the sensor box's front face, taken from the sensor's own space into the
        // world. The difference from PontoFrente along z is how far the sensor sees past the
        // bumper, and it must be more than 5.
        const Vec3 reach = ahead->transform().transformPoint(abox->center() + Vec3(0, 0, abox->size().z * 0.5f));
        EXPECT_GT(reach.z - front->transform().position().z, 5.0f) << "reaches past the free gap";
        EXPECT_LT(abox->size().x, 2.0f) << "narrower than the distance between lanes";
        GameObject* sinal = b->transform().find("SensorSinal");
        ASSERT_NE(sinal, nullptr);
        EXPECT_NE(sinal->getComponent<sc_ChecaSinal>(), nullptr);
        EXPECT_TRUE(sinal->getComponent<BoxCollider>()->isTrigger());
        // The paint slot is an index, so the list needs at least kPaintSlot + 1 materials for that
        // slot to exist.
        EXPECT_GE(b->getComponent<MeshRenderer>()->materials.size(), static_cast<size_t>(vehicles::kPaintSlot + 1));
    }
    EXPECT_EQ(shapes.size(), bodies.size()) << "each body has its own shape";
    GameObject* holder = t.world.instantiate(Template{vehicles::kHolderTemplate});
    ASSERT_NE(holder, nullptr);
    EXPECT_NE(holder->getComponent<sc_CarroCTRL>(), nullptr);
    EXPECT_NE(holder->getComponent<PathAnimator>(), nullptr);
    ASSERT_NE(holder->getComponent<AudioSource>(), nullptr);
    EXPECT_EQ(holder->getComponent<AudioSource>()->clip->name, "crash");
}

// ---- the loader's complaints ----

// The shipped files carry sections that other content registers with the loader.
void registerSections() {
    // The static local runs the registration once per process, however many tests ask for it. The
    // world is only a means to call registerGameContent and may go away, since parsing a city file
    // takes no world.
    static const bool once = [] {
        TestWorld t;
        registerGameContent(t.world);
        return true;
    }();
    (void)once;
}

// Gives the text rather than a parsed layout so that callers can damage it first. A file that
// cannot be opened yields an empty string, which then fails in the parser.
std::string shippedCity() {
    registerSections();
    std::ifstream f(city::cityFolder() + "/Cidade01.json");
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// An empty result means the text was accepted. Only CityError is turned into text; any other
// exception goes on to gtest and fails the test. "Teste.json" is the name that the expected
// messages start with.
std::string errorOf(const std::string& text) {
    try {
        city::parseLayout(text, "Teste.json");
    } catch (const city::CityError& e) {
        return e.what();
    }
    return "";
}

TEST(CityLoader, TheShippedCityReads) {
    const city::Layout L = city::parseLayout(shippedCity(), "Cidade01.json");
    EXPECT_EQ(L.scene, "Cidade01");
    EXPECT_EQ(L.streets.size(), 3u);
    EXPECT_EQ(L.lights.size(), 4u);
}

// Every part of a city file is read by one reader with one rule set: a number that is not finite
// or beyond +-100000 is refused, naming the field (1e308 is a valid double; as a float it was
// an infinite coordinate and then NaN positions), and so is a key nobody reads.
TEST(CityLoader, EveryPartOfAFileKeepsTheSameRulesForNumbersAndKeys) {
    using nlohmann::json;
    registerSections();
    std::ifstream f(city::cityFolder() + "/Cidade03.json");
    const json base = json::parse(f);
    // Both sections must be there before the cases edit them: operator[] on a missing key would
    // create it, and the case would then fail for another reason than the one it is about.
    ASSERT_TRUE(base.contains("levelCrossing") && base.contains("emergencia"));
    struct Case {
        const char* what;
        std::function<void(json&)> edit;
        std::string expect;
    };
    const std::vector<Case> cases = {
        {"a street point", [](json& j) { j["streets"][0]["paths"][0]["points"][1][0] = 1e308; },
         "Teste.json: streets[0].paths[0].points[1][0]: number out of range"},
        {"a volume's size", [](json& j) { j["volumes"][0]["size"][2] = -1e6; },
         "volumes[0].size[2]: number out of range"},
        {"a camera's field of view", [](json& j) { j["cameras"][0]["fieldOfView"] = 1e300; },
         "cameras[0].fieldOfView: number out of range"},
        {"a building", [](json& j) { j["scenery"]["buildings"][0]["center"][0] = 100001; },
         "scenery.buildings[0].center[0]: number out of range"},
        {"an emergency cross", [](json& j) { j["emergencia"]["ruas"][0]["cruz"]["center"][1] = 1e308; },
         "Teste.json: emergencia.ruas[0].cruz.center[1]: number out of range"},
        {"a barrier's arm", [](json& j) { j["levelCrossing"]["barriers"][0]["armHeading"] = -1e200; },
         "Teste.json: levelCrossing.barriers[0].armHeading: number out of range"},
        {"a key in the scenery",
         [](json& j) {
             j["scenery"]["buildings"][0]["colour"] = {1, 0, 0};
         },
         "scenery.buildings[0].colour: unknown key"},
        {"a key in an emergency street", [](json& j) { j["emergencia"]["ruas"][1]["cruz"]["heading"] = 0; },
         "emergencia.ruas[1].cruz.heading: unknown key"},
        {"a key in a barrier", [](json& j) { j["levelCrossing"]["barriers"][0]["lenght"] = 6; },
         "levelCrossing.barriers[0].lenght: unknown key"},
    };
    // The untouched file must parse cleanly first, so that each error below comes from that case's
    // edit alone.
    EXPECT_EQ(errorOf(base.dump()), "");
    for (const Case& c : cases) {
        // A fresh copy for each case, since parsing stops at the first error thrown and an earlier
        // edit could hide the later one.
        json j = base;
        c.edit(j);
        const std::string msg = errorOf(j.dump());
        EXPECT_NE(msg.find(c.expect), std::string::npos) << c.what << ": got '" << msg << "'";
    }
    // The largest magnitude a city may use is still read.
    json j = base;
    // The limit itself is allowed: -100000 is read here, while 100001 is refused in the cases
    // above.
    j["scenery"]["buildings"][0]["center"][0] = -100000;
    EXPECT_EQ(errorOf(j.dump()), "");
}

TEST(CityLoader, NamesTheFileAndTheBadField) {
    using nlohmann::json;
    const json base = json::parse(shippedCity());
    struct Case {
        const char* what;
        std::function<void(json&)> edit;
        std::string expect;
    };
    // The expected texts are parts of the message, looked up with find, so a case can leave out
    // the file name or stop before a value taken from the shipped file, as "the name" does. The
    // index in each message must point at the exact element that was edited.
    const std::vector<Case> cases = {
        {"unknown top-level key", [](json& j) { j["streetz"] = 1; }, "Teste.json: streetz: unknown key"},
        {"missing scene", [](json& j) { j.erase("scene"); }, "Teste.json: scene: missing"},
        {"a bad point",
         [](json& j) {
             j["streets"][0]["paths"][1]["points"][2] = json::array({1, "a", 3});
         },
         "Teste.json: streets[0].paths[1].points[2][1]: expected a number, found string"},
        {"a one-point path",
         [](json& j) {
             j["streets"][1]["paths"][0]["points"] = json::array({json::array({0, 0, 0})});
         },
         "streets[1].paths[0].points: a path needs at least two points"},
        {"an unknown volume tag", [](json& j) { j["volumes"][3]["tag"] = "Rua04"; },
         "volumes[3].tag: 'Rua04' is not one of"},
        {"a name used twice", [](json& j) { j["volumes"][1]["name"] = j["volumes"][0]["name"]; },
         "volumes[1].name: the name"},
        {"streets out of order", [](json& j) { std::swap(j["streets"][0], j["streets"][1]); },
         "streets[0].tag: street 0 must carry the tag 'Rua01'"},
        {"a flat volume",
         [](json& j) {
             j["volumes"][0]["size"] = json::array({1, 0, 1});
         },
         "volumes[0].size: every size must be above 0"},
        {"an unknown key in a light", [](json& j) { j["lights"][2]["colour"] = "red"; },
         "lights[2].colour: unknown key"},
        {"a stop zone that is not a box", [](json& j) { j["lights"][0]["stopZone"] = 3; },
         "lights[0].stopZone: expected an object"},
        {"a number that is text", [](json& j) { j["groundHeight"] = "0"; }, "groundHeight: expected a number"},
        {"four streets", [](json& j) { j["streets"].push_back(j["streets"][0]); }, "streets: at most three streets"},
    };
    for (const Case& c : cases) {
        json j = base;
        c.edit(j);
        const std::string msg = errorOf(j.dump());
        EXPECT_NE(msg.find(c.expect), std::string::npos) << c.what << ": got '" << msg << "'";
    }
    const std::string bad = errorOf("{\"scene\": \"X\",\n  \"streets\": [ }");
    EXPECT_NE(bad.find("Teste.json: not valid JSON"), std::string::npos) << bad;
    EXPECT_NE(bad.find("line 2"), std::string::npos) << bad;
}

TEST(CityLoader, RegisteredSectionsAreReadAndChecked) {
    using nlohmann::json;
    json j = json::parse(shippedCity());
    j["passagemDeNivel"] = {{"x", 1}};
    // Before registration the section's key is refused like any other key that nobody reads.
    EXPECT_NE(errorOf(j.dump()).find("passagemDeNivel: unknown key"), std::string::npos);
    int built = 0;
    // The first function checks the section while the file is parsed and the second builds it when
    // the scene is loaded. That is why the tests of errorOf need no world and leave built at 0.
    city::registerCitySection("passagemDeNivel", city::Section{[](const json& s, const std::string& where) {
                                                                   if (!s.contains("x"))
                                                                       throw city::CityError(where + ".x: missing");
                                                               },
                                                               [&built](city::SceneContext& ctx, const json&) {
                                                                   ++built;
                                                                   EXPECT_NE(ctx.carCreatorObject, nullptr);
                                                                   EXPECT_EQ(ctx.spawnAreas.size(), 3u);
                                                               }});
    EXPECT_EQ(errorOf(j.dump()), "");
    j["passagemDeNivel"] = json::object();
    EXPECT_EQ(errorOf(j.dump()), "Teste.json: passagemDeNivel.x: missing");
    j["passagemDeNivel"] = {{"x", 1}};
    TestWorld t;
    registerGameContent(t.world);
    t.world.registerScene("Teste",
                          [L = city::parseLayout(j.dump(), "Teste.json")](World& w) { city::buildCity(w, L); });
    t.world.loadSceneNow("Teste");
    EXPECT_EQ(built, 1);
    // The registered build function holds a reference to the local variable built. Putting an
    // empty Section in its place keeps later tests from calling it after that variable is gone.
    city::registerCitySection("passagemDeNivel", city::Section{});
}

TEST(CityLoader, ABrokenFileIsReportedAndLeftOut) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("gw-cities-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(dir);
    {
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // disk before the folder is read.
        std::ofstream(dir / "Boa.json") << shippedCity();
        std::string broken = shippedCity();
        // The lengths 10 and 17 cover exactly the quoted texts searched for. They must stand in
        // the shipped file with this spacing: otherwise find gives npos and replace throws. The
        // new scene name also keeps the broken city apart from the good one.
        broken.replace(broken.find("\"Cidade01\""), 10, "\"Quebrada\"");
        broken.replace(broken.find("\"groundHeight\": 0"), 17, "\"groundHeight\": []");
        std::ofstream(dir / "Quebrada.json") << broken;
    }
    TestWorld t;
    std::ostringstream err;
    const auto scenes = city::registerCityScenes(t.world, dir.string(), err);
    // The result carries the scene name from inside the file, "Cidade01", and not the file name
    // "Boa". One bad file does not stop the good one from being registered.
    EXPECT_EQ(scenes, (std::vector<std::string>{"Cidade01"}));
    EXPECT_NE(err.str().find("Quebrada.json: groundHeight: expected a number"), std::string::npos) << err.str();
    EXPECT_FALSE(t.world.hasScene("Quebrada"));
    std::filesystem::remove_all(dir);
}

}  // namespace
