// The bodies of the folder "CarrosEmergencia" carry what the bar, the bonus button, the lights
// and the cosmetics need.
#include <gtest/gtest.h>

#include "content/EmergencyContent.h"
#include "core/sc_BonusAdd.h"
#include "core/sc_TimeBar.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "support/TestWorld.h"
#include "traffic/sc_CarColorChange.h"
#include "traffic/sc_GiraRodas.h"
#include "traffic/sc_LuzesAmbulancia.h"
#include "traffic/sc_LuzesBombeiro.h"
#include "traffic/sc_LuzesPolicia.h"
#include "traffic/sc_VeicleShadowOff.h"

// Each registered body is instantiated and inspected as a clone, since references between its
// parts have to hold in the copy that drives in the city.
TEST(EmergencyBodies, EveryBodyHasItsBarButtonLightsAndCosmetics) {
    TestWorld t;
    emergency::registerEmergencyVehicles(t.world);
    const auto bodies = t.world.loadAll(emergency::kFolder);
    ASSERT_EQ(bodies.size(), 3u);
    for (const Template& tpl : bodies) {
        GameObject* body = t.world.instantiate(tpl);
        ASSERT_NE(body, nullptr) << tpl.name;
        EXPECT_EQ(body->tag(), "Veiculo");
        GameObject* bar = body->transform().find("BarraTempo");
        GameObject* bt = body->transform().find("BtBonus");
        // These are asserted, not merely expected, because the lines below dereference both
        // children.
        ASSERT_TRUE(bar && bt) << tpl.name;
        ASSERT_NE(bar->getComponent<sc_TimeBar>(), nullptr);
        // Every body carries the ghost reference, although only an ambulance releases one when its
        // bar runs out.
        EXPECT_TRUE(bar->getComponent<sc_TimeBar>()->fantasma);
        // The button must point to the bar of its own clone; a link to another body's bar would
        // fill the wrong countdown.
        EXPECT_EQ(bt->getComponent<sc_BonusAdd>()->timeBar.get(), bar->getComponent<sc_TimeBar>());
        EXPECT_NE(bt->getComponent<Collider>(), nullptr);  // tappable

        std::vector<sc_GiraRodas*> rodas;
        // The flag includes inactive children, so a hidden wheel is counted too.
        body->getComponentsInChildren(rodas, true);
        EXPECT_EQ(rodas.size(), 4u) << tpl.name;
        EXPECT_NE(body->getComponent<sc_CarColorChange>(), nullptr);
        GameObject* sombra = body->transform().find("Sombra");
        ASSERT_NE(sombra, nullptr);
        EXPECT_NE(sombra->getComponent<sc_VeicleShadowOff>(), nullptr);
        EXPECT_NE(sombra->getComponent<SpriteRenderer>(), nullptr);

        // The ambulance has a single lamp and the other two have lists, so all are gathered here.
        // An empty list means that no light component was found, a null entry that a lamp was left
        // unassigned.
        std::vector<Light*> lights;
        if (auto* a = body->getComponent<sc_LuzesAmbulancia>()) lights.push_back(a->luz.get());
        if (auto* b = body->getComponent<sc_LuzesBombeiro>())
            for (auto& l : b->luzes) lights.push_back(l.get());
        if (auto* p = body->getComponent<sc_LuzesPolicia>())
            for (auto& l : p->luzes) lights.push_back(l.get());
        ASSERT_FALSE(lights.empty()) << tpl.name;
        for (Light* l : lights) EXPECT_NE(l, nullptr) << tpl.name;
    }
    EXPECT_NE(t.world.find("pref_Ambulancia(Clone)"), nullptr);
}
