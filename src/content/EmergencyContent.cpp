#include "content/EmergencyContent.h"

#include <functional>

#include "content/Procedural.h"
#include "content/Vehicles.h"
#include "core/sc_BonusAdd.h"
#include "core/sc_Fantasma.h"
#include "core/sc_StarsBonus.h"
#include "core/sc_TimeBar.h"
#include "devices/sc_CruzOnOff.h"
#include "devices/sc_PiscaCruzEmergency.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "platform/World.h"
#include "traffic/sc_LuzesAmbulancia.h"
#include "traffic/sc_LuzesBombeiro.h"
#include "traffic/sc_LuzesPolicia.h"
#include "traffic/sc_RotuloEmergencia.h"

namespace emergency {

namespace {

constexpr Color kWhite{0.95f, 0.95f, 0.93f, 1};
constexpr Color kRed{0.85f, 0.08f, 0.06f, 1};
constexpr Color kBlue{0.1f, 0.2f, 0.75f, 1};
constexpr Color kNavy{0.08f, 0.1f, 0.25f, 1};

// Slots of the body model (see vehicles::BodySpec): 0 the paint, then glass, tyre, lamp, and the
// body colour in the last slot, so that the paint only changes a trim part.
enum Slot { Paint = vehicles::kPaintSlot, Glass = 1, Tyre = 2, Lamp = 3, Casco = 4 };

void headlamps(proc::MeshBuilder& m, float halfWidth, float y, float front) {
    for (float x : {-halfWidth + 0.18f, halfWidth - 0.18f}) m.box(Lamp, Vec3(x, y, front), Vec3(0.2f, 0.1f, 0.04f));
}

// A roof lamp: a small glowing box with a point light that the body's light script switches.
Light* roofLight(World& w, GameObject* body, const std::string& name, const Vec3& at, Color colour) {
    GameObject* o = w.createObject(name, body);
    o->transform().setLocalPosition(at);
    // One lamp model for every lamp (meshes never change once made; the colour is the material's).
    static const std::shared_ptr<const Mesh> lamp =
        proc::MeshBuilder(1).box(0, Vec3(0), Vec3(0.3f, 0.14f, 0.22f)).build();
    MeshRenderer* r = proc::addMesh(o, lamp, {colour});
    r->materials[0].setColor("_EmissionColor", colour);
    auto* l = o->addComponent<Light>();
    l->color = colour;
    l->intensity = 2.0f;
    l->range = 4.0f;
    return l;
}

// Markings on a separate model, so they keep their colours whatever the paint. Each kind of
// vehicle makes its model once and its vehicles share it (meshes never change once made).
std::shared_ptr<const Mesh> markingsModel(const std::function<void(proc::MeshBuilder&)>& shape) {
    proc::MeshBuilder m(1);
    shape(m);
    return m.build();
}
void markings(World& w, GameObject* body, const std::shared_ptr<const Mesh>& model, Color colour) {
    GameObject* o = w.createObject("Sinalizacao", body);
    proc::addMesh(o, model, {colour});
}

struct EmergencyBody {
    vehicles::BodySpec spec;
    std::function<void(World&, GameObject*)> extras;  // lights and markings
    const char* rotuloPt = "";                        // the name tag beside its countdown bar
    const char* rotuloEn = "";
    Color placa = kNavy;
};

std::vector<EmergencyBody> makeBodies() {
    std::vector<EmergencyBody> out;
    {
        EmergencyBody b;  // a tall white van with a red cross and stripe
        b.spec.name = kAmbulancia;
        b.rotuloPt = "AMBULÂNCIA";
        b.rotuloEn = "AMBULANCE";
        b.placa = Color(0.75f, 0.06f, 0.05f, 0.9f);
        b.spec.size = Vec3(1.25f, 1.6f, 3.0f);
        b.spec.shape = [](proc::MeshBuilder& m) {
            m.box(Casco, Vec3(0, 0.95f, -0.25f), Vec3(1.25f, 1.3f, 2.5f));
            m.box(Casco, Vec3(0, 0.6f, 1.25f), Vec3(1.2f, 0.7f, 0.5f));
            m.box(Glass, Vec3(0, 1.1f, 1.02f), Vec3(1.1f, 0.4f, 0.06f));
            m.box(Paint, Vec3(0, 0.3f, 0), Vec3(1.27f, 0.12f, 3.0f));  // bumpers and sill
            headlamps(m, 0.6f, 0.6f, 1.5f);
        };
        b.spec.colors = vehicles::paleta(kRed, kWhite);
        b.spec.wheels = {0.56f, 1.0f, -1.0f, 0.26f};
        b.extras = [](World& w, GameObject* body) {
            static const std::shared_ptr<const Mesh> cruz = markingsModel([](proc::MeshBuilder& m) {
                for (float x : {-0.63f, 0.63f}) {
                    m.box(0, Vec3(x, 1.05f, -0.4f), Vec3(0.02f, 0.6f, 0.18f));
                    m.box(0, Vec3(x, 1.05f, -0.4f), Vec3(0.02f, 0.18f, 0.6f));
                    m.box(0, Vec3(x, 0.62f, -0.25f), Vec3(0.02f, 0.1f, 2.5f));
                }
            });
            markings(w, body, cruz, kRed);
            auto* luz = body->addComponent<sc_LuzesAmbulancia>();
            luz->luz = roofLight(w, body, "LuzTeto", Vec3(0, 1.67f, 0.7f), kRed);
        };
        out.push_back(std::move(b));
    }
    {
        EmergencyBody b;  // a long red fire engine with a ladder and a row of roof lamps
        b.spec.name = kBombeiro;
        b.rotuloPt = "BOMBEIROS";
        b.rotuloEn = "FIRE";
        b.placa = Color(0.85f, 0.35f, 0.02f, 0.9f);
        b.spec.size = Vec3(1.35f, 1.7f, 4.0f);
        b.spec.shape = [](proc::MeshBuilder& m) {
            m.box(Casco, Vec3(0, 0.95f, 1.45f), Vec3(1.35f, 1.3f, 1.1f));   // cab
            m.box(Casco, Vec3(0, 0.85f, -0.55f), Vec3(1.35f, 1.1f, 2.9f));  // body
            m.box(Glass, Vec3(0, 1.25f, 2.0f), Vec3(1.2f, 0.45f, 0.06f));
            m.box(Paint, Vec3(0, 0.3f, 0), Vec3(1.37f, 0.14f, 4.0f));  // bumpers and sill
            headlamps(m, 0.65f, 0.6f, 2.0f);
        };
        b.spec.colors = vehicles::paleta(Color(0.9f, 0.9f, 0.9f), kRed);
        b.spec.wheels = {0.6f, 1.4f, -1.3f, 0.3f};
        b.extras = [](World& w, GameObject* body) {
            static const std::shared_ptr<const Mesh> escada = markingsModel([](proc::MeshBuilder& m) {
                for (float x : {-0.35f, 0.35f}) m.box(0, Vec3(x, 1.48f, -0.55f), Vec3(0.06f, 0.06f, 2.8f));
                for (int i = 0; i < 7; ++i)
                    m.box(0, Vec3(0, 1.48f, -1.85f + 0.43f * static_cast<float>(i)), Vec3(0.7f, 0.05f, 0.05f));
                for (float x : {-0.68f, 0.68f}) m.box(0, Vec3(x, 0.7f, -0.55f), Vec3(0.02f, 0.12f, 2.9f));
            });
            markings(w, body, escada, Color(0.85f, 0.85f, 0.8f));
            auto* luzes = body->addComponent<sc_LuzesBombeiro>();
            int k = 0;
            for (float x : {-0.45f, -0.15f, 0.15f, 0.45f}) {
                const Color c = k % 2 ? Color(1.0f, 0.55f, 0.05f) : kRed;
                luzes->luzes.emplace_back(roofLight(w, body, "LuzTeto" + std::to_string(k), Vec3(x, 1.67f, 1.45f), c));
                ++k;
            }
        };
        out.push_back(std::move(b));
    }
    {
        EmergencyBody b;  // a dark blue saloon with white doors and a red and a blue lamp
        b.spec.name = kPolicia;
        b.rotuloPt = "POLÍCIA";
        b.rotuloEn = "POLICE";
        b.placa = Color(0.08f, 0.18f, 0.6f, 0.9f);
        b.spec.size = Vec3(1.15f, 1.1f, 2.8f);
        b.spec.shape = [](proc::MeshBuilder& m) {
            m.box(Casco, Vec3(0, 0.42f, 0), Vec3(1.15f, 0.45f, 2.8f));
            m.box(Glass, Vec3(0, 0.82f, -0.1f), Vec3(1.0f, 0.36f, 1.4f));
            m.box(Paint, Vec3(0, 0.45f, -0.05f), Vec3(1.17f, 0.3f, 1.2f));  // the doors
            headlamps(m, 0.57f, 0.5f, 1.4f);
        };
        b.spec.colors = vehicles::paleta(kWhite, kNavy);
        b.spec.wheels = {0.52f, 0.9f, -0.9f, 0.23f};
        b.extras = [](World& w, GameObject* body) {
            auto* luzes = body->addComponent<sc_LuzesPolicia>();
            luzes->luzes[0] = roofLight(w, body, "LuzTeto0", Vec3(-0.25f, 1.08f, -0.1f), kRed);
            luzes->luzes[1] = roofLight(w, body, "LuzTeto1", Vec3(0.25f, 1.08f, -0.1f), kBlue);
        };
        out.push_back(std::move(b));
    }
    return out;
}

GameObject* buildEmergencyBody(World& w, const EmergencyBody& b) {
    GameObject* body = vehicles::buildVehicleBody(w, b.spec);  // with wheels, paint and shadow
    if (b.extras) b.extras(w, body);
    addBarAndBonus(w, body, b.spec.size.y + 0.9f);
    // Beside the right end of the bar (4.5 units wide), so the bar stays in full view.
    addRotulo(body, Vec3(0, b.spec.size.y + 0.9f, 0), 2.6f, b.rotuloPt, b.rotuloEn, b.placa);
    return body;
}

}  // namespace

void registerEmergencyVehicles(World& w) {
    registerFantasma(w);
    std::vector<std::string> names;
    for (EmergencyBody& b : makeBodies()) {
        names.push_back(b.spec.name);
        w.registerTemplate(b.spec.name, [b](World& world) { return buildEmergencyBody(world, b); });
    }
    w.registerFolder(kFolder, names);
}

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
    sp->size = Vec2(4.5f, 0.8f);  // about a road's width: readable from the city camera
    sp->color = Color::green();
    proc::addSound(bar, "barwarn");
    auto* tb = bar->addComponent<sc_TimeBar>();
    tb->fantasma = Template{kFantasma};

    GameObject* bt = w.createObject("BtBonus", body);
    bt->transform().setLocalPosition(Vec3(0, height + 1.6f, 0));
    auto* bsp = bt->addComponent<SpriteRenderer>();
    bsp->sprite = proc::bonusButtonSprite();
    bsp->size = Vec2(2.2f, 2.2f);
    bsp->billboard = true;
    // The tap target: a trigger, so that it never pushes or stops anything.
    auto* col = bt->addComponent<SphereCollider>();
    col->setTrigger(true);
    col->setRadius(1.1f);
    proc::addSound(bt, "accept");
    bt->addComponent<sc_BonusAdd>();
}

void addRotulo(GameObject* o, const Vec3& anchor, float side, const std::string& pt, const std::string& en,
               Color plate) {
    // On the object itself: a vehicle made and destroyed all game long adds no objects of its own.
    auto* caixa = o->addComponent<UiRect>();
    caixa->size = Vec2(120.0f, 26.0f);  // its script fits the width to the text shown
    caixa->setEnabled(false);           // placed and shown by its script from its first frame on
    // One plate picture per kind of vehicle, shared by its vehicles (pictures never change once made).
    struct Plate {
        std::string en;
        Color colour;
        SpriteRef picture;
    };
    static std::vector<Plate> plates;
    SpriteRef picture;
    for (const Plate& p : plates)
        if (p.en == en && p.colour == plate) picture = p.picture;
    if (!picture) {
        picture = proc::solidSprite("RotuloEmergencia" + en, 120, 26, plate, Color{1, 1, 1, 0.9f}, 2);
        plates.push_back({en, plate, picture});
    }
    o->addComponent<UiImage>()->sprite = picture;
    auto* txt = o->addComponent<UiText>();
    txt->fontSize = 18;
    txt->material.name = "TextoPlaca";
    txt->material.color = Color::white();
    auto* s = o->addComponent<sc_RotuloEmergencia>();
    s->textoPt = pt;
    s->textoEn = en;
    s->ancora = anchor;
    s->lado = side;
    s->caixa = caixa;
    s->texto = txt;
}

GameObject* addStarsBonus(World& w, GameObject* panel) {
    GameObject* o = w.createObject("StarsBonus", panel);
    auto* r = o->addComponent<UiRect>();
    r->anchor = Vec2(1.0f, 0.0f);
    r->offset = Vec2(-120.0f, 120.0f);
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
    box->setTrigger(true);
    box->setSize(triggerSize);
    // The sprite sits where the player looks (by the junction), the trigger where the vehicles pass.
    o->transform().setPosition(spritePos);
    box->setCenter(o->transform().inverseTransformPoint(triggerPos));
    auto* sp = o->addComponent<SpriteRenderer>();
    sp->sprite = proc::warningCrossSprite();
    sp->size = Vec2(3.5f, 3.5f);
    sp->billboard = true;
    sp->setEnabled(false);
    auto* cruz = o->addComponent<sc_PiscaCruzEmergency>();
    // The cross alone reads as a hospital sign: the tag says an emergency vehicle is coming.
    addRotulo(o, Vec3(0), 2.0f, "EMERGÊNCIA", "EMERGENCY", Color(0.75f, 0.06f, 0.05f, 0.9f));
    cruz->rotulo = o->getComponent<sc_RotuloEmergencia>();
    cruz->rotulo->mostra = false;
    return cruz;
}

GameObject* addCruzOnOff(World& w, const std::vector<sc_PiscaCruzEmergency*>& cruzes) {
    GameObject* o = w.createObject("CruzOnOff");
    auto* sw = o->addComponent<sc_CruzOnOff>();
    for (auto* c : cruzes) sw->cruzes.emplace_back(c);
    return o;
}

}  // namespace emergency
