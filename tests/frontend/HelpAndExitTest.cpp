/*
 * Drives the help screen, the more-games sign, the exit sign and the end screen with simulated
 * taps and keys, then reads the results from the current scene, the static flags and the recorded
 * trace. Delayed effects are checked from both sides, shortly before they are due and shortly
 * after. The back key leaves only once canExit has been set by a timer, while menuAtual carries
 * the page left into the help screen and back to the menu. Two tests look at content alone: the
 * words of the help texts and the layout of the help screen.
 */
#include <set>

#include "FrontendFixture.h"
#include "content/HelpTexts.h"
#include "frontend/sc_ChangeBG.h"
#include "frontend/sc_EndGame.h"
#include "frontend/sc_HelpCtrl.h"
#include "frontend/sc_MenuCtrl.h"
#include "frontend/sc_PlacaExit.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "platform/ScreenLayout.h"

namespace {

// The help and bonus texts shown, by their object names.
std::vector<std::string> textosMostrados(FrontendWorld& t) {
    // The names are tried in a fixed order, so the result can be compared with a list written in
    // that order. Call it only with the help scene loaded: comp returns null for a missing object.
    std::vector<std::string> out;
    for (const char* n : {"TxtHelp0", "TxtHelp1", "TxtHelp2", "TxtHelp3", "TxtBonus0", "TxtBonus1"})
        if (t.comp<UiText>(n)->enabled()) out.push_back(n);
    return out;
}

}  // namespace

TEST(Help, ShowsTheHelpOfThePageLeftAndTheBonusTextInThePlayersLanguage) {
    struct Case {
        const char* language;
        sc_MenuCtrl::menu page;
        std::vector<std::string> shown;
    };
    // Challenge has texts 0 and 1, and the other pages share 2 and 3; the even number is
    // Portuguese and the odd one English. The bonus text depends on the language alone.
    const Case cases[] = {
        {"Portuguese", sc_MenuCtrl::Challenge, {"TxtHelp0", "TxtBonus0"}},
        {"English", sc_MenuCtrl::Challenge, {"TxtHelp1", "TxtBonus1"}},
        {"Portuguese", sc_MenuCtrl::Survival, {"TxtHelp2", "TxtBonus0"}},
        {"English", sc_MenuCtrl::Survival, {"TxtHelp3", "TxtBonus1"}},
        {"English", sc_MenuCtrl::Principal, {"TxtHelp3", "TxtBonus1"}},
        {"Portuguese", sc_MenuCtrl::Cities, {"TxtHelp2", "TxtBonus0"}},
    };
    for (const Case& c : cases) {
        FrontendWorld t(c.language);
        t.abreMenu();
        sc_MenuCtrl::menuAtual = c.page;
        t.tap("PlacaHelp");
        t.frames(1);
        EXPECT_EQ(t.countSound("PlacaHelp", "click"), 1u);
        EXPECT_EQ(GlobalVar::menuAtual, c.page);
        t.seconds(0.1);
        EXPECT_EQ(t.world.sceneName(), "Menu01") << "help opens 0.2 s after the tap";
        t.seconds(0.15);
        ASSERT_EQ(t.world.sceneName(), "MenuHelp");
        EXPECT_EQ(textosMostrados(t), c.shown) << c.language << " page " << c.page;
        // The pictures' captions are all in the same language.
        const bool pt = std::string(c.language) == "Portuguese";
        std::set<std::string> legendas;
        // The length limit keeps the long help and bonus texts out of the set, and a set makes
        // count() give 0 or 1 for a caption.
        for (const ScreenText& s : visibleTexts(t.world, kReferenceView))
            if (s.text.size() < 40) legendas.insert(s.text);
        for (const char* l : {"Botão do semáforo", "aberto: passa", "fechado: para", "Barra de tempo", "Cancela"})
            EXPECT_EQ(legendas.count(l), pt ? 1u : 0u) << l;
        for (const char* l : {"A light's button", "open: go", "closed: stop", "Countdown bar", "Barrier"})
            EXPECT_EQ(legendas.count(l), pt ? 0u : 1u) << l;
    }
}

TEST(Help, TheTextsExplainTheWholeGameInBothLanguages) {
    // Each topic a player needs, as the words each language's text must use for it.
    struct Topic {
        const char* pt;
        const char* en;
    };
    const Topic topics[] = {
        {"semáforo", "traffic light"},
        {"fechá-lo", "close"},
        {"abri-lo", "open"},
        {"batem", "crash"},
        {"ponto", "score"},
        {"emergência", "emergency"},
        {"barra", "bar"},
        {"cancela", "barrier"},
        {"trem", "train"},
        {"DESAFIO", "CHALLENGE"},
        {"SOBREVIVA", "SURVIVAL"},
        {"pausa", "pauses"},
    };
    for (int page = 0; page < 2; ++page) {
        // Texts come in pairs: page 0 gives 0 in Portuguese and 1 in English, page 1 gives 2 and
        // 3. The search is a plain substring match with case counted, so "close" is also found in
        // "closed".
        const std::string& pt = helptexts::ajuda(page * 2);
        const std::string& en = helptexts::ajuda(page * 2 + 1);
        for (const Topic& tp : topics) {
            EXPECT_NE(pt.find(tp.pt), std::string::npos) << "Portuguese help " << page * 2 << " lacks " << tp.pt;
            EXPECT_NE(en.find(tp.en), std::string::npos) << "English help " << page * 2 + 1 << " lacks " << tp.en;
        }
    }
    EXPECT_NE(helptexts::ajuda(0).find("24 níveis"), std::string::npos);
    EXPECT_NE(helptexts::ajuda(1).find("24 levels"), std::string::npos);
    EXPECT_NE(helptexts::ajuda(3).find("countdown switch"), std::string::npos);
    for (const auto& [i, words] : {std::pair{0, "BÔNUS DE TEMPO"}, std::pair{1, "TIME BONUS"}}) {
        EXPECT_NE(helptexts::bonus(i).find(words), std::string::npos);
        EXPECT_NE(helptexts::bonus(i).find("6"), std::string::npos);
        EXPECT_NE(helptexts::bonus(i).find("99"), std::string::npos);
        EXPECT_NE(helptexts::bonus(i).find("20"), std::string::npos);
    }
}

TEST(Help, APressAnywhereOrEscapeReturnsToTheMenuWithAClick) {
    for (const char* how : {"press", "tap", "escape"}) {
        FrontendWorld t;
        t.abreMenu();
        // Going to Challenge first shows that the menu reopens on the page left and not just on
        // its start page.
        t.tap("PlacaChallenge");
        t.frames(40);
        t.tap("PlacaHelp");
        t.seconds(0.3);
        ASSERT_EQ(t.world.sceneName(), "MenuHelp");
        if (std::string(how) == "press") t.press();
        if (std::string(how) == "tap") t.tap("HelpCtrl");  // far from the back sign
        if (std::string(how) == "escape") t.key(Key::Escape);
        t.frames(1);
        EXPECT_EQ(t.countSound("PlacaHelpBack", "click"), 1u) << how;
        // 0.15 s plus the frame before is still short of the 0.2 s delay; another 0.1 s passes it.
        t.seconds(0.15);
        EXPECT_EQ(t.world.sceneName(), "MenuHelp") << how;
        t.seconds(0.1);
        ASSERT_EQ(t.world.sceneName(), "Menu01") << how;
        t.frames(1);
        EXPECT_EQ(sc_MenuCtrl::menuAtual, sc_MenuCtrl::Challenge) << "the menu reopens on the page left";
    }
}

TEST(Help, TheBackgroundShowsTheCurrentCity) {
    for (int city = 1; city <= 6; ++city) {
        FrontendWorld t;
        t.estadoInicial();
        // Set before the load because the background is read with no frame run in between; city 1
        // uses entry 0.
        GlobalVar::numCidadeAtual = city;
        t.world.loadSceneNow("MenuHelp");
        auto* bg = t.comp<sc_ChangeBG>("ChangeBG");
        EXPECT_EQ(bg->background->sprite, bg->backgrounds[static_cast<size_t>(city - 1)]);
    }
}

TEST(MoreGames, OpensThePublishersStorePageTwoSecondsLaterAndChangesNothingElse) {
    FrontendWorld t;
    t.abreMenu();
    t.tap("PlacaSurvival");
    t.frames(40);
    t.limpaTrace();
    t.tap("PlacaMore");
    t.seconds(1.9);
    EXPECT_TRUE(t.platform.openedURLs.empty());
    t.seconds(0.15);
    EXPECT_EQ(t.platform.openedURLs, std::vector<std::string>{"market://search?q=pub:Tarvelo"});
    // The whole flow holds just this one entry, so a save, an advert, a scene load or a quit would
    // fail the test.
    EXPECT_EQ(t.fluxo(), std::vector<std::string>{"uri:market://search?q=pub:Tarvelo"});
    EXPECT_EQ(t.countSound("PlacaMore", "click"), 1u);
    EXPECT_EQ(t.world.sceneName(), "Menu01");
    EXPECT_EQ(sc_MenuCtrl::menuAtual, sc_MenuCtrl::Survival);
}

TEST(ExitSign, EscapeLeavesOnlyOnceTheSignHasBeenUpOneAndAHalfSeconds) {
    FrontendWorld t;
    t.abreMenu();
    EXPECT_FALSE(sc_PlacaExit::canExit);
    t.seconds(0.5);
    t.key(Key::Escape);  // too early
    t.seconds(0.5);
    EXPECT_FALSE(t.world.quitRequested());
    // An accepted press quits after 1 s, so one taken at 0.5 s would have quit by 1.5 s; no quit
    // at 1.6 s proves it was ignored.
    t.seconds(0.6);
    EXPECT_FALSE(t.world.quitRequested());
    EXPECT_TRUE(sc_PlacaExit::canExit) << "the sign's own 1.5 s timer";
    t.limpaTrace();
    t.key(Key::Escape);
    t.frames(1);
    EXPECT_EQ(t.countSound("PlacaExit", "click"), 1u);
    EXPECT_EQ(t.fluxo(), std::vector<std::string>{"ad:show"});
    t.seconds(0.95);
    EXPECT_FALSE(t.world.quitRequested());
    t.seconds(0.1);
    EXPECT_TRUE(t.world.quitRequested());
    EXPECT_EQ(t.fluxo(), (std::vector<std::string>{"ad:show", "quit"}));
}

TEST(ExitSign, APressThatFindsCanExitClearSetsIt1Point5SecondsLater) {
    FrontendWorld t;
    t.abreMenu();
    // The wait lets the sign's own 1.5 s timer run out, so only the key press below can set the
    // flag again.
    t.seconds(2.0);
    sc_PlacaExit::canExit = false;  // as after going back a page
    // With canExit clear the press does not leave; it starts another 1.5 s wait, checked at 1.4 s
    // and 1.55 s.
    t.key(Key::Escape);
    t.seconds(1.4);
    EXPECT_FALSE(sc_PlacaExit::canExit);
    EXPECT_FALSE(t.world.quitRequested());
    t.seconds(0.15);
    EXPECT_TRUE(sc_PlacaExit::canExit);
}

TEST(ExitSign, ATapAlwaysLeavesWithAnAdvertFirst) {
    FrontendWorld t;
    t.abreMenu();
    // The flag must still be clear here, or the test would not show that a tap leaves without
    // waiting for it.
    ASSERT_FALSE(sc_PlacaExit::canExit);
    t.limpaTrace();
    t.tap("PlacaExit");
    t.frames(1);
    EXPECT_EQ(t.fluxo(), std::vector<std::string>{"ad:show"});
    t.seconds(1.05);
    EXPECT_EQ(t.fluxo(), (std::vector<std::string>{"ad:show", "quit"}));
}

TEST(ExitSign, CanExitCarriesOverToTheNextVisitUntilTheNewSignsTimer) {
    FrontendWorld t;
    t.abreMenu();
    t.seconds(2.0);
    // canExit is static and survives scene loads. The test runs no frame before the check, so the
    // true value can only come from the first visit.
    t.world.loadSceneNow("MenuHelp");
    t.world.loadSceneNow("Menu01");
    EXPECT_TRUE(sc_PlacaExit::canExit);
    t.key(Key::Escape);
    t.seconds(1.1);
    EXPECT_TRUE(t.world.quitRequested());
}

TEST(EndScreen, TheBackKeyIsIgnoredForTheFirstOneAndAHalfSeconds) {
    FrontendWorld t;
    t.world.loadSceneNow("Fim");
    auto* fim = t.comp<sc_EndGame>("EndGame");
    t.seconds(1.0);
    t.key(Key::Escape);
    // A press taken at 1 s would quit at 2.5 s, so the wait to 4 s shows it was dropped and not
    // just delayed.
    t.seconds(3.0);
    EXPECT_FALSE(t.world.quitRequested());
    EXPECT_EQ(t.countSound("EndGame", "key"), 0u);
    EXPECT_TRUE(fim->canExit);
    t.key(Key::Escape);
    t.frames(1);
    EXPECT_EQ(t.countSound("EndGame", "key"), 1u);
    t.seconds(1.4);
    EXPECT_FALSE(t.world.quitRequested());
    t.seconds(0.15);
    EXPECT_TRUE(t.world.quitRequested());
}

TEST(EndScreen, TheButtonsQuitAndThePlayButtonOpensTheStoreFirst) {
    struct Case {
        const char* button;
        std::vector<std::string> flow;
        double quitAt;
    };
    const Case cases[] = {
        {"BtExit", {"quit"}, 1.5},
        {"BtPlay", {"uri:" + sc_EndGame::linkLoja(), "quit"}, 2.5},
    };
    EXPECT_EQ(sc_EndGame::linkLoja(), std::string("market://details?id=") + GW_STORE_APP_ID);
    for (const Case& c : cases) {
        FrontendWorld t;
        t.world.loadSceneNow("Fim");
        // The buttons are pressed after a single frame, so the 1.5 s wait that holds back the key
        // does not apply to them.
        t.frames(1);
        t.limpaTrace();
        t.button(c.button);
        t.frames(1);
        EXPECT_EQ(t.countSound("EndGame", "key"), 1u) << c.button;
        t.seconds(c.quitAt - 0.1);
        EXPECT_FALSE(t.world.quitRequested()) << c.button;
        t.seconds(0.15);
        EXPECT_TRUE(t.world.quitRequested()) << c.button;
        EXPECT_EQ(t.fluxo(), c.flow) << c.button;
    }
}

TEST(Help, TheTextsTheBackSignAndTheCityPictureDoNotCoverOneAnother) {
    FrontendWorld t;
    t.estadoInicial();
    t.world.loadSceneNow("MenuHelp");
    t.frames(1);
    const Resolution sz = t.world.screenSize();
    auto caixa = [&](const char* n) { return t.comp<UiRect>(n)->screenRect(sz.width, sz.height); };
    // The back sign's board as the camera draws it.
    Camera* cam = t.comp<Camera>("Main Camera");
    GameObject* placa = t.obj("PlacaHelpBack");
    const Vec3 meia = placa->getComponent<BoxCollider>()->size() * 0.5f;
    const Vec3 a = cam->worldToScreenPoint(placa->transform().transformPoint(Vec3(-meia.x, meia.y, 0)));
    const Vec3 b = cam->worldToScreenPoint(placa->transform().transformPoint(Vec3(meia.x, -meia.y, 0)));
    // Screen points count y from the bottom and the UI rectangles from the top, so y is turned
    // over: on a screen 480 high, corners at 440 and 400 give a top of 40 and a height of 40.
    const Rect voltar{std::min(a.x, b.x), sz.height - std::max(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
    // Strict comparisons let rectangles that only touch pass: one ending at x = 10 and one
    // starting there do not overlap.
    auto cruzam = [](const Rect& p, const Rect& q) {
        return p.x < q.x + q.width && q.x < p.x + p.width && p.y < q.y + q.height && q.y < p.y + p.height;
    };
    const Rect tela{0, 0, static_cast<float>(sz.width), static_cast<float>(sz.height)};
    for (const char* ajuda : {"TxtHelp0", "TxtHelp1", "TxtHelp2", "TxtHelp3"})
        for (const char* bonus : {"TxtBonus0", "TxtBonus1"}) {
            // The loops take every pairing, also of texts hidden in the current language, because
            // another language or page may show them.
            const Rect h = caixa(ajuda), bo = caixa(bonus);
            EXPECT_FALSE(cruzam(h, bo)) << ajuda << " and " << bonus;
            EXPECT_FALSE(cruzam(h, voltar)) << ajuda << " and the back sign";
            EXPECT_FALSE(cruzam(bo, voltar)) << bonus << " and the back sign";
            EXPECT_FALSE(cruzam(h, caixa("Fundo"))) << ajuda << " and the city picture";
            for (const Rect& r : {h, bo, voltar})
                EXPECT_TRUE(tela.contains(Vec2(r.x, r.y)) && tela.contains(Vec2(r.x + r.width, r.y + r.height)));
        }
    // The pictures and their captions stand in their own column, clear of the texts and the sign.
    int figuras = 0;
    for (GameObject* o : t.world.objects()) {
        const std::string n = o->name();
        // rfind with position 0 tests for a name that begins with "Legenda"; captions and pictures
        // go on, the rest are skipped. "Fundo" is skipped too, having been checked against the
        // help texts above.
        if (n.rfind("Legenda", 0) != 0 && !o->getComponent<UiImage>()) continue;
        if (n == "Fundo") continue;
        ++figuras;
        const Rect r = o->getComponent<UiRect>()->screenRect(sz.width, sz.height);
        EXPECT_TRUE(tela.contains(Vec2(r.x, r.y)) && tela.contains(Vec2(r.x + r.width, r.y + r.height))) << n;
        EXPECT_FALSE(cruzam(r, voltar)) << n;
        for (const char* texto : {"TxtHelp0", "TxtHelp1", "TxtHelp2", "TxtHelp3", "TxtBonus0", "TxtBonus1"})
            EXPECT_FALSE(cruzam(r, caixa(texto))) << n << " and " << texto;
    }
    // Without a minimum count the loop would also pass if it matched no object at all.
    EXPECT_GE(figuras, 8);
}
