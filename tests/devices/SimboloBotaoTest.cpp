/*
 * Checks that the symbol on a signal button changes with its state, first for a traffic light in a
 * city scene, then for a barrier in the crossing scene. Each tap is followed by a frame, after
 * which the button must show the shared go or stop sprite.
 */
#include <gtest/gtest.h>

#include "content/Content.h"
#include "content/Procedural.h"
#include "core/GlobalVar.h"
#include "devices/sc_CancelaCtrl.h"
#include "platform/Render.h"
#include "platform/World.h"
#include "support/TestWorld.h"

namespace {
SpriteRef shapeOn(World& w, const std::string& button) {
    GameObject* b = w.find(button);
    // A missing button or symbol gives null, so the comparison fails instead of the test crashing.
    if (!b) return nullptr;
    GameObject* s = b->transform().find("Simbolo");
    return s ? s->getComponent<SpriteRenderer>()->sprite : nullptr;
}
}  // namespace

// The state of every signal button reads from its shape as well as its colour.
TEST(SimboloBotao, TheShapeFollowsALightAndABarrier) {
    TestWorld t;
    registerGameContent(t.world);
    GlobalVar::numCidadeAtual = 3;
    GlobalVar::gameMode = 1;
    t.world.loadSceneNow("Cidade01");
    t.frames(2);
    EXPECT_EQ(shapeOn(t.world, "BotaoSemaforo01"), proc::goSymbolSprite());
    t.tap("BotaoSemaforo01");
    t.frames(1);
    EXPECT_EQ(shapeOn(t.world, "BotaoSemaforo01"), proc::stopSymbolSprite());
    t.tap("BotaoSemaforo01");
    t.frames(1);
    EXPECT_EQ(shapeOn(t.world, "BotaoSemaforo01"), proc::goSymbolSprite());

    t.world.loadSceneNow("TesteCruzamento");
    t.frames(2);
    GameObject* barrier = nullptr;
    // Found by its component, so the test does not depend on the barrier's name; with several, the
    // last one is used.
    for (GameObject* o : t.world.objects())
        if (o->getComponent<sc_CancelaCtrl>()) barrier = o;
    ASSERT_NE(barrier, nullptr);
    EXPECT_EQ(shapeOn(t.world, barrier->name()), proc::goSymbolSprite());
    sc_CancelaCtrl::tremOn = true;  // a barrier lowers only while a train is under way
    t.tap(barrier->name());
    t.frames(1);
    EXPECT_EQ(shapeOn(t.world, barrier->name()), proc::stopSymbolSprite());
}
