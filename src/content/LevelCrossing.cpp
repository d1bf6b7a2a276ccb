/*
 * Builds the railway and its barriers out of procedural meshes, colliders, sounds and controller
 * components, and reads their layout from a city file. A section goes from JSON through
 * parseLevelCrossing into a LevelCrossingLayout, and buildLevelCrossing turns that into one train
 * and one barrier per entry. Registration connects both steps to the city loader, once to check a
 * section and once to build it. The track's constants fix where the train and tunnels stand, while
 * the barriers stand where the layout puts them.
 */
#include "content/LevelCrossing.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "content/CityLoader.h"
#include "content/Procedural.h"
#include "content/SignalSymbol.h"
#include "devices/sc_Bloqueio.h"
#include "devices/sc_Cancela.h"
#include "devices/sc_CancelaCtrl.h"
#include "devices/sc_TremCtrl.h"
#include "platform/Audio.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "platform/World.h"

namespace crossing {

namespace {

constexpr Color kMadeira{0.42f, 0.30f, 0.18f, 1};
constexpr Color kAco{0.55f, 0.57f, 0.60f, 1};
constexpr Color kLocomotiva{0.15f, 0.35f, 0.65f, 1};
constexpr Color kVagao{0.55f, 0.18f, 0.14f, 1};
constexpr Color kEscuro{0.12f, 0.12f, 0.13f, 1};
constexpr Color kBranco{0.95f, 0.95f, 0.95f, 1};
constexpr Color kVermelho{0.85f, 0.08f, 0.08f, 1};
constexpr Color kCinza{0.35f, 0.35f, 0.37f, 1};

// The track and tunnel objects are given no position of their own, so their vertices are written
// directly in world coordinates.
void buildTrack(World& w) {
    GameObject* trilhos = w.createObject("Trilhos");
    // Half a train plus 4, so 11 + 4 = 15: the rails run from z = -51 to z = 70 and still lie
    // under the whole train when its centre is at either end of the run.
    const float margem = kTremComprimento * 0.5f + 4.0f;
    const float z0 = kTrilhoFimZ - margem, z1 = kTrilhoInicioZ + margem;
    const float comprimento = z1 - z0, meio = (z0 + z1) * 0.5f;
    proc::MeshBuilder m(2);
    m.box(1, Vec3(kTrilhoX - 0.72f, 0.12f, meio), Vec3(0.1f, 0.14f, comprimento));
    m.box(1, Vec3(kTrilhoX + 0.72f, 0.12f, meio), Vec3(0.1f, 0.14f, comprimento));
    for (float z = z0 + 0.4f; z < z1; z += 1.2f) m.box(0, Vec3(kTrilhoX, 0.04f, z), Vec3(2.4f, 0.08f, 0.35f));
    proc::addMesh(trilhos, m.build(), {kMadeira, kAco});

    // A tunnel at each end of the line: the waiting train stands inside the northern one and a
    // train that has run its course slips into the southern one before it is taken back.
    const float dentroNorte = kTrilhoInicioZ - kTremComprimento * 0.5f - 1.0f;  // the portal
    // The portals come out at z = 43 and z = -24, each 1 unit beyond the nose or tail of a train
    // standing at that end. A longer train moves them inwards and shortens the open stretch left
    // for roads.
    const float dentroSul = kTrilhoFimZ + kTremComprimento * 0.5f + 1.0f;
    struct Tunel {
        const char* nome;
        float portal, fim, face;
    };
    // `face` is the z direction in which the mouth looks out, towards the open track. With these
    // values each tunnel is 29 long: north from 43 to 72, south from -24 to -53.
    for (const Tunel& t :
         {Tunel{"TunelNorte", dentroNorte, z1 + 2.0f, -1.0f}, Tunel{"TunelSul", dentroSul, z0 - 2.0f, 1.0f}}) {
        proc::MeshBuilder tm(2);
        const float comp = std::fabs(t.fim - t.portal), centro = (t.fim + t.portal) * 0.5f;
        tm.box(0, Vec3(kTrilhoX, 2.6f, centro), Vec3(8.0f, 5.2f, comp));
        // The dark mouth, just proud of the portal face.
        tm.box(1, Vec3(kTrilhoX, 1.9f, t.portal + t.face * 0.05f), Vec3(kTremLargura + 1.2f, 3.8f, 0.12f));
        proc::addMesh(w.createObject(t.nome, trilhos), tm.build(), {Color(0.42f, 0.38f, 0.33f), kEscuro});
    }
}

// The train's own axes: length along local y (the train runs towards local -y), local z points
// down (world -y) once the train is laid on the track.
std::shared_ptr<const Mesh> trainMesh() {
    // The number given first to each box picks a colour from the list handed to addMesh: 0
    // locomotive, 1 wagon, 2 dark parts. That list must keep the same order.
    proc::MeshBuilder m(3);
    const float h = kTremAltura;  // local z of the ground is +h
    const float vagao = 6.6f, folga = 0.5f;
    // Centres fall at y = -7.7, -0.6 and 6.5, each step being a 6.6 vehicle plus a 0.5 gap. The
    // vehicles and gaps take up 20.8 of the 22 units, so changing either size means checking the
    // total against kTremComprimento.
    float y = -kTremComprimento * 0.5f + vagao * 0.5f;  // the locomotive leads, at local -y
    for (int i = 0; i < 3; ++i, y += vagao + folga) {
        const int slot = i == 0 ? 0 : 1;
        m.box(slot, Vec3(0, y, -0.1f), Vec3(kTremLargura, vagao, 2.9f));
        // The wheel blocks are 0.9 high with their centre 0.45 above the ground plane, so they end
        // exactly at local z = +h.
        for (float dy : {-2.2f, 2.2f}) m.box(2, Vec3(0, y + dy, h - 0.45f), Vec3(kTremLargura * 0.9f, 1.2f, 0.9f));
    }
    m.box(2, Vec3(0, -kTremComprimento * 0.5f + 0.8f, -1.2f), Vec3(kTremLargura * 0.7f, 1.0f, 0.6f));  // cab roof
    return m.build();
}

}  // namespace

sc_TremCtrl* buildRailway(World& w) {
    buildTrack(w);

    GameObject* trem = w.createObject("Trem");
    trem->setTag("Trem");
    // Placing the origin kTremAltura above the ground brings the mesh's local ground plane, z =
    // +h, to world y = 0. Mesh and position must keep using the same constant.
    trem->transform().setPosition(Vec3(kTrilhoX, kTremAltura, kTrilhoInicioZ));
    trem->transform().setRotation(gwmath::angleAxis(90.0f, Vec3(1, 0, 0)));  // local -y along world -z
    proc::addMesh(trem, trainMesh(), {kLocomotiva, kVagao, kEscuro});
    auto* box = trem->addComponent<BoxCollider>();
    // The size follows the train's own axes, so the length is the second number and the height the
    // third. The height is 3.78 - 0.2 = 3.58, which leaves the centred box 0.1 clear of the
    // ground.
    box->setSize(Vec3(kTremLargura, kTremComprimento, 2 * kTremAltura - 0.2f));
    trem->addComponent<Rigidbody>()->setKinematic(true);

    auto* ctrl = trem->addComponent<sc_TremCtrl>();
    ctrl->audioTrem = proc::addSound(trem, "train", true, 0.8f);
    GameObject* buzina = w.createObject("Buzina", trem);
    ctrl->buzinaTrem = proc::addSound(buzina, "horn");
    return ctrl;
}

Barrier buildBarrier(World& w, const BarrierLayout& l) {
    Barrier b;

    // The arm on its post. The post's yaw makes its local +x the lowered arm's heading.
    b.cancela = w.createObject("Cancela");
    // The board, lamps and arm below are placed relative to this post, so they turn with its yaw.
    b.cancela->transform().setPositionAndRotation(l.poste, gwmath::yaw(l.bracoYaw));
    {
        proc::MeshBuilder m(2);
        m.cylinder(0, Vec3(0, 0.8f, 0), 0.09f, 1.6f, 10);
        m.box(1, Vec3(0, 1.75f, -0.05f), Vec3(0.7f, 0.3f, 0.08f));  // lamp board
        proc::addMesh(b.cancela, m.build(), {kCinza, kEscuro});
    }
    b.braco = b.cancela->addComponent<sc_Cancela>();
    for (int i = 0; i < 2; ++i) {
        GameObject* lamp = w.createObject(i == 0 ? "FarolCancela01" : "FarolCancela02", b.cancela);
        // The board's front face is at z = -0.05 - 0.04 = -0.09. A lamp 0.06 thick, centred at
        // -0.12, rests exactly against it; the quarter turn about x makes the disc face along z.
        lamp->transform().setLocalPosition(Vec3(i == 0 ? -0.2f : 0.2f, 1.75f, -0.12f));
        proc::MeshBuilder m(1);
        m.cylinder(0, Vec3(0), 0.11f, 0.06f, 12, gwmath::angleAxis(90.0f, Vec3(1, 0, 0)));
        b.braco->farois[static_cast<size_t>(i)] = proc::addMesh(lamp, m.build(), {kVermelho});
    }
    GameObject* pivot = w.createObject("Braco", b.cancela);
    // The arm is 0.08 thick, so at this offset it spans z = 0.11 to 0.19 and swings past the post,
    // whose radius is 0.09.
    pivot->transform().setLocalPosition(Vec3(0, 1.1f, 0.15f));
    {
        // Raised, the arm points up the pivot's +y; turning it -90 degrees about z lays it
        // along +x.
        proc::MeshBuilder m(2);
        const int faixas = 6;
        // The number of stripes is fixed and their length varies: an arm of 6 has stripes of 1,
        // centred at 0.5 to 5.5. The first starts at the pivot, so the arm turns about its end and
        // not its middle.
        const float passo = l.bracoComprimento / faixas;
        for (int i = 0; i < faixas; ++i)
            m.box(i % 2, Vec3(0, passo * (static_cast<float>(i) + 0.5f), 0), Vec3(0.12f, passo, 0.08f));
        proc::addMesh(pivot, m.build(), {kBranco, kVermelho});
    }
    b.braco->bracoCancela = pivot;

    // The bell.
    GameObject* sino = w.createObject("SinoCancela");
    sino->transform().setPosition(l.sino);
    {
        proc::MeshBuilder m(1);
        m.cylinder(0, Vec3(0, 0.15f, 0), 0.15f, 0.3f, 10);
        proc::addMesh(sino, m.build(), {Color(0.8f, 0.65f, 0.2f, 1)});
    }
    AudioSource* bell = proc::addSound(sino, "bell", true, 0.7f);

    // The button with its lamp, its light and the stop zone in the lane.
    b.botao = w.createObject(l.name);
    b.botao->transform().setPosition(l.botao);
    {
        proc::MeshBuilder m(1);
        m.box(0, Vec3(0, 0.5f, 0), Vec3(1.4f, 1.0f, 1.4f));
        proc::addMesh(b.botao, m.build(), {kCinza});
    }
    auto* toque = b.botao->addComponent<BoxCollider>();  // taps land here
    // Larger than the visible 1.4 box, so a tap slightly beside the button still counts.
    toque->setSize(Vec3(2.6f, 2.0f, 2.6f));
    toque->setCenter(Vec3(0, 0.8f, 0));
    GameObject* farol = w.createObject("Farol", b.botao);
    farol->transform().setLocalPosition(Vec3(0, 1.1f, 0));
    {
        proc::MeshBuilder m(1);
        m.box(0, Vec3(0), Vec3(1.1f, 0.2f, 1.1f));
        proc::addMesh(farol, m.build(), {Color(0.9f, 0.9f, 0.9f, 1)});
    }
    addSignalSymbol(w, b.botao, 1.9f);
    GameObject* luz = w.createObject("LuzBotao", b.botao);
    luz->transform().setLocalPosition(Vec3(0, 1.6f, 0));
    auto* light = luz->addComponent<Light>();
    light->range = 3.0f;
    light->intensity = 1.5f;

    GameObject* zona = w.createObject("Bloqueio", b.botao);
    // The layout gives the zone in world coordinates, so its world pose is set here, unlike the
    // lamp and light, which are placed relative to the button.
    zona->transform().setPositionAndRotation(l.bloqueioCentro, gwmath::yaw(l.bloqueioYaw));
    auto* gatilho = zona->addComponent<BoxCollider>();
    // A trigger reports what overlaps it without physically blocking it.
    gatilho->setTrigger(true);
    gatilho->setSize(l.bloqueioTamanho);
    zona->addComponent<sc_Bloqueio>();
    addPatienceMeter(w, b.botao, zona, 3.4f);

    // The controller comes last because it is handed the light, arm and bell made above.
    b.ctrl = b.botao->addComponent<sc_CancelaCtrl>();
    b.ctrl->ltButton = light;
    b.ctrl->cancela = b.braco;
    b.ctrl->audioArrancada = proc::addSound(b.botao, "pullaway");
    b.ctrl->sinoCancela = bell;
    return b;
}

namespace {

using nlohmann::json;

using city::JsonReader;

}  // namespace

LevelCrossingLayout parseLevelCrossing(const json& section, const std::string& where) {
    const JsonReader r(section, where);
    r.onlyKeys({"barriers"});
    const json& lista = r.nonEmptyList("barriers");
    LevelCrossingLayout out;
    for (size_t i = 0; i < lista.size(); ++i) {
        const JsonReader b = r.item(lista[i], "barriers", i);
        b.onlyKeys({"name", "button", "post", "bell", "armHeading", "armLength", "stopZone"});
        BarrierLayout l;
        // Each optional field passes its own current value as the fallback, so the defaults live
        // in BarrierLayout alone.
        l.name = b.text("name", l.name);
        l.botao = b.vec3("button");
        l.poste = b.vec3("post");
        l.sino = b.vec3("bell");
        l.bracoYaw = b.number("armHeading", l.bracoYaw);
        l.bracoComprimento = b.positive("armLength", l.bracoComprimento);
        const JsonReader zona = b.child("stopZone");
        zona.onlyKeys({"center", "size", "heading"});
        l.bloqueioCentro = zona.vec3("center");
        l.bloqueioTamanho = zona.positiveSize("size");
        l.bloqueioYaw = zona.number("heading", l.bloqueioYaw);
        // The default name counts as well: of two barriers that both leave "name" out, the second
        // fails at barriers[1].name. Comparing before push_back keeps an entry from clashing with
        // itself.
        for (const BarrierLayout& outra : out.barriers)
            if (outra.name == l.name) b.failAt("name", "\"" + l.name + "\" is used by another barrier");
        out.barriers.push_back(l);
    }
    return out;
}

// The railway is built even when the layout has no barriers. `barriers` may be null; otherwise the
// new ones are appended after whatever the vector already holds.
sc_TremCtrl* buildLevelCrossing(World& w, const LevelCrossingLayout& layout, std::vector<Barrier>* barriers) {
    sc_TremCtrl* trem = buildRailway(w);
    for (const BarrierLayout& l : layout.barriers) {
        Barrier b = buildBarrier(w, l);
        if (barriers) barriers->push_back(b);
    }
    return trem;
}

void registerLevelCrossingSection() {
    city::Section s;
    // Parses only for the exceptions and drops the result, so a malformed section is refused
    // without building anything.
    s.check = [](const json& section, const std::string& where) { parseLevelCrossing(section, where); };
    s.build = [](city::SceneContext& ctx, const json& section) {
        // Parses again by the same rules. The name is put together from the layout's file, giving
        // messages such as "Cidade03.json: levelCrossing.barriers[0].post".
        buildLevelCrossing(ctx.world, parseLevelCrossing(section, ctx.layout.file + ": levelCrossing"));
    };
    city::registerCitySection("levelCrossing", std::move(s));
}

}  // namespace crossing
