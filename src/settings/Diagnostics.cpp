/*
 * Builds three objects in the world, for video set-up, a frame rate text and a resolution overlay;
 * each gets its script component here, and the caller receives the object.
 */
#include "settings/Diagnostics.h"

#include "platform/Render.h"
#include "platform/World.h"
#include "settings/sc_ChecaResolucao.h"
#include "settings/sc_FrameRate.h"
#include "settings/sc_InitVideo.h"

GameObject* addVideoSetup(World& w) {
    GameObject* o = w.createObject("InitVideo");
    o->addComponent<sc_InitVideo>();
    return o;
}

GameObject* addFrameRateMeter(World& w) {
    GameObject* o = w.createObject("FrameRate");
    auto* r = o->addComponent<UiRect>();
    r->anchor = Vec2(1.0f, 0.0f);  // top right, clear of the score panel
    r->size = Vec2(220.0f, 40.0f);
    r->offset = Vec2(-120.0f, 26.0f);
    auto* t = o->addComponent<UiText>();
    t->fontSize = 26;
    // Right alignment keeps the text's right edge in place when its length changes.
    t->align = UiText::Align::Right;
    t->material.color = Color::white();
    o->addComponent<sc_FrameRate>();
    return o;
}

GameObject* addResolutionOverlay(World& w) {
    GameObject* o = w.createObject("ChecaResolucao");
    o->addComponent<sc_ChecaResolucao>();
    return o;
}
