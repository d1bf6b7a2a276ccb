// The menus driven by keys alone, as a player without a mouse (or with a gamepad, whose pad and
// A/B buttons arrive as the same keys) would drive them.
#include <gtest/gtest.h>

#include "content/Content.h"
#include "content/FrontendScenes.h"
#include "core/GlobalVar.h"
#include "devices/sc_Bloqueio.h"
#include "platform/GameObject.h"
#include "platform/World.h"
#include "support/TestWorld.h"

namespace {

struct KeyboardPlayer {
    TestWorld t;
    KeyboardPlayer() {
        registerGameContent(t.world);
        t.world.loadSceneNow(kCenaInicio);
    }
    void press(Key k) { t.pressKey(k); }
    std::string focused() const { return t.focused(); }
    bool focus(const std::string& name) { return t.tabTo(name, 20); }
};

}  // namespace

TEST(KeyboardMenus, EnterTabAndEscapeLeadFromStartUpIntoACityGameAndBack) {
    KeyboardPlayer p;
    World& w = p.t.world;
    p.t.seconds(3.5);
    p.press(Key::Enter);  // "tap anywhere" on the start-up screen: nothing there to focus
    p.t.seconds(0.5);
    ASSERT_EQ(w.sceneName(), "Menu01");

    ASSERT_TRUE(p.focus("PlacaSurvival"));
    p.press(Key::Enter);
    p.t.seconds(2);  // the poles change
    ASSERT_TRUE(p.focus("PlacaBackSurvival")) << "the Survival page's signs take the focus";
    p.press(Key::Escape);  // back to the main page, as the back key always is
    p.t.seconds(2);
    ASSERT_TRUE(p.focus("PlacaSurvival")) << "the main page again";
    p.press(Key::Enter);
    p.t.seconds(2);
    ASSERT_TRUE(p.focus("PlacaPlaySurvival"));
    p.press(Key::Enter);
    p.t.seconds(1);
    EXPECT_EQ(w.sceneName(), "Cidade01");
    EXPECT_EQ(GlobalVar::gameMode, 1);
    EXPECT_EQ(p.focused(), "") << "the menu's focus went with its scene";
}

TEST(KeyboardMenus, AFocusedLightIsTappedByEnter) {
    KeyboardPlayer p;
    World& w = p.t.world;
    p.t.seconds(3.5);
    p.press(Key::Enter);
    p.t.seconds(0.5);
    ASSERT_TRUE(p.focus("PlacaSurvival"));
    p.press(Key::Enter);
    p.t.seconds(2);
    ASSERT_TRUE(p.focus("PlacaPlaySurvival"));
    p.press(Key::Enter);
    p.t.seconds(1);
    ASSERT_EQ(w.sceneName(), "Cidade01");
    ASSERT_TRUE(p.focus("BotaoSemaforo01"));
    GameObject* zona = w.find("BotaoSemaforo01")->transform().find("Bloqueio");
    ASSERT_NE(zona, nullptr);
    auto* bloqueio = zona->getComponent<sc_Bloqueio>();
    ASSERT_NE(bloqueio, nullptr);
    const bool before = bloqueio->status;
    p.press(Key::Enter);
    p.t.frames(2);
    // The light's stop zone flips with the tap, as a finger's would.
    EXPECT_NE(bloqueio->status, before);
}
