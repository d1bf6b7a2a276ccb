/*
 * Drives the opening scene in a simulated world and checks what it loads, shows and does with
 * input. Each test builds its own FrontendWorld and stores any progress in it before opening the
 * scene, because the loaded values are checked right after the opening. Tests then move time on by
 * seconds or frames and read the outcome from GlobalVar, the UI components or the recorded trace.
 * Three seconds after the opening is the dividing line: before it the waiting text runs and taps
 * do nothing, after it a tap leads to the menu, while Escape quits on either side.
 */
#include <cstdlib>
#include <optional>

#include "FrontendFixture.h"
#include "frontend/sc_Inicializacao.h"
#include "platform/Platform.h"
#include "platform/Render.h"

namespace {

sc_Inicializacao* abreInicio(FrontendWorld& t) {
    t.world.loadSceneNow(kCenaInicio);
    return t.comp<sc_Inicializacao>("Inicializacao");
}

std::string textoAguarde(FrontendWorld& t) { return t.comp<UiText>("AguardeTxt")->text; }

}  // namespace

TEST(Startup, NothingSavedStartsOnCityOneLevelOneWithTheCountdownOn) {
    FrontendWorld t;
    abreInicio(t);
    EXPECT_EQ(GlobalVar::numCidades, 6);
    EXPECT_EQ(GlobalVar::hiScore, std::vector<int>(6, 0));
    EXPECT_EQ(GlobalVar::hiScoreChallenger, 0);
    EXPECT_EQ(GlobalVar::numCidadeAtual, 1);
    EXPECT_EQ(GlobalVar::nextLevel, 1);
    EXPECT_EQ(GlobalVar::levelNum, 1);
    EXPECT_TRUE(GlobalVar::timerOn);
    EXPECT_FALSE(GlobalVar::pausaOn);
    EXPECT_TRUE(GlobalVar::priVez);  // left for the menu's first visit
    // The advert service is started before anything else is shown.
    ASSERT_FALSE(t.trace.events.empty());
    // front() needs at least one event, so the check above is an ASSERT, which ends the test on an
    // empty trace.
    EXPECT_EQ(t.trace.events.front().ev, "ad");
    EXPECT_EQ(t.trace.events.front().fields.value("op", ""), "init");
}

TEST(Startup, StoredProgressIsLoadedAndAnOpenLevelOfZeroOrBelowBecomesOne) {
    struct Case {
        int levelOpen;
        int expected;
    };
    // 0 and -5 are raised to 1, 1 is the lowest value kept, and 9 and 24 come through unchanged.
    for (const Case c : {Case{0, 1}, Case{-5, 1}, Case{1, 1}, Case{9, 9}, Case{24, 24}}) {
        FrontendWorld t;
        t.prefs.setInt("LevelOpen", c.levelOpen);
        t.prefs.setInt("LastCity", 4);
        // Only the first and last of the six cities have a stored score, so an index off by one
        // shows, and the four between must read 0.
        t.prefs.setInt("HiScoresCity0", 17);
        t.prefs.setInt("HiScoresCity5", 99);
        t.prefs.setInt("HiScoreChall", 321);
        abreInicio(t);
        EXPECT_EQ(GlobalVar::nextLevel, c.expected) << "stored LevelOpen " << c.levelOpen;
        EXPECT_EQ(GlobalVar::numCidadeAtual, 4);
        EXPECT_EQ(GlobalVar::hiScore, (std::vector<int>{17, 0, 0, 0, 0, 99}));
        EXPECT_EQ(GlobalVar::hiScoreChallenger, 321);
    }
}

TEST(Startup, TheWaitingTextAnimatesThenTheIconShows) {
    FrontendWorld t;
    abreInicio(t);
    struct Step {
        double at;
        const char* text;
    };
    // From the opening: text 0 at once and again at 1 s, then 1, 2, 0 every half second.
    EXPECT_EQ(textoAguarde(t), "Please wait.");
    double now = 0;
    for (const Step s : {Step{0.9, "Please wait."}, Step{1.0, "Please wait."}, Step{1.4, "Please wait."},
                         Step{1.5, "Please wait.."}, Step{2.0, "Please wait..."}, Step{2.5, "Please wait."}}) {
        // The steps hold times since the opening but seconds() takes a duration: going from 1.4 to
        // 1.5 advances by 0.1.
        t.seconds(s.at - now);
        now = s.at;
        EXPECT_EQ(textoAguarde(t), s.text) << "at " << s.at << " s";
    }
    EXPECT_FALSE(t.comp<UiImage>("IconX")->enabled());
    EXPECT_TRUE(t.comp<UiText>("AguardeTxt")->enabled());
    // The loop stopped at 2.5 s, so this lands kDt past 3.0 s, clear of the boundary itself.
    t.seconds(0.5 + TestWorld::kDt);
    EXPECT_TRUE(t.comp<UiImage>("IconX")->enabled());
    EXPECT_FALSE(t.comp<UiText>("AguardeTxt")->enabled());
    EXPECT_FALSE(t.comp<sc_Inicializacao>("Inicializacao")->isInvoking());
}

TEST(Startup, TapsCountOnlyAfterThreeSeconds) {
    FrontendWorld t;
    abreInicio(t);
    t.seconds(2.9);
    t.press();
    t.frames(1);
    EXPECT_EQ(t.world.sceneName(), kCenaInicio);
    EXPECT_EQ(t.countSound("Inicializacao"), 0u) << "a tap during the wait is silent";
    // Carries the clock beyond 3 s. The early press must not have been kept: the click count below
    // is 1, not 2.
    t.seconds(0.15);
    t.tap("Titulo");  // a tap on anything counts, the pointer went down
    t.frames(1);
    EXPECT_EQ(t.countSound("Inicializacao", "click"), 1u);
    EXPECT_EQ(t.world.sceneName(), "Menu01");
}

TEST(Startup, EscapeQuitsAtOnceWithAnAdvertRequestInBothStates) {
    // 0.5 s falls inside the wait and 3.5 s after it.
    for (const double wait : {0.5, 3.5}) {
        FrontendWorld t;
        abreInicio(t);
        t.seconds(wait);
        // Drops the events of the opening, so that the flow compared below holds only what Escape
        // causes.
        t.limpaTrace();
        t.key(Key::Escape);
        t.frames(1);
        EXPECT_TRUE(t.world.quitRequested()) << "after " << wait << " s";
        EXPECT_EQ(t.fluxo(), (std::vector<std::string>{"ad:show", "quit"}));
        EXPECT_EQ(t.countSound("Inicializacao", "click"), 1u);
    }
}

TEST(Startup, ATapAndEscapeInOneFrameQuitWithoutBuildingTheMenu) {
    FrontendWorld t;
    abreInicio(t);
    t.seconds(3.5);
    t.limpaTrace();
    // Both inputs go in before a frame runs, so the scene meets them together.
    t.press();
    t.key(Key::Escape);
    // Three frames rather than one, so that a menu load arriving late would still be noticed.
    t.frames(3);
    EXPECT_TRUE(t.world.quitRequested());
    EXPECT_EQ(t.world.sceneName(), kCenaInicio);
    EXPECT_EQ(t.fluxo(), (std::vector<std::string>{"ad:show", "quit"})) << "one advert, no menu";
}

TEST(Startup, PortugueseDevicesGetPortugueseTextsAndOthersEnglish) {
    struct Case {
        const char* locale;
        const char* idioma;
        const char* texto;
    };
    const char* vars[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::optional<std::string>> saved;
    for (const char* v : vars) {
        const char* cur = std::getenv(v);
        // Copied into a string because later setenv and unsetenv calls may invalidate getenv's
        // pointer; nullopt keeps "not set" apart from "set but empty".
        saved.push_back(cur ? std::optional<std::string>(cur) : std::nullopt);
        unsetenv(v);
    }
    // Spanish and unknown locales keep their own idioma value yet show the English text.
    for (const Case c : {Case{"pt_BR.UTF-8", "pt", "Por favor aguarde."}, Case{"pt_PT", "pt", "Por favor aguarde."},
                         Case{"en_GB.UTF-8", "English", "Please wait."}, Case{"es_ES.UTF-8", "Spanish", "Please wait."},
                         Case{"xx_YY", "Unknown", "Please wait."}}) {
        // LANG has the lowest rank of the four in the usual gettext order, so it decides only
        // because the others were removed. It must be set before the world is built, which takes
        // the language as an argument.
        setenv("LANG", c.locale, 1);
        FrontendWorld t(systemLanguageFromEnvironment());
        abreInicio(t);
        EXPECT_EQ(GlobalVar::idioma, c.idioma) << c.locale;
        EXPECT_EQ(textoAguarde(t), c.texto) << c.locale;
    }
    // Puts the environment back for later tests in this process. The loop above uses EXPECT, so a
    // failed comparison there still reaches this point.
    for (size_t i = 0; i < saved.size(); ++i) {
        if (saved[i]) {
            setenv(vars[i], saved[i]->c_str(), 1);
        } else {
            unsetenv(vars[i]);
        }
    }
}
