/*
 * Registers a shuttle template and a scene whose four shuttles circle one shared closed path and
 * are counted at a gate. Both are stored as callbacks, and the scene asks for the shuttle by its
 * template name, so the two names must match.
 */
#include "content/DemoScene.h"

#include "platform/Path.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "platform/World.h"

namespace {

// Counts the shuttles that pass through its volume.
class DemoGate : public Behaviour {
public:
    int passed = 0;
    void OnTriggerEnter(Collider& other) override {
        // The tag set by the template decides what counts; other colliders pass uncounted.
        if (other.gameObject()->compareTag("Shuttle")) ++passed;
    }
};

}  // namespace

void registerDemoScene(World& w) {
    w.registerTemplate("Shuttle", [](World& world) {
        GameObject* o = world.createObject("Shuttle");
        o->setTag("Shuttle");
        o->addComponent<BoxCollider>()->setSize(Vec3(1.0f, 1.0f, 2.0f));
        o->addComponent<Rigidbody>();
        o->addComponent<PathAnimator>()->wrapMode = PathAnimator::WrapMode::Loop;
        return o;
    });
    w.registerScene("Demo", [](World& world) {
        GameObject* cam = world.createObject("Camera");
        cam->setTag("MainCamera");
        cam->addComponent<Camera>();
        cam->transform().setPosition(Vec3(0, 30, -30));
        cam->transform().lookAt(Vec3(0, 0, 0));

        GameObject* loop = world.createObject("Loop");
        Path* path = loop->addComponent<Path>();
        // The last point repeats the first, closing the square so that a looping shuttle does not
        // jump.
        path->setPoints({{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}, {-10, 0, -10}});

        GameObject* gate = world.createObject("Gate");
        gate->transform().setPosition(Vec3(10, 0, 0));
        auto* box = gate->addComponent<BoxCollider>();
        box->setTrigger(true);
        // Wide across the side at x = 10 and thin along z, the direction of travel there.
        box->setSize(Vec3(4, 4, 1));
        gate->addComponent<DemoGate>();

        for (int i = 0; i < 4; ++i) {
            GameObject* s = world.instantiate(Template{"Shuttle"});
            auto* anim = s->getComponent<PathAnimator>();
            anim->setPath(path);
            // Starts at 0, 0.25, 0.5 and 0.75; with equal speeds the shuttles keep their spacing.
            anim->passedTime = 0.25f * static_cast<float>(i);
            anim->speed = 0.1f;
        }
    });
}
