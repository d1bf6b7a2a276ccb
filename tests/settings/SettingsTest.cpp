/*
 * Checks the video setup, the resolution overlay and the frame rate text on the headless platform.
 * Each test puts one component in a fresh TestWorld, steps frames where the component needs them,
 * and reads the result back from the platform, the GUI fields or the text element. The screen is
 * set before the component is added wherever its starting size matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Render.h"
#include "platform/World.h"
#include "settings/sc_ChecaResolucao.h"
#include "settings/sc_FrameRate.h"
#include "settings/sc_InitVideo.h"
#include "support/TestWorld.h"

namespace {

TEST(InitVideo, CapsTallScreensAndAppliesTheQualityProfile) {
    struct Case {
        Resolution screen;
        Resolution expected;
        bool fullscreen;
    };
    // A height above 720 becomes 1280x720 in fullscreen, while 720 or less keeps its size and
    // stays windowed. The heights 721 and 720 pin that boundary.
    const Case cases[] = {
        {{1920, 1080}, {1280, 720}, true},                                     // 16:9
        {{2560, 1080}, {1280, 720}, true},                                     // wider: the width is not consulted
        {{1280, 721}, {1280, 720}, true},  {{1280, 720}, {1280, 720}, false},  // exactly 720: unchanged
        {{800, 480}, {800, 480}, false},
    };
    for (const Case& c : cases) {
        TestWorld t;
        t.platform.setScreen(c.screen, {c.screen});
        // No frame is stepped here, so the component must have done its work by the time it is
        // added.
        t.world.createObject("Video")->addComponent<sc_InitVideo>();
        EXPECT_EQ(t.platform.screenSize(), c.expected) << c.screen.width << "x" << c.screen.height;
        EXPECT_EQ(t.platform.fullscreen(), c.fullscreen) << c.screen.width << "x" << c.screen.height;
        const QualitySettings& q = t.platform.appliedQuality;
        EXPECT_EQ(q.vSyncCount, 1);
        EXPECT_EQ(q.antiAliasing, 1);
        EXPECT_EQ(q.shadowCascades, 0);
        EXPECT_FLOAT_EQ(q.shadowDistance, 80.0f);
        EXPECT_TRUE(q.anisotropicFiltering);
        EXPECT_FALSE(q.realtimeReflectionProbes);
    }
}

// There is one line more than there are listed resolutions, the last being the current size.
struct OverlayCase {
    std::vector<Resolution> listed;
    std::vector<std::pair<float, std::string>> lines;  // y and text of every field, in order
};

TEST(ChecaResolucao, ListsTheResolutionsThenTheCurrentOneTwoSpacingsPerEntryLower) {
    // Entries are 30 apart, and the current size sits at 10 plus 60 per entry: three entries give
    // 10 + 3 * 60 = 190, and an empty list gives 10.
    const OverlayCase cases[] = {
        {{{640, 480}, {1280, 720}, {1920, 1080}},
         {{10, "----640x480----"}, {40, "----1280x720----"}, {70, "----1920x1080----"}, {190, "Res Atual = 1280x720"}}},
        {{}, {{10, "Res Atual = 1280x720"}}},
    };
    for (const OverlayCase& c : cases) {
        TestWorld t;
        t.platform.setScreen({1280, 720}, c.listed);
        t.world.createObject("Overlay")->addComponent<sc_ChecaResolucao>();
        // After two frames the field count must still match one frame's worth, so fields may not
        // pile up from frame to frame.
        t.frames(2);
        const auto& fields = t.world.gui().fields();
        ASSERT_EQ(fields.size(), c.lines.size());
        for (size_t i = 0; i < fields.size(); ++i) {
            EXPECT_FLOAT_EQ(fields[i].rect.x, 10.0f);
            EXPECT_FLOAT_EQ(fields[i].rect.y, c.lines[i].first);
            EXPECT_FLOAT_EQ(fields[i].rect.height, 25.0f);
            // Only the last field, the current size, is 1000 wide.
            EXPECT_FLOAT_EQ(fields[i].rect.width, i + 1 == fields.size() ? 1000.0f : 100.0f);
            EXPECT_EQ(fields[i].text, c.lines[i].second);
            EXPECT_EQ(fields[i].style.fontSize, 30);
            EXPECT_EQ(fields[i].style.textColor, Color::white());
        }
    }
}

TEST(ChecaResolucao, ShowsTheCurrentSizeAfterItChanges) {
    TestWorld t;
    t.world.createObject("Overlay")->addComponent<sc_ChecaResolucao>();
    t.frames(1);
    // Resized between two frames with the overlay already running, so a size remembered from the
    // start would fail.
    t.platform.setResolution(800, 600, false);
    t.frames(1);
    EXPECT_EQ(t.world.gui().fields().back().text, "Res Atual = 800x600");
}

class FrameRateTest : public ::testing::Test {
protected:
    // The text element goes on before the rate component, which switches itself off when its
    // object has none.
    UiText* meter() {
        GameObject* o = t.world.createObject("Fps");
        text = o->addComponent<UiText>();
        text->text = "scene text";
        rate = o->addComponent<sc_FrameRate>();
        return text;
    }
    TestWorld t;
    UiText* text = nullptr;
    sc_FrameRate* rate = nullptr;
};

TEST(FrameRate, ShowsTheMeanRateOfEachIntervalWithItsColour) {
    struct Case {
        std::vector<float> frames;  // frame lengths, repeated until the run ends
        float interval;
        double runFor;
        const char* text;
        Color color;
    };
    // Green starts at 30, yellow covers 10 up to 30, and red is below 10. The second case is exact
    // in floats: the four frames add up to 0.234375 s, the whole interval, and (64 + 32 + 16 + 8)
    // / 4 = 30.
    const Case cases[] = {
        {{1.0f / 60.0f}, 0.5f, 1.1, "60.00 FPS", Color::green()},
        // 64, 32, 16 and 8 frames per second average to exactly 30
        {{1.0f / 64.0f, 1.0f / 32.0f, 1.0f / 16.0f, 1.0f / 8.0f}, 0.234375f, 0.234375, "30.00 FPS", Color::green()},
        // A steady 30 frames a second: 1 / (1/30 in floats) is a hair under 30, and reads green.
        {{1.0f / 30.0f}, 0.5f, 1.1, "30.00 FPS", Color::green()},
        {{1.0f / 29.99f}, 0.5f, 1.1, "29.99 FPS", Color::yellow()},
        {{0.1f}, 0.5f, 1.1, "10.00 FPS", Color::yellow()},
        {{1.0f / 9.99f}, 0.5f, 1.1, "9.99 FPS", Color::red()},
    };
    for (const Case& c : cases) {
        TestWorld t;
        UiText* txt = nullptr;
        {
            World::BuildScope build(t.world);
            GameObject* o = t.world.createObject("Fps");
            txt = o->addComponent<UiText>();
            txt->text = "scene text";
            o->addComponent<sc_FrameRate>()->updateInterval = c.interval;
        }
        t.world.step(c.frames[0]);
        EXPECT_EQ(txt->text, "scene text") << "nothing is shown before the first interval ends";
        // Carries on from the second frame length, as the first was stepped above, and wraps round
        // the list. The small margin in the time limit keeps rounding from adding a frame beyond
        // the intended run.
        size_t k = 1;
        while (t.world.unscaledTime() < c.runFor - 1e-6) t.world.step(c.frames[k++ % c.frames.size()]);
        EXPECT_EQ(txt->text, c.text);
        EXPECT_EQ(txt->material.color, c.color) << c.text;
    }
}

TEST_F(FrameRateTest, AveragesTheFramesRatesNotFramesOverTime) {
    meter();
    // Two frames of 0.1 s (10 fps) and one of 0.3 s (3.33 fps): the interval ends on the third frame.
    t.world.step(0.1f);
    t.world.step(0.1f);
    t.world.step(0.3f);
    // The mean of the rates is (10 + 10 + 3.33) / 3 = 7.78, whereas three frames over 0.5 s would
    // read 6.00.
    EXPECT_EQ(text->text, "7.78 FPS");
    // Ending an interval clears the frame count and refills the time left.
    EXPECT_EQ(rate->frames, 0);
    EXPECT_FLOAT_EQ(rate->timeleft, 0.5f);
}

TEST_F(FrameRateTest, PausedFramesDoNotCountAndTheIntervalWaits) {
    meter();
    // Fifteen frames are 0.25 s, half the interval, so it is still open when the pause begins.
    t.frames(15);
    t.world.setTimeScale(0);
    t.frames(600);
    EXPECT_EQ(text->text, "scene text");
    EXPECT_EQ(rate->frames, 15);
    t.world.setTimeScale(1);
    // With the 15 from before the pause this makes 35 frames, enough to complete the 30-frame
    // interval.
    t.frames(20);
    EXPECT_EQ(text->text, "60.00 FPS");
}

TEST(FrameRate, WithoutATextElementLogsOnceAndStaysOff) {
    TestWorld t;
    // Capture starts before the component exists, so a message logged while it is being added is
    // caught too.
    testing::internal::CaptureStderr();
    auto* r = t.world.createObject("Fps")->addComponent<sc_FrameRate>();
    t.frames(60);
    const std::string err = testing::internal::GetCapturedStderr();
    // Comparing the whole output after 60 frames also rules out a repeated message.
    EXPECT_EQ(err, "UtilityFramesPerSecond needs a GUIText component!\n");
    EXPECT_FALSE(r->enabled());
    EXPECT_EQ(r->frames, 0);
}

}  // namespace
