// The emergency section of the city files: malformed sections are refused with the field named,
// and every shipped city scene gives each street its emergency paths, a cross that each of them
// drives through, and a countdown stretch short enough for a fair run.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "content/CityLoader.h"
#include "content/EmergencyCity.h"
#include "content/LevelCrossing.h"
#include "platform/Path.h"
#include "support/TestWorld.h"

namespace {

using nlohmann::json;

// The offset from the centre is turned back by the box's yaw, so it can be compared with half the
// size along each axis; points on a face count as inside. For a box of size (4, 2, 1) turned a
// quarter, a point 1.5 along world z lands at 1.5 on the box's x axis, within 2, and is inside.
bool inside(const city::Box& b, const Vec3& p) {
    const Quat q = gwmath::angleAxis(-b.yaw, Vec3(0, 1, 0));
    const Vec3 d = q * (p - b.center);
    return std::abs(d.x) <= b.size.x * 0.5f && std::abs(d.y) <= b.size.y * 0.5f && std::abs(d.z) <= b.size.z * 0.5f;
}

// Both center and size must be present with three numbers each, as nothing is checked here; a
// missing yaw counts as 0.
city::Box boxOf(const json& c) {
    city::Box b;
    b.center = Vec3(c["center"][0].get<float>(), c["center"][1].get<float>(), c["center"][2].get<float>());
    b.size = Vec3(c["size"][0].get<float>(), c["size"][1].get<float>(), c["size"][2].get<float>());
    b.yaw = c.value("yaw", 0.0f);
    return b;
}

}  // namespace

TEST(EmergencyCitySection, MalformedSectionsAreRefusedNamingTheField) {
    // `cruz` and `rua` form a valid street. Most cases below change one key of it, so a refusal
    // can be traced to that key.
    const json cruz = {{"sprite", {0, 3, 0}}, {"center", {0, 1, 0}}, {"size", {2, 2, 2}}};
    const json rua = {{"caminhos", {"A"}}, {"cruz", cruz}};
    // Works on a copy, so the shared street stays valid; the key is replaced if present and added
    // if not, which is how the unknown key gets in.
    auto with = [&](const std::string& key, const json& v) {
        json r = rua;
        r[key] = v;
        return json{{"ruas", {r}}};
    };
    auto withCruz = [&](const std::string& key, const json& v) {
        json c = cruz;
        c[key] = v;
        return with("cruz", c);
    };
    struct Case {
        json section;
        std::string field;
    };
    // The expected text is only searched for inside the message, so the wording around it may
    // change, but the path to the field, with the street's index, may not.
    const Case cases[] = {
        {json::array(), "emergencia: expected an object"},
        {json::object(), "emergencia.ruas"},
        {json{{"ruas", json::array()}}, "emergencia.ruas"},
        {json{{"ruas", {rua}}, {"extra", 1}}, "emergencia.extra: unknown key"},
        {json{{"ruas", {5}}}, "emergencia.ruas[0]"},
        {with("caminhos", json::array()), "emergencia.ruas[0].caminhos"},
        {with("caminhos", {3}), "emergencia.ruas[0].caminhos"},
        {with("cruz", 1), "emergencia.ruas[0].cruz"},
        {with("pressa", true), "emergencia.ruas[0].pressa: unknown key"},
        {withCruz("size", {2, 0, 2}), "emergencia.ruas[0].cruz.size"},
        {withCruz("center", {1, 2}), "emergencia.ruas[0].cruz.center"},
        {withCruz("sprite", "x"), "emergencia.ruas[0].cruz.sprite"},
        {withCruz("yaw", "north"), "emergencia.ruas[0].cruz.yaw"},
        {withCruz("name", ""), "emergencia.ruas[0].cruz.name"},
    };
    for (const Case& c : cases) {
        // A section that is accepted is reported and the loop goes on, so one run shows every case
        // that slips through. An exception of another type is not caught and fails the test.
        try {
            emergency::checkCitySection(c.section, "emergencia");
            ADD_FAILURE() << "accepted: " << c.section.dump();
        } catch (const city::CityError& e) {
            EXPECT_NE(std::string(e.what()).find(c.field), std::string::npos) << e.what();
        }
    }
    // The counterpart to the refusals: two streets, one with several paths and a yaw, the other
    // without a yaw, must pass.
    json outra = rua;
    outra["caminhos"] = {"B", "C"};
    outra["cruz"]["yaw"] = 90;
    EXPECT_NO_THROW(emergency::checkCitySection(json{{"ruas", {rua, outra}}}, "emergencia"));
}

TEST(EmergencyCitySection, EveryCitySceneGivesEachStreetItsEmergencyTraffic) {
    emergency::registerCitySection();
    crossing::registerLevelCrossingSection();  // the railway cities carry a level crossing
    TestWorld t;
    int cities = 0;
    for (const auto& entry : std::filesystem::directory_iterator(city::cityFolder())) {
        // rfind with position 0 tests whether the name starts with "Cidade"; other scenes are
        // skipped.
        if (entry.path().extension() != ".json" || entry.path().stem().string().rfind("Cidade", 0) != 0) continue;
        ++cities;
        const city::Layout L = city::loadLayout(entry.path().string());
        const std::string file = entry.path().filename().string();
        ASSERT_TRUE(L.sections.count(emergency::kCitySection)) << file;
        const json& ruas = L.sections.at(emergency::kCitySection)["ruas"];
        // Entries and streets are paired by index, so the sizes must agree before L.streets[r] is
        // read below.
        ASSERT_EQ(ruas.size(), L.streets.size()) << file << ": one entry per street";
        for (size_t r = 0; r < ruas.size(); ++r) {
            const city::Box cruz = boxOf(ruas[r]["cruz"]);
            for (const json& nome : ruas[r]["caminhos"]) {
                const city::PathSpec* spec = nullptr;
                for (const city::PathSpec& p : L.streets[r].paths)
                    if (p.name == nome.get<std::string>()) spec = &p;
                ASSERT_NE(spec, nullptr) << file << ": street " << r << " has no path " << nome;
                auto* path = t.world.createObject("p")->addComponent<Path>();
                path->setPoints(spec->points);
                // Points are 0.25 units apart, so a point's index times 0.25 gives its distance
                // along the path: point 40 lies at 10 units.
                const std::vector<Vec3> pts = path->sample(0.25f);
                bool crossesCruz = false;
                // -1 means not met yet. 0 is a real distance, as a path may begin inside a
                // trigger.
                float start = -1, stop = -1;
                for (size_t i = 0; i < pts.size(); ++i) {
                    const float s = 0.25f * static_cast<float>(i);
                    // The path is tested one unit above its points, here and for both triggers.
                    crossesCruz = crossesCruz || inside(cruz, pts[i] + Vec3(0, 1, 0));
                    for (const city::Volume& v : L.volumes) {
                        // Only the first entry is kept, so later points inside the same trigger do
                        // not move the start. The volumes are those of the whole city, not of this
                        // street alone.
                        if (v.tag == "TimerOn" && start < 0 && inside(v.box, pts[i] + Vec3(0, 1, 0))) start = s;
                        if (v.tag == "StopTimer" && stop < 0 && inside(v.box, pts[i] + Vec3(0, 1, 0))) stop = s;
                    }
                }
                EXPECT_TRUE(crossesCruz) << file << ": " << spec->name << " misses its street's cross";
                ASSERT_GE(start, 0) << file << ": " << spec->name << " crosses no TimerOn";
                // This also catches a path that never meets a StopTimer, since stop is then still
                // -1.
                ASSERT_GT(stop, start) << file << ": " << spec->name;
                // At the lowest top speed (4 units/s) the stretch takes at most 17.5 s of the
                // bar's 30, leaving at least 12.5 s for the lights on the way.
                EXPECT_LE(stop - start, 70.0f) << file << ": " << spec->name;
            }
        }
    }
    // Without this, a wrong folder or a changed file name would leave the loop empty and the test
    // would pass having checked nothing.
    EXPECT_GE(cities, 1);
}
