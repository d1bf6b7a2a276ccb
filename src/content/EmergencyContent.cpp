#include "content/EmergencyContent.h"

#include "content/Procedural.h"
#include "core/sc_BonusAdd.h"
#include "core/sc_Fantasma.h"
#include "core/sc_StarsBonus.h"
#include "core/sc_TimeBar.h"
#include "devices/sc_CruzOnOff.h"
#include "devices/sc_PiscaCruzEmergency.h"

namespace emergency {

void registerFantasma(World& w) {
    w.registerTemplate(kFantasma, [](World& world) {
        GameObject* o = world.createObject(kFantasma);
        auto* sp = o->addComponent<SpriteRenderer>();
        sp->sprite = proc::ghostSprite();
        sp->size = Vec2(2.4f, 3.0f);
        o->addComponent<sc_Fantasma>();
        return o;
    });
}

void addBarAndBonus(World& w, GameObject* body, float height) {
    GameObject* bar = w.createObject("BarraTempo", body);
    bar->transform().setLocalPosition(Vec3(0, height, 0));
    auto* sp = bar->addComponent<SpriteRenderer>();
    sp->sprite = proc::barSprite();
    sp->size = Vec2(2.0f, 0.25f);
    sp->color = Color::green();
    proc::addSound(bar, "barwarn");
    auto* tb = bar->addComponent<sc_TimeBar>();
    tb->fantasma = Template{kFantasma};

    GameObject* bt = w.createObject("BtBonus", body);
    bt->transform().setLocalPosition(Vec3(0, height + 0.55f, 0));
    auto* bsp = bt->addComponent<SpriteRenderer>();
    bsp->sprite = proc::bonusButtonSprite();
    bsp->size = Vec2(0.7f, 0.7f);
    bsp->billboard = true;
    // The tap target: a trigger, so that it never pushes or stops anything.
    auto* col = bt->addComponent<SphereCollider>();
    col->isTrigger = true;
    col->radius = 0.6f;
    proc::addSound(bt, "accept");
    bt->addComponent<sc_BonusAdd>();
}

GameObject* addStarsBonus(World& w, GameObject* panel) {
    GameObject* o = w.createObject("StarsBonus", panel);
    auto* r = o->addComponent<UiRect>();
    r->anchor = Vec2(1.0f, 0.0f);
    r->offset = Vec2(-150.0f, 170.0f);
    r->size = Vec2(96.0f, 96.0f);
    auto* img = o->addComponent<UiImage>();
    img->sprite = proc::starSprite(1);
    proc::addSound(o, "star");
    auto* st = o->addComponent<sc_StarsBonus>();
    for (int k = 1; k <= 8; ++k) st->sprite[static_cast<size_t>(k)] = proc::starSprite(k);
    return o;
}

sc_PiscaCruzEmergency* addCruz(World& w, const std::string& name, const Vec3& spritePos, const Vec3& triggerPos,
                               const Vec3& triggerSize, float yawDegrees) {
    GameObject* o = w.createObject(name);
    o->setTag("CruzEmergencia");
    o->transform().setRotation(gwmath::fromEuler(Vec3(0, yawDegrees, 0)));
    auto* box = o->addComponent<BoxCollider>();
    box->isTrigger = true;
    box->size = triggerSize;
    // The sprite sits where the player looks (by the junction), the trigger where the vehicles pass.
    o->transform().setPosition(spritePos);
    box->center = o->transform().inverseTransformPoint(triggerPos);
    auto* sp = o->addComponent<SpriteRenderer>();
    sp->sprite = proc::warningCrossSprite();
    sp->size = Vec2(1.6f, 1.6f);
    sp->billboard = true;
    sp->setEnabled(false);
    return o->addComponent<sc_PiscaCruzEmergency>();
}

GameObject* addCruzOnOff(World& w, const std::vector<sc_PiscaCruzEmergency*>& cruzes) {
    GameObject* o = w.createObject("CruzOnOff");
    auto* sw = o->addComponent<sc_CruzOnOff>();
    for (auto* c : cruzes) sw->cruzes.emplace_back(c);
    return o;
}

}  // namespace emergency
