/*
 * Hangs two camera-facing sprites above a signal button, the go or stop symbol and the patience
 * meter, and links each to the component that works with it.
 */
#include "content/SignalSymbol.h"

#include "content/Procedural.h"
#include "devices/sc_Paciencia.h"
#include "devices/sc_SimboloBotao.h"
#include "platform/Render.h"
#include "platform/World.h"

void addSignalSymbol(World& w, GameObject* button, float height) {
    GameObject* o = w.createObject("Simbolo", button);
    o->transform().setLocalPosition(Vec3(0, height, 0));
    auto* sprite = o->addComponent<SpriteRenderer>();
    sprite->billboard = true;
    sprite->size = Vec2(2.0f);
    // Starts on the arrow; the component below is given both pictures.
    sprite->sprite = proc::goSymbolSprite();
    auto* simbolo = o->addComponent<sc_SimboloBotao>();
    simbolo->simboloAberto = proc::goSymbolSprite();
    simbolo->simboloFechado = proc::stopSymbolSprite();
}

void addPatienceMeter(World& w, GameObject* button, GameObject* zone, float height) {
    GameObject* o = w.createObject("MedidorPaciencia", button);
    o->transform().setLocalPosition(Vec3(0, height, 0));
    auto* sprite = o->addComponent<SpriteRenderer>();
    sprite->billboard = true;
    sprite->sprite = proc::barSprite();
    sprite->color = Color::yellow();
    // Sits on the zone, while its meter hangs from the button. It has to exist before the sprite
    // is sized, because tamanhoMedidor is read from it.
    auto* paciencia = zone->addComponent<sc_Paciencia>();
    paciencia->medidor = sprite;
    paciencia->buzina = proc::addSound(zone, "horn");
    sprite->size = paciencia->tamanhoMedidor;
}
