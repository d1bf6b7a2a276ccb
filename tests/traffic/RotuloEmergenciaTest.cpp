// The name tag beside an emergency vehicle keeps its place on the screen from frame to frame while
// nothing it depends on moves; whatever moves, it stands where a tag set up afresh would stand.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "platform/Render.h"
#include "support/TestWorld.h"
#include "traffic/sc_RotuloEmergencia.h"

namespace {

TEST(RotuloEmergencia, FollowsEveryChangeOfItsVehicleTheCameraAndTheScreen) {
    TestWorld t;
    GameObject* rig = t.world.createObject("Rig");
    GameObject* camObj = t.world.createObject("Main Camera", rig);
    camObj->setTag("MainCamera");
    auto* cam = camObj->addComponent<Camera>();
    camObj->transform().setLocalPosition(Vec3(0, 30, -25));
    camObj->transform().setLocalRotation(gwmath::fromEuler(Vec3(50, 0, 0)));
    GameObject* veiculo = t.world.createObject("Ambulancia");
    veiculo->transform().setPosition(Vec3(4, 0, 6));
    // Each call adds one more tag with its own rectangle to the same vehicle, so a new tag shares
    // the vehicle's pose with the followed one but none of its earlier state.
    auto rotulo = [&] {
        auto* r = veiculo->addComponent<sc_RotuloEmergencia>();
        r->caixa = veiculo->addComponent<UiRect>();
        return r;
    };
    sc_RotuloEmergencia* seguido = rotulo();  // looked at every frame
    seguido->ancora = Vec3(0, 1.5f, 0);
    t.frames(1);
    // The changes pile up in this order: "back in view" only means something after the step before
    // it, which puts the vehicle at z = -40 while the camera stands near z = -20. Turning the rig
    // moves the camera in the world without touching the camera's own local pose.
    const std::vector<std::pair<const char*, std::function<void()>>> mudancas = {
        {"nothing", [] {}},
        {"vehicle moved", [&] { veiculo->transform().setPosition(Vec3(5, 0, 9)); }},
        {"vehicle turned", [&] { veiculo->transform().rotate(Vec3(0, 30, 0)); }},
        {"camera moved", [&] { camObj->transform().setLocalPosition(Vec3(2, 28, -20)); }},
        {"camera's holder turned", [&] { rig->transform().setLocalRotation(gwmath::fromEuler(Vec3(0, 10, 0))); }},
        {"field of view", [&] { cam->fieldOfView = 40.0f; }},
        {"screen size",
         [&] {
             t.platform.setScreen(Resolution{1920, 1080});
         }},
        {"anchor", [&] { seguido->ancora = Vec3(0.5f, 2.0f, 0); }},
        {"side", [&] { seguido->lado = 1.0f; }},
        {"vehicle moved behind the camera", [&] { veiculo->transform().setPosition(Vec3(0, 30, -40)); }},
        {"back in view", [&] { veiculo->transform().setPosition(Vec3(0, 0, 10)); }},
    };
    // The first Update settles the followed tag on the old situation, so the second one has to
    // notice the change by itself; a tag that wrongly kept its old place would differ from the new
    // one.
    for (const auto& [what, mudanca] : mudancas) {
        seguido->Update();
        mudanca();
        seguido->Update();
        // Anchor and side belong to each tag, and two of the changes alter them on the followed
        // tag only, so they are copied before the new tag computes its place.
        sc_RotuloEmergencia* novo = rotulo();
        novo->ancora = seguido->ancora;
        novo->lado = seguido->lado;
        novo->Update();
        const UiRect& a = *seguido->caixa.get();
        const UiRect& b = *novo->caixa.get();
        // Compared without tolerance, as both tags work from the same inputs.
        EXPECT_EQ(a.offset, b.offset) << what;
        EXPECT_EQ(a.anchor, b.anchor) << what;
        EXPECT_EQ(a.enabled(), b.enabled()) << what;
    }
}

}  // namespace
