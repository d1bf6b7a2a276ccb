// A real pointer press lands where the player sees a sign: each sign board of the page on show,
// pressed at its middle and near its four corners as the main camera draws them, is the object
// that takes the press, and never a sign of a folded-away pole standing at the same spot.
#include <functional>

#include "FrontendFixture.h"
#include "platform/Physics.h"
#include "platform/Render.h"

namespace {

// Screen points (pixels, origin top left) at the middle and near the corners of a board.
std::vector<Vec2> pontosDaPlaca(FrontendWorld& t, const std::string& nome) {
    GameObject* o = t.obj(nome);
    Camera* cam = nullptr;
    for (GameObject* g : t.world.objects())
        if (g->tag() == "MainCamera") cam = g->getComponent<Camera>();
    std::vector<Vec2> out;
    if (!o || !cam) return out;
    const Vec3 meia = o->getComponent<BoxCollider>()->size() * 0.5f * 0.8f;
    const float h = static_cast<float>(t.world.screenSize().height);
    for (const Vec2& f : {Vec2(0, 0), Vec2(-1, -1), Vec2(1, -1), Vec2(-1, 1), Vec2(1, 1)}) {
        const Vec3 p = o->transform().transformPoint(Vec3(meia.x * f.x, meia.y * f.y, 0));
        const Vec3 s = cam->worldToScreenPoint(p);
        out.emplace_back(s.x, h - s.y);
    }
    return out;
}

// What each press of the last frame hit, as the trace reports it.
std::vector<std::string> alvos(FrontendWorld& t) {
    std::vector<std::string> out;
    for (const auto& e : t.trace.events)
        if (e.ev == "input" && e.fields.value("kind", "") == "press")
            out.push_back(e.fields.value("hit", false) ? e.fields.value("target", "") : "<nothing>");
    return out;
}

struct Pagina {
    const char* nome;
    std::function<void(FrontendWorld&)> abre;
    std::vector<const char*> placas;
};

void menu(FrontendWorld& t) { t.abreMenu(); }
void survival(FrontendWorld& t) {
    t.abreMenu();
    t.tap("PlacaSurvival");
    t.frames(40);
}
void challenge(FrontendWorld& t) {
    t.abreMenu();
    t.tap("PlacaChallenge");
    t.frames(40);
}
void cities(FrontendWorld& t) {
    survival(t);
    t.tap("PlacaCities");
    t.frames(40);
}
void niveis(FrontendWorld& t) {
    t.estadoInicial();
    GlobalVar::nextLevel = 3;
    t.world.loadSceneNow("MenuLevels");
    t.frames(1);
}

}  // namespace

TEST(SignAim, APressOnTheBoardAPlayerSeesReachesThatSign) {
    const std::vector<const char*> lados = {"PlacaHelp", "PlacaMore", "PlacaExit"};
    auto com = [&](std::vector<const char*> v) {
        v.insert(v.end(), lados.begin(), lados.end());
        return v;
    };
    const Pagina paginas[] = {
        {"main page", menu, com({"PlacaSurvival", "PlacaChallenge"})},
        {"Survival page", survival, com({"PlacaPlaySurvival", "PlacaCities", "PlacaBackSurvival"})},
        {"Challenge page", challenge, com({"PlacaPlayChallenge", "PlacaBackChallenge"})},
        {"Cities page", cities, com({"PlacaPrevious", "PlacaNext", "PlacaSelect"})},
        {"level selection", niveis, {"PlacaBack"}},
    };
    for (const Pagina& p : paginas) {
        for (const char* placa : p.placas) {
            FrontendWorld t;
            p.abre(t);
            ASSERT_NE(t.obj(placa), nullptr) << p.nome << ": no " << placa;
            t.limpaTrace();
            // All presses in one frame: the first one's action cannot move the poles before the others.
            const std::vector<Vec2> pontos = pontosDaPlaca(t, placa);
            for (const Vec2& pt : pontos) {
                t.world.queueInput(InputEvent::pressAt(pt));
            }
            t.frames(1);
            EXPECT_EQ(alvos(t), std::vector<std::string>(pontos.size(), placa)) << p.nome << ", sign " << placa;
        }
    }
}
