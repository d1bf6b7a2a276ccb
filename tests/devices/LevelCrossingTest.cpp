// The level-crossing section of a city file: a good section builds the railway and its barriers,
// a malformed one is refused with a message that names the entry.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "content/LevelCrossing.h"
#include "devices/sc_Bloqueio.h"
#include "devices/sc_Cancela.h"
#include "devices/sc_CancelaCtrl.h"
#include "devices/sc_TremCtrl.h"
#include "platform/Physics.h"
#include "platform/World.h"
#include "support/TestWorld.h"

namespace {

using nlohmann::json;

// A valid section that other tests build from or damage. The first barrier gives every key used
// here, while the second leaves out armHeading, armLength and the stop zone's heading, so the
// section also proves that those three are optional. Each call parses a fresh copy, which a caller
// may alter freely.
json boaSecao() {
    return json::parse(R"({"barriers": [
        {"name": "BotaoCancela01", "button": [12, 0, 4], "post": [15, 0, 3.5], "armHeading": 90, "armLength": 5,
         "bell": [15, 0, 5], "stopZone": {"center": [11, 1, 2], "size": [4, 2, 5], "heading": 0}},
        {"name": "BotaoCancela02", "button": [22, 0, -4], "post": [20, 0, -3.5], "bell": [20, 0, -5],
         "stopZone": {"center": [24, 1, -2], "size": [4, 2, 5]}}]})");
}

TEST(LevelCrossingLayout, GoodSectionBuildsTheRailwayAndEveryBarrier) {
    TestWorld t;
    std::vector<crossing::Barrier> barreiras;
    sc_TremCtrl* trem;
    {
        // Objects are created inside the scope, and it closes before the checks, so these see the
        // finished objects. trem and barreiras are declared outside it to outlive it.
        World::BuildScope build(t.world);
        trem = crossing::buildLevelCrossing(
            t.world, crossing::parseLevelCrossing(boaSecao(), "TesteCidade.json: levelCrossing"), &barreiras);
    }
    ASSERT_NE(trem, nullptr);
    EXPECT_EQ(t.world.findAllWithTag("Trem").size(), 1u);
    // Stops the test on a wrong count, because the lines below index entries 0 and 1. The order
    // matters too: barriers come back in the order of the JSON list.
    ASSERT_EQ(barreiras.size(), 2u);
    EXPECT_EQ(barreiras[0].botao->name(), "BotaoCancela01");
    EXPECT_EQ(barreiras[1].botao->name(), "BotaoCancela02");
    for (const auto& b : barreiras) {
        // The zone is looked up as a child of the button, then compared with what the controller
        // refers to, so a controller wired to another barrier's zone would fail here.
        GameObject* zona = b.botao->transform().find("Bloqueio");
        ASSERT_NE(zona, nullptr);
        EXPECT_NE(zona->getComponent<sc_Bloqueio>(), nullptr);
        EXPECT_TRUE(zona->getComponent<BoxCollider>()->isTrigger());
        EXPECT_NE(b.botao->transform().find("Farol"), nullptr);
        EXPECT_EQ(b.ctrl->cancela.get(), b.braco);
        EXPECT_EQ(b.ctrl->bloqueio.get(), zona->getComponent<sc_Bloqueio>());
    }
    // The zone hangs under the button, yet its centre in the file is a world position. With the
    // button at (12, 0, 4), a centre wrongly taken as an offset would land at (23, 1, 6) instead
    // of (11, 1, 2).
    const Vec3 centro = barreiras[0].botao->transform().find("Bloqueio")->transform().position();
    EXPECT_NEAR(glm::length(centro - Vec3(11, 1, 2)), 0.0f, 1e-4f);
    // Heading 90: the lowered arm points along world -z.
    const Vec3 braco = barreiras[0].cancela->transform().transformDirection(Vec3(1, 0, 0));
    EXPECT_NEAR(braco.z, -1.0f, 1e-5f);
}

// Each case spoils one thing in an otherwise good section, so the message can only come from that
// one change.
TEST(LevelCrossingLayout, MalformedSectionsNameTheEntry) {
    struct Case {
        const char* name;
        std::function<void(json&)> estraga;
        const char* mensagem;
    };
    // Entries are counted from 0, so barriers[1] is the second one. The unknown key ends in a
    // space, and the message must repeat that space, which shows that keys are compared and
    // reported exactly as written.
    const Case cases[] = {
        {"not an object", [](json& j) { j = json::array(); }, "levelCrossing: expected an object"},
        {"no barriers", [](json& j) { j.erase("barriers"); }, "levelCrossing.barriers: missing"},
        {"empty barriers", [](json& j) { j["barriers"] = json::array(); },
         "levelCrossing.barriers: expected a non-empty list"},
        {"button missing", [](json& j) { j["barriers"][1].erase("button"); },
         "levelCrossing.barriers[1].button: missing"},
        {"post of two numbers",
         [](json& j) {
             // A brace list of plain numbers becomes a JSON array, so this is a position with its
             // z left out.
             j["barriers"][0]["post"] = {1, 2};
         },
         "levelCrossing.barriers[0].post: expected [x, y, z] numbers"},
        {"bell with text", [](json& j) { j["barriers"][0]["bell"][2] = "x"; },
         "levelCrossing.barriers[0].bell[2]: expected a number, found string"},
        {"stop zone missing", [](json& j) { j["barriers"][0].erase("stopZone"); },
         "levelCrossing.barriers[0].stopZone: missing"},
        {"flat stop zone",
         [](json& j) {
             j["barriers"][0]["stopZone"]["size"] = {4, 0, 5};
         },
         "levelCrossing.barriers[0].stopZone.size: every size must be above 0"},
        {"zero arm", [](json& j) { j["barriers"][0]["armLength"] = 0; },
         "levelCrossing.barriers[0].armLength: must be above 0"},
        {"huge number", [](json& j) { j["barriers"][0]["button"][0] = 1e30; },
         "levelCrossing.barriers[0].button[0]: number out of range (-100000 to 100000)"},
        {"same name twice", [](json& j) { j["barriers"][1]["name"] = "BotaoCancela01"; },
         "levelCrossing.barriers[1].name: \"BotaoCancela01\" is used by another barrier"},
        {"unknown key", [](json& j) { j["barriers"][0]["stopZone"]["heading "] = 90; },
         "levelCrossing.barriers[0].stopZone.heading : unknown key"},
        {"empty name", [](json& j) { j["barriers"][0]["name"] = ""; },
         "levelCrossing.barriers[0].name: expected a non-empty text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken anew for every case, since estraga changes the section in place and the damage
        // would otherwise pile up.
        json j = boaSecao();
        c.estraga(j);
        try {
            crossing::parseLevelCrossing(j, "Cidade03.json: levelCrossing");
            // Reached only when the parser accepts the bad section. It records a failure without
            // leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const crossing::LayoutError& e) {
            // The whole text is compared, not a part of it. The parser puts the caller's context
            // in front of the path: "Cidade03.json: levelCrossing" followed by
            // ".barriers[1].button: missing".
            EXPECT_EQ(std::string(e.what()), std::string("Cidade03.json: ") + c.mensagem);
        }
    }
}

}  // namespace
