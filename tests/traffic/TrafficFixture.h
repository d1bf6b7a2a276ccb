// Small traffic scenes for the tests: real vehicle templates, a "CarCreator" with its lane table,
// straight paths, trigger volumes and stop zones, with the physics reporting the contacts.
#pragma once

#include <string>

#include "content/Vehicles.h"
#include "devices/sc_Bloqueio.h"
#include "platform/Path.h"
#include "platform/Physics.h"
#include "support/TestWorld.h"
#include "traffic/sc_CarCreator.h"
#include "traffic/sc_CarroCTRL.h"

struct TrafficFixture : TestWorld {
    explicit TrafficFixture(uint64_t seed = 1, int ruas = 3) : TestWorld(seed) {
        vehicles::registerVehicles(world);
        World::BuildScope build(world);
        GameObject* cc = world.createObject("CarCreator");
        creator = cc->addComponent<sc_CarCreator>();
        creator->numRuas = ruas;
        creator->numSplinesPorRua.assign(static_cast<size_t>(ruas), 0);
        creator->carrosParent = Template{vehicles::kHolderTemplate};
    }

    // A straight path from `a` to `b`.
    Path* path(const std::string& name, Vec3 a, Vec3 b) {
        auto* p = world.createObject(name)->addComponent<Path>();
        p->setPoints({a, b});
        return p;
    }

    // A trigger volume with a tag, axis-aligned.
    GameObject* volume(const std::string& name, const std::string& tag, Vec3 center, Vec3 size) {
        GameObject* o = world.createObject(name);
        o->setTag(tag);
        o->transform().setPosition(center);
        auto* box = o->addComponent<BoxCollider>();
        box->setTrigger(true);
        box->setSize(size);
        return o;
    }

    // A stop zone as a light or barrier has it (an object named "Bloqueio").
    sc_Bloqueio* stopZone(Vec3 center, Vec3 size, bool closed) {
        GameObject* o = volume("Bloqueio", "Untagged", center, size);
        auto* b = o->addComponent<sc_Bloqueio>();
        b->status = closed;
        return b;
    }

    // A vehicle assembled by the spawners' own code, set up by the next frame's Start. The body
    // sits on the path itself (no lane shift) unless `shift` is given.
    sc_CarroCTRL* vehicle(Path* p, int rua, int faixa = 0, float passedTime = 0, const std::string& body = "pref_Sedan",
                          float shift = 0) {
        const Quat rot(1, 0, 0, 0);
        GameObject* holder =
            CriadorDeVeiculos::criaSuporte(world, Template{vehicles::kHolderTemplate}, rua, faixa, false, p, rot);
        holder->getComponent<PathAnimator>()->passedTime = passedTime;
        CriadorDeVeiculos::poeCorpo(world, holder, Template{body}, holder->transform().position() + Vec3(shift, 0, 0),
                                    rot);
        return holder->getComponent<sc_CarroCTRL>();
    }

    static GameObject* body(sc_CarroCTRL* c) { return c->gameObject()->transform().child(0); }
    static Vec3 front(sc_CarroCTRL* c) { return body(c)->transform().find("PontoFrente")->transform().position(); }

    sc_CarCreator* creator = nullptr;
};
