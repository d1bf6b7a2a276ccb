/*
 * Checks the text form of a replay in both directions, and how its events are handed out frame by
 * frame. exemplo builds one replay, formatReplay turns it into a header line followed by its
 * events, and parseReplay must give the same values back. cabecalho takes that header and swaps
 * one piece of it to make an older or a damaged file. The values in exemplo are therefore tied to
 * the swapped pieces, and the two have to change together.
 */
#include <gtest/gtest.h>

#include "core/Replay.h"

namespace {

Replay exemplo() {
    Replay r;
    r.version = replayVersionAtual();
    r.scene = "Cidade01";
    r.gameMode = 0;
    r.city = 2;
    r.level = 7;
    r.timerOn = false;
    r.lessonSeen = false;
    r.rng = {{0x12345678u, 0x9abcdef0u, 0x0fedcba9u, 0x87654321u}};
    // Clock values that only survive as text when written with every digit.
    r.clock = {19342, 322.36668347939849, 322.38335014606517, 1.0 / 3.0, 1.0f};
    // The last frame is also the limit for events: the Pause at 900 is accepted, while an event at
    // 901 is refused.
    r.frames = 900;
    r.score = 41;
    r.events = {{1, ReplayEvent::Kind::Tap, "BotaoSemaforo01", 0},
                {1, ReplayEvent::Kind::Button, "Bt Bonus#2", 3},  // spaces and '#' inside a name
                {300, ReplayEvent::Kind::Key, "", 0},
                {301, ReplayEvent::Kind::Press, "", 0},
                {900, ReplayEvent::Kind::Pause, "", 0}};
    return r;
}

// Keeps only the header line of the example, with the first match of trocar replaced by por. A
// piece that is not found leaves the header whole, and so does a pair of empty strings, which
// gives the valid header that the event cases build on.
std::string cabecalho(const std::string& trocar, const std::string& por) {
    std::string h = formatReplay(exemplo());
    h = h.substr(0, h.find('\n'));
    const size_t at = h.find(trocar);
    if (at != std::string::npos) h.replace(at, trocar.size(), por);
    return h + "\n";
}

}  // namespace

TEST(ReplayFile, WhatIsWrittenReadsBackTheSame) {
    const Replay r = exemplo();
    std::string error;
    auto back = parseReplay(formatReplay(r), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->scene, r.scene);
    EXPECT_EQ(back->gameMode, 0);
    EXPECT_EQ(back->level, 7);
    EXPECT_FALSE(back->timerOn);
    EXPECT_FALSE(back->lessonSeen);
    EXPECT_EQ(back->rng, r.rng);
    EXPECT_EQ(back->clock.frame, r.clock.frame);
    // Compared exactly, not within a tolerance, so a clock value rounded on its way through the
    // text fails here.
    EXPECT_EQ(back->clock.time, r.clock.time);
    EXPECT_EQ(back->clock.unscaledTime, r.clock.unscaledTime);
    EXPECT_EQ(back->clock.physicsAccumulator, r.clock.physicsAccumulator);
    EXPECT_EQ(back->frames, 900u);
    EXPECT_EQ(back->score, 41);
    ASSERT_EQ(back->events.size(), r.events.size());
    for (size_t i = 0; i < r.events.size(); ++i) {
        EXPECT_EQ(back->events[i].frame, r.events[i].frame) << i;
        EXPECT_EQ(back->events[i].kind, r.events[i].kind) << i;
        EXPECT_EQ(back->events[i].target, r.events[i].target) << i;
        EXPECT_EQ(back->events[i].index, r.events[i].index) << i;
    }
    // Files written before the lesson was recorded were all recorded past it.
    auto older = parseReplay(cabecalho(" lesson=0", ""), error);
    ASSERT_TRUE(older) << error;
    EXPECT_TRUE(older->lessonSeen);
}

TEST(ReplayFile, DamagedFilesAreRefusedWithTheLineAndTheReason) {
    const std::string bom = cabecalho("", "");
    struct Case {
        std::string text;
        const char* mentions;
    };
    const Case cases[] = {
        {"", "empty"},
        {"hello world\n", "not a Green Wave replay"},
        {cabecalho("version=" + replayVersionAtual(), "version=9.9.9"), "9.9.9"},
        {cabecalho("version=" + replayVersionAtual(), ""), "no version"},
        {cabecalho(" score=41", ""), "no score"},
        {cabecalho("city=2", "city=9"), "city"},
        {cabecalho("mode=challenge", "mode=arcade"), "mode"},
        {cabecalho("level=7", "level=0"), "level"},
        {cabecalho("rng=", "rng=zz"), "rng"},
        {cabecalho("rng=123456789abcdef00fedcba987654321", "rng=00000000000000000000000000000000"), "rng"},
        {cabecalho("time0=", "time0=nan"), "time0"},
        {cabecalho("frames=900", "frames=0"), "frames"},
        {cabecalho("scene=Cidade01", "scene=../etc"), "scene"},
        {cabecalho("fps=60", "fps=60 fps=30"), "twice"},
        {cabecalho("lesson=0", "lesson=2"), "lesson"},
        {bom + "5 tap\n", "line 2"},
        {bom + "5 tap Gate#0\n", "index"},
        {bom + "x tap Gate#1\n", "frame number"},
        {bom + "0 press\n", "frame number"},
        {bom + "9 press\n3 press\n", "line 3"},
        {bom + "901 press\n", "last frame"},
        {bom + "5 key space\n", "key"},
        {bom + "5 press now\n", "unexpected"},
        {bom + "5 dance\n", "unknown event"},
        {bom + "99999999999999999999999 press\n", "frame number"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(parseReplay(c.text, error)) << c.text;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << c.text << " -> " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

TEST(ReplayFile, AFrameGivesItsOwnEventsAndAPauseIsNoInput) {
    const Replay r = exemplo();
    // The caller keeps cursor and pausa between calls and asks for the frames in rising order. The
    // jump from 2 to 301 passes over the Key of frame 300, so only the Press comes back. At 900
    // the Pause yields no input and sets pausa instead.
    size_t cursor = 0;
    bool pausa = false;
    EXPECT_EQ(replayInputsOfFrame(r, 1, cursor, pausa).size(), 2u);
    EXPECT_TRUE(replayInputsOfFrame(r, 2, cursor, pausa).empty());
    // Frames passed over are skipped, never delivered late.
    const auto f301 = replayInputsOfFrame(r, 301, cursor, pausa);
    ASSERT_EQ(f301.size(), 1u);
    EXPECT_EQ(f301[0].kind, InputEvent::Kind::Press);
    EXPECT_TRUE(replayInputsOfFrame(r, 900, cursor, pausa).empty());
    EXPECT_TRUE(pausa);
}
