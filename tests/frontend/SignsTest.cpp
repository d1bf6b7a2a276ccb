/*
 * Exercises the sign boards of the menu scenes: their labels, the delay before Play and Back
 * change the scene, the record board, and which sign answers Escape first. Most cases open the
 * menu and walk to a page by tapping signs, then wait for the poles to finish. The signs work
 * together through static fields such as sc_MenuCtrl::menuAtual, sc_PlacaExit::canExit and
 * sc_TimerOnOff::visible. Tests set these directly once the walk is over, because a page change
 * writes them too.
 */
#include "FrontendFixture.h"
#include "devices/sc_TimerOnOff.h"
#include "frontend/sc_MenuCtrl.h"
#include "frontend/sc_PlacaExit.h"
#include "platform/Render.h"

namespace {

// Opens the main menu and walks to a page the way a player does, waiting for the poles.
void vaiPara(FrontendWorld& t, sc_MenuCtrl::menu page) {
    t.abreMenu();
    // A pole change takes 29 frames, and the signs of a pole on its way out do not answer. Waiting
    // 40 frames makes sure the next tap finds its sign standing.
    auto tap = [&](const char* sign) {
        t.tap(sign);
        t.frames(40);
    };
    // The Cities page is reached from the Survival page, so it needs both taps in this order. The
    // main page needs none.
    if (page == sc_MenuCtrl::Survival || page == sc_MenuCtrl::Cities) tap("PlacaSurvival");
    if (page == sc_MenuCtrl::Challenge) tap("PlacaChallenge");
    if (page == sc_MenuCtrl::Cities) tap("PlacaCities");
}

}  // namespace

TEST(MenuSigns, EveryLabelIsWrittenInThePlayersLanguage) {
    struct Case {
        const char* scene;
        const char* sign;
        const char* pt;
        const char* en;
    };
    const Case cases[] = {
        {"Menu01", "PlacaSurvival", "Sobreviva", "Survival"},
        {"Menu01", "PlacaChallenge", "Desafio", "Challenge"},
        {"Menu01", "PlacaCities", "Cidades", "Cities"},
        {"Menu01", "PlacaBackSurvival", "Voltar", "Back"},
        {"Menu01", "PlacaBackChallenge", "Voltar", "Back"},
        {"Menu01", "PlacaPlaySurvival", "Jogar", "Play"},
        {"Menu01", "PlacaPlayChallenge", "Jogar", "Play"},
        {"Menu01", "PlacaMenuSurvive", "SOBREVIVA", "SURVIVAL"},
        {"Menu01", "PlacaMenuChallenge", "DESAFIO", "CHALLENGE"},
        {"Menu01", "PlacaNext", "Próxima", "Next"},
        {"Menu01", "PlacaPrevious", "Anterior", "Previous"},
        {"Menu01", "PlacaHelp", "Ajuda", "Help"},
        {"Menu01", "PlacaMore", "Mais...", "More..."},
        {"Menu01", "PlacaExit", "Sair", "Exit"},
        {"MenuLevels", "PlacaBack", "Voltar", "Back"},
        {"MenuHelp", "PlacaHelpBack", "Voltar", "Back"},
    };
    // French has no labels of its own and stands for the languages that fall back to English.
    for (const char* language : {"Portuguese", "English", "French"}) {
        FrontendWorld t(language);
        t.estadoInicial();
        std::string loaded;
        for (const Case& c : cases) {
            // The scene is loaded again only when its name changes, so cases of one scene are kept
            // together. Signs on folded poles are read as well, since their labels are written
            // without their page being opened.
            if (loaded != c.scene) t.world.loadSceneNow(c.scene);
            loaded = c.scene;
            EXPECT_EQ(t.rotulo(c.sign), std::string(language) == "Portuguese" ? c.pt : c.en)
                << c.sign << " in " << language;
        }
    }
}

TEST(MenuSigns, LabelsKeepTheLanguageOfStartUp) {
    FrontendWorld t("Portuguese");
    t.abreMenu();
    GlobalVar::idioma = "English";  // nothing rewrites a label after it came up
    t.frames(5);
    EXPECT_EQ(t.rotulo("PlacaSurvival"), "Sobreviva");
}

TEST(MenuSigns, PlayLeavesTwoTenthsOfASecondLaterByThePageItFindsThen) {
    struct Case {
        const char* name;
        sc_MenuCtrl::menu pageAtTap;
        sc_MenuCtrl::menu pageAtRun;
        int city;
        int gameMode;
        const char* scene;
    };
    // The fifth case taps Play on Survival but is on Challenge when the delay ends, and it is the
    // later page that decides. City 9 has no scene: the menu stays up, although the mode has
    // already been set.
    const Case cases[] = {
        {"Survival, city 5", sc_MenuCtrl::Survival, sc_MenuCtrl::Survival, 5, 1, "Cidade03"},
        {"Survival, city 2", sc_MenuCtrl::Survival, sc_MenuCtrl::Survival, 2, 1, "Cidade01"},
        {"Survival, city 6", sc_MenuCtrl::Survival, sc_MenuCtrl::Survival, 6, 1, "Cidade04"},
        {"Challenge", sc_MenuCtrl::Challenge, sc_MenuCtrl::Challenge, 1, 0, "MenuLevels"},
        {"Survival left before it runs", sc_MenuCtrl::Survival, sc_MenuCtrl::Challenge, 5, 0, "MenuLevels"},
        {"Survival, no such city", sc_MenuCtrl::Survival, sc_MenuCtrl::Survival, 9, 1, "Menu01"},
    };
    for (const Case& c : cases) {
        FrontendWorld t;
        vaiPara(t, c.pageAtTap);
        GlobalVar::numCidadeAtual = c.city;
        // Starts from the opposite mode, so that the change can be seen: a case that expects 1
        // begins at 0.
        GlobalVar::gameMode = 1 - c.gameMode;
        const char* play = c.pageAtTap == sc_MenuCtrl::Survival ? "PlacaPlaySurvival" : "PlacaPlayChallenge";
        t.tap(play);
        t.frames(1);
        EXPECT_EQ(t.countSound(play, "click"), 1u) << c.name;
        // Only the field is changed, with no page animation, so that the page differs at the
        // moment the delayed action reads it.
        sc_MenuCtrl::menuAtual = c.pageAtRun;
        // Together with the frame above this stays just short of 0.2 s, and the 0.05 s further
        // down carries the clock past it.
        t.seconds(0.18);
        EXPECT_EQ(t.world.sceneName(), "Menu01") << c.name;
        EXPECT_EQ(GlobalVar::gameMode, 1 - c.gameMode) << c.name << ": nothing changes before 0.2 s";
        t.seconds(0.05);
        EXPECT_EQ(t.world.sceneName(), c.scene) << c.name;
        EXPECT_EQ(GlobalVar::gameMode, c.gameMode) << c.name;
        // The page is handed to GlobalVar because the menu reopens on the page stored there.
        EXPECT_EQ(GlobalVar::menuAtual, c.pageAtRun) << c.name;
    }
}

TEST(MenuSigns, TheHiScoreBoardFollowsThePage) {
    struct Case {
        sc_MenuCtrl::menu page;
        const char* language;
        const char* score;
        const char* city;
    };
    // Survival and Cities both show the record of the current city. Challenge has one record and
    // no city line, and the main page shows dashes.
    const Case cases[] = {
        {sc_MenuCtrl::Principal, "English", "-----------", ""},
        {sc_MenuCtrl::Survival, "English", "44", "City #3"},
        {sc_MenuCtrl::Cities, "Portuguese", "44", "Cidade #3"},
        {sc_MenuCtrl::Survival, "Portuguese", "44", "Cidade #3"},
        {sc_MenuCtrl::Challenge, "English", "1234", ""},
        {sc_MenuCtrl::Challenge, "Portuguese", "1234", ""},
    };
    for (const Case& c : cases) {
        FrontendWorld t(c.language);
        t.abreMenu();
        GlobalVar::numCidadeAtual = 3;
        // Cities count from 1 and the records from 0, so city 3 is at index 2.
        GlobalVar::hiScore[2] = 44;
        GlobalVar::hiScoreChallenger = 1234;
        // The board reads the page as it runs, so setting the field and running one frame is
        // enough, without a walk through the signs.
        sc_MenuCtrl::menuAtual = c.page;
        t.frames(1);
        EXPECT_EQ(t.comp<TextMesh>("TxtHiScore")->text, c.score) << "page " << c.page << " " << c.language;
        EXPECT_EQ(t.comp<TextMesh>("TxtNumCid")->text, c.city) << "page " << c.page << " " << c.language;
        EXPECT_EQ(t.comp<TextMesh>("TxtTitulo")->text, std::string(c.language) == "Portuguese" ? "Recorde" : "HiScore");
    }
}

TEST(MenuSigns, TheHiScoreBoardSurvivesAMenuOpenedWithoutStartUp) {
    FrontendWorld t;
    // Neither estadoInicial nor abreMenu has run here. With priVez left true the menu would open
    // on the main page, where the board shows dashes and looks up no city's record.
    GlobalVar::priVez = false;
    GlobalVar::menuAtual = sc_MenuCtrl::Survival;
    GlobalVar::lastMenu = sc_MenuCtrl::Survival;
    t.world.loadSceneNow("Menu01");
    t.frames(2);
    EXPECT_EQ(t.comp<TextMesh>("TxtHiScore")->text, "0");
}

// Escape on each page, with the exit sign ready (canExit set) so that a press the exit sign
// saw before the page's own sign would quit.
TEST(MenuSigns, EscapeGoesBackAPageBeforeTheExitSignSeesIt) {
    struct Case {
        const char* name;
        sc_MenuCtrl::menu page;
        bool waitForSelect;  // let the Cities pole grow so that the confirmation sign shows
        sc_MenuCtrl::menu after;
        bool saved;
        bool quits;
    };
    // On Cities it is the confirmation sign that answers Escape. Until it shows, the press falls
    // through to the exit sign and the game quits from that page. Going back from Cities is also
    // the one case that saves.
    const Case cases[] = {
        {"Cities, confirmation shown", sc_MenuCtrl::Cities, true, sc_MenuCtrl::Survival, true, false},
        {"Cities, confirmation not yet shown", sc_MenuCtrl::Cities, false, sc_MenuCtrl::Cities, false, true},
        {"Survival", sc_MenuCtrl::Survival, true, sc_MenuCtrl::Principal, false, false},
        {"Challenge", sc_MenuCtrl::Challenge, true, sc_MenuCtrl::Principal, false, false},
        {"Principal", sc_MenuCtrl::Principal, true, sc_MenuCtrl::Principal, false, true},
    };
    for (const Case& c : cases) {
        FrontendWorld t;
        t.abreMenu();
        t.seconds(2.0);  // the exit sign's first 1.5 s are over
        // Without this the quitting cases could not quit, and the others would pass without
        // proving that the page's own sign came first.
        ASSERT_TRUE(sc_PlacaExit::canExit);
        if (c.page == sc_MenuCtrl::Survival || c.page == sc_MenuCtrl::Cities) {
            t.tap("PlacaSurvival");
            t.frames(40);
        }
        if (c.page == sc_MenuCtrl::Challenge) {
            t.tap("PlacaChallenge");
            t.frames(40);
        }
        if (c.page == sc_MenuCtrl::Cities) {
            t.tap("PlacaCities");
            // After 5 frames the old pole is still shrinking, which takes 15, so the confirmation
            // sign is not up yet. After 40 it is.
            t.frames(c.waitForSelect ? 40 : 5);
        }
        ASSERT_EQ(sc_MenuCtrl::menuAtual, c.page) << c.name;
        ASSERT_EQ(t.obj("PlacaSelect")->activeSelf(), c.page == sc_MenuCtrl::Cities && c.waitForSelect) << c.name;
        t.limpaTrace();
        t.key(Key::Escape);
        t.frames(1);
        EXPECT_EQ(sc_MenuCtrl::menuAtual, c.after) << c.name;
        EXPECT_EQ(t.count("save"), c.saved ? 1u : 0u) << c.name;
        EXPECT_EQ(t.countSound("MenuCtrl", "page"), c.after != c.page ? 1u : 0u) << c.name;
        EXPECT_EQ(sc_PlacaExit::canExit, !(c.after != c.page)) << c.name << ": going back clears canExit";
        // The quit follows about one second after the press, so the wait has to be longer than
        // that before the result is read.
        t.seconds(1.2);
        EXPECT_EQ(t.world.quitRequested(), c.quits) << c.name;
        const std::vector<std::string> fluxo =
            c.quits ? std::vector<std::string>{"ad:show", "quit"} : std::vector<std::string>{};
        // Saves were counted above and are left out here, which leaves the advert and the quit to
        // be compared in order.
        std::vector<std::string> visto;
        for (const auto& e : t.fluxo())
            if (e != "save") visto.push_back(e);
        EXPECT_EQ(visto, fluxo) << c.name;
    }
}

TEST(MenuSigns, EscapeOnSurvivalHidesTheCountdownSwitchAndTheNextEscapeIsTheExitSigns) {
    FrontendWorld t;
    t.abreMenu();
    t.seconds(2.0);
    t.tap("PlacaSurvival");
    t.frames(40);
    EXPECT_TRUE(sc_TimerOnOff::visible);
    t.key(Key::Escape);
    t.frames(1);
    EXPECT_EQ(sc_MenuCtrl::menuAtual, sc_MenuCtrl::Principal);
    EXPECT_FALSE(sc_TimerOnOff::visible);
    // The exit sign found canExit cleared: it comes back 1.5 s after that press.
    t.seconds(1.4);
    // About 1.4 s after the first press canExit is still false, so this press is ignored. The wait
    // after it is longer than the delay of a quit, and by its end canExit is true again for the
    // third press.
    t.key(Key::Escape);
    t.seconds(1.5);
    EXPECT_FALSE(t.world.quitRequested());
    t.key(Key::Escape);
    t.seconds(1.1);
    EXPECT_TRUE(t.world.quitRequested());
}

TEST(MenuSigns, BackOnlyActsOnTheTwoModePages) {
    for (const auto page : {sc_MenuCtrl::Principal, sc_MenuCtrl::Cities}) {
        FrontendWorld t;
        vaiPara(t, page);
        // Going back a page clears both flags. They are set to true first, so finding them still
        // true shows that the tap did nothing at all.
        sc_PlacaExit::canExit = true;
        sc_TimerOnOff::visible = true;
        t.tap("PlacaBackSurvival");
        t.frames(1);
        EXPECT_EQ(sc_MenuCtrl::menuAtual, page);
        EXPECT_TRUE(sc_PlacaExit::canExit);
        EXPECT_TRUE(sc_TimerOnOff::visible);
    }
}

TEST(MenuSigns, LevelSelectionsBackReturnsToTheChallengePageTwoSecondsLater) {
    for (const bool escape : {false, true}) {
        FrontendWorld t;
        vaiPara(t, sc_MenuCtrl::Challenge);
        t.tap("PlacaPlayChallenge");
        // Long enough for the 0.2 s that Play waits before it opens the level selection.
        t.seconds(0.3);
        ASSERT_EQ(t.world.sceneName(), "MenuLevels");
        if (escape) {
            t.key(Key::Escape);
        } else {
            t.tap("PlacaBack");
        }
        t.frames(1);
        EXPECT_EQ(t.countSound("PlacaBack", "click"), 1u);
        // With the frame above this is still under 2 s, and the 0.15 s that follows goes past it.
        t.seconds(1.9);
        EXPECT_EQ(t.world.sceneName(), "MenuLevels");
        t.seconds(0.15);
        ASSERT_EQ(t.world.sceneName(), "Menu01");
        t.frames(1);
        EXPECT_EQ(sc_MenuCtrl::menuAtual, sc_MenuCtrl::Challenge);
        // Full size after a single frame: a reopened menu is laid out at once, where a growing
        // pole would need 15 frames.
        EXPECT_EQ(t.obj("PosteChallenge")->transform().localScale(), Vec3(1.0f));
        EXPECT_EQ(t.countSound("MenuCtrl"), 1u) << "the one page change on the way in, none on the way back";
    }
}
