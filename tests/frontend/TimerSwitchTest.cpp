/*
 * Checks the countdown switch of the menu: on which page it shows, how a press changes
 * GlobalVar::timerOn, and how its picture and caption follow. Most tests walk there by tapping
 * signs from the main page, while one sets the page and countdown in GlobalVar before loading the
 * menu directly. Visibility and countdown are separate states: leaving the Survival page hides the
 * switch but keeps its setting.
 */
#include "FrontendFixture.h"
#include "devices/sc_TimerOnOff.h"
#include "frontend/sc_MenuCtrl.h"
#include "platform/Render.h"

namespace {

bool mostrado(FrontendWorld& t) { return t.comp<UiImage>("TimerOnOff")->enabled(); }

}  // namespace

TEST(CountdownSwitch, ShowsOnlyOnTheSurvivalPage) {
    FrontendWorld t;
    t.abreMenu();
    EXPECT_FALSE(mostrado(t));
    t.button("TimerOnOff");  // a hidden switch cannot be pressed
    t.frames(1);
    EXPECT_TRUE(GlobalVar::timerOn);
    t.tap("PlacaSurvival");
    t.frames(1);
    EXPECT_TRUE(mostrado(t));
    t.tap("PlacaCities");
    t.frames(1);
    EXPECT_FALSE(mostrado(t)) << "not on the Cities page";
    // Looks again 40 frames later, so a switch that comes back after the first frame is caught
    // too.
    t.frames(40);
    EXPECT_FALSE(mostrado(t));
    t.tap("PlacaSelect");
    t.frames(40);
    EXPECT_TRUE(mostrado(t)) << "back on the Survival page";
    t.tap("PlacaBackSurvival");
    t.frames(1);
    EXPECT_FALSE(mostrado(t));
    t.tap("PlacaChallenge");
    t.frames(1);
    EXPECT_FALSE(mostrado(t));
}

TEST(CountdownSwitch, ComesUpWithThePageAndTheCountdownAsTheyAre) {
    struct Case {
        sc_MenuCtrl::menu page;
        bool timerOn;
        bool shown;
        // Index into imgBotton: 0 while the countdown is on, 1 while it is off, even when the
        // switch is hidden, as in the Challenge case.
        int picture;
    };
    for (const Case c : {Case{sc_MenuCtrl::Survival, true, true, 0}, Case{sc_MenuCtrl::Survival, false, true, 1},
                         Case{sc_MenuCtrl::Challenge, false, false, 1}, Case{sc_MenuCtrl::Principal, true, false, 0}}) {
        FrontendWorld t;
        t.estadoInicial();
        // These values must be in place before the scene loads, because the switch is checked for
        // coming up in the state it finds.
        GlobalVar::priVez = false;
        GlobalVar::menuAtual = c.page;
        GlobalVar::lastMenu = c.page;
        GlobalVar::timerOn = c.timerOn;
        t.world.loadSceneNow("Menu01");
        t.frames(1);
        auto* sw = t.comp<sc_TimerOnOff>("TimerOnOff");
        EXPECT_EQ(sc_TimerOnOff::visible, c.shown);
        EXPECT_EQ(mostrado(t), c.shown);
        EXPECT_EQ(t.comp<UiImage>("TimerOnOff")->sprite, sw->imgBotton[static_cast<size_t>(c.picture)]);
    }
}

TEST(CountdownSwitch, EachPressFlipsTheCountdownWithAClick) {
    FrontendWorld t;
    t.abreMenu();
    t.tap("PlacaSurvival");
    t.frames(40);
    auto* sw = t.comp<sc_TimerOnOff>("TimerOnOff");
    // The countdown starts on, so three presses give off, on, off, with pictures 1, 0, 1 and one
    // click each.
    for (const bool expected : {false, true, false}) {
        t.button("TimerOnOff");
        t.frames(1);
        EXPECT_EQ(GlobalVar::timerOn, expected);
        EXPECT_EQ(t.comp<UiImage>("TimerOnOff")->sprite, sw->imgBotton[expected ? 0 : 1]);
    }
    EXPECT_EQ(t.countSound("TimerOnOff", "click"), 3u);
}

TEST(CountdownSwitch, ItsCaptionSaysWhatItDoesAndFollowsItInThePlayersLanguage) {
    struct Case {
        const char* language;
        const char* on;
        const char* off;
    };
    for (const Case c : {Case{"Portuguese", "Contagem: LIGADA", "Contagem: DESLIGADA"},
                         Case{"English", "Countdown: ON", "Countdown: OFF"}}) {
        FrontendWorld t(c.language);
        t.abreMenu();
        auto* legenda = t.comp<UiText>("TimerLegenda");
        ASSERT_NE(legenda, nullptr);
        EXPECT_FALSE(legenda->enabled()) << "hidden with the switch on the main page";
        t.tap("PlacaSurvival");
        t.frames(40);
        EXPECT_TRUE(legenda->enabled());
        EXPECT_EQ(legenda->text, c.on);
        t.button("TimerOnOff");
        t.frames(1);
        EXPECT_EQ(legenda->text, c.off);
        t.tap("PlacaBackSurvival");
        t.frames(1);
        EXPECT_FALSE(legenda->enabled()) << "hidden again with the switch";
        // Hiding the caption leaves its text alone, so it still matches the countdown when the
        // page is left.
        EXPECT_EQ(legenda->text, c.off) << "the countdown stays off for the next game";
    }
}
