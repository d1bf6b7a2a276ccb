#include "content/CityBoard.h"

#include <cmath>

#include "content/CityLoader.h"
#include "content/Procedural.h"
#include "core/sc_EfeitoBatida.h"
#include "core/sc_EnquadraCamera.h"
#include "devices/sc_Bloqueio.h"
#include "devices/sc_FaixaParada.h"
#include "devices/sc_SemaforosCtrl.h"
#include "platform/Path.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "platform/World.h"
#include "traffic/sc_AvisoColisao.h"
#include "traffic/sc_CruzamentoLivre.h"
#include "traffic/sc_PiscaSetas.h"

namespace board {

namespace {

constexpr float kFaixasAtras = 14.0f;  // how far back from the line the lit lanes reach

// The direction vehicles travel through a stop zone: along the street path that passes nearest
// its centre. Empty when no path comes near.
bool sentidoNaZona(const city::SceneContext& ctx, const Vec3& centro, Vec3& sentido) {
    float melhor = 1e30f;
    for (const auto& [nome, path] : ctx.paths) {
        const std::vector<Vec3> pts = path->sample(0.5f);
        for (size_t i = 0; i + 1 < pts.size(); ++i) {
            const Vec3 d = pts[i] - centro;
            const float dist = d.x * d.x + d.z * d.z;
            const Vec3 passo(pts[i + 1].x - pts[i].x, 0.0f, pts[i + 1].z - pts[i].z);
            if (dist < melhor && glm::length(passo) > 1e-4f) {
                melhor = dist;
                sentido = glm::normalize(passo);
            }
        }
    }
    return melhor < 25.0f;
}

SpriteRenderer* deitado(World& w, GameObject* pai, const char* nome, const Vec3& centro, const Vec3& sentido) {
    GameObject* o = w.createObject(nome, pai);
    const Vec3 up(0, 1, 0);
    const Vec3 lado = glm::normalize(glm::cross(sentido, up));
    o->transform().setPosition(centro);
    o->transform().setRotation(glm::quat_cast(glm::mat3(lado, sentido, glm::cross(lado, sentido))));
    auto* sp = o->addComponent<SpriteRenderer>();
    sp->sprite = proc::solidSprite("FaixaParada", 4, 4, Color::white());
    return sp;
}

// A light's button stands at the kerb end of its stop line, a little before it, so that the
// finger lands beside the line it switches. Its stop zone (a child) stays where it is.
void botaoNaLinha(GameObject& botao, GameObject& zona, const Vec3& linha, const Vec3& sentido, float largura) {
    constexpr float kFolga = 2.2f;  // from the line's end to the button's centre: its base and a gap
    constexpr float kAntes = 1.0f;  // back from the line, beside the first waiting vehicle
    const Vec3 lado = glm::normalize(glm::cross(sentido, Vec3(0, 1, 0)));
    const Vec3 atual = botao.transform().position();
    // The end nearer where the content put the button is the kerb's, away from the other street.
    const Vec3 a = linha + lado * (largura * 0.5f), b = linha - lado * (largura * 0.5f);
    auto dist2 = [&](const Vec3& p) { return (p.x - atual.x) * (p.x - atual.x) + (p.z - atual.z) * (p.z - atual.z); };
    const bool ladoA = dist2(a) <= dist2(b);
    const Vec3 fim = ladoA ? a : b;
    const Vec3 fora = ladoA ? lado : -lado;
    const Vec3 novo = fim + fora * kFolga - sentido * kAntes;
    const Vec3 posZona = zona.transform().position();
    const Quat rotZona = zona.transform().rotation();
    botao.transform().setPosition(Vec3(novo.x, atual.y, novo.z));
    zona.transform().setPosition(posZona);
    zona.transform().setRotation(rotZona);
}

void linhasDeParada(city::SceneContext& ctx) {
    World& w = ctx.world;
    const float chao = ctx.layout.groundHeight + 0.06f;
    std::vector<GameObject*> zonas;
    for (GameObject* o : w.objects())
        if (o->name() == "Bloqueio" && o->getComponent<sc_Bloqueio>() && o->getComponent<BoxCollider>())
            zonas.push_back(o);
    for (GameObject* zona : zonas) {
        const auto* box = zona->getComponent<BoxCollider>();
        const Vec3 centro = zona->transform().transformPoint(box->center());
        Vec3 sentido;
        if (!sentidoNaZona(ctx, centro, sentido)) continue;
        // The zone's extent along and across the street, from its own axes.
        const Vec3 eixoX = zona->transform().right(), eixoZ = zona->transform().forward();
        const Vec3 s = box->size() * zona->transform().lossyScale();
        const float ao = std::fabs(glm::dot(sentido, eixoX)), az = std::fabs(glm::dot(sentido, eixoZ));
        const float comprimento = ao * s.x + az * s.z;
        const float largura = az * s.x + ao * s.z;
        const Vec3 linha = Vec3(centro.x, chao, centro.z) + sentido * (comprimento * 0.5f);

        GameObject* pai = zona->transform().parent();
        if (pai && pai->getComponent<sc_SemaforosCtrl>()) botaoNaLinha(*pai, *zona, linha, sentido, largura);
        GameObject* o = w.createObject("FaixaParada" + (pai ? pai->name() : std::string()));
        auto* f = o->addComponent<sc_FaixaParada>();
        f->bloqueio = zona->getComponent<sc_Bloqueio>();
        f->largura = largura;
        f->barra = deitado(w, o, "Barra", linha + Vec3(0, 0.01f, 0), sentido);
        SpriteRenderer* faixas = deitado(w, o, "Faixas", linha - sentido * (kFaixasAtras * 0.5f), sentido);
        faixas->size = Vec2(largura, kFaixasAtras);
        faixas->setEnabled(false);
        f->faixas = faixas;
    }
}

// The yellow box marking of a junction that must be kept clear: a border and criss-cross lines.
SpriteRef marcaDeCaixa() {
    constexpr int kLado = 32;  // over a 9-unit junction: lines about half a unit wide
    auto s = proc::blank("MarcaCaixa", kLado, kLado);
    const Color amarelo(1.0f, 0.82f, 0.1f, 0.95f);
    for (int y = 0; y < kLado; ++y)
        for (int x = 0; x < kLado; ++x) {
            const bool borda = x < 2 || y < 2 || x >= kLado - 2 || y >= kLado - 2;
            const bool linha = (x + y) % 8 < 2 || (x - y + kLado) % 8 < 2;
            proc::put(*s, x, y, borda || linha ? amarelo : Color::clear());
        }
    return s;
}

// Keeps vehicles out of a junction with no room beyond it; each junction's marking shows while
// someone waits for it.
void cruzamentosLivres(World& w, float chao) {
    const std::vector<GameObject*> areas = w.findAllWithTag("AreaDeColisao");
    if (areas.empty()) return;
    GameObject* o = w.createObject("CruzamentoLivre");
    auto* guarda = o->addComponent<sc_CruzamentoLivre>();
    const SpriteRef marca = marcaDeCaixa();
    for (GameObject* area : areas) {
        auto* box = area->getComponent<BoxCollider>();
        const Vec3 centro = box ? area->transform().transformPoint(box->center()) : area->transform().position();
        const Vec3 s = box ? box->size() * area->transform().lossyScale() : Vec3(1.0f);
        GameObject* m = w.createObject("MarcaCaixa" + area->name(), o);
        m->transform().setPosition(Vec3(centro.x, chao, centro.z));
        m->transform().setRotation(gwmath::angleAxis(90.0f, Vec3(1, 0, 0)));
        auto* sp = m->addComponent<SpriteRenderer>();
        sp->sprite = marca;
        sp->size = Vec2(s.x, s.z);
        sp->setEnabled(false);
        guarda->marcas.emplace_back(sp);
    }
}

void build(city::SceneContext& ctx) {
    World& w = ctx.world;
    for (const city::CameraSpec& c : ctx.layout.cameras)
        if (GameObject* o = w.findIncludingInactive(c.name); o && o->getComponent<Camera>())
            o->addComponent<sc_EnquadraCamera>();
    linhasDeParada(ctx);
    cruzamentosLivres(w, ctx.layout.groundHeight + 0.05f);  // on the road, under the stop lines

    GameObject* aviso = w.createObject("AvisoColisao");
    auto* a = aviso->addComponent<sc_AvisoColisao>();
    a->bip = proc::addSound(aviso, "aviso");
    const SpriteRef anel = proc::discSprite("AnelAviso", 64, Color::clear(), Color(1, 1, 1, 1));
    for (int i = 0; i < 8; ++i) {
        GameObject* o = w.createObject("AnelAviso", aviso);
        o->transform().setRotation(gwmath::angleAxis(90.0f, Vec3(1, 0, 0)));
        auto* sp = o->addComponent<SpriteRenderer>();
        sp->sprite = anel;
        sp->setEnabled(false);
        a->aneis.emplace_back(sp);
    }

    GameObject* setas = w.createObject("PiscaSetas");
    auto* ps = setas->addComponent<sc_PiscaSetas>();
    const SpriteRef lampada =
        proc::discSprite("Seta", 32, Color(1.0f, 0.62f, 0.05f, 1.0f), Color(1.0f, 0.9f, 0.5f, 1.0f));
    for (int i = 0; i < 64; ++i) {
        auto* sp = w.createObject("Seta", setas)->addComponent<SpriteRenderer>();
        sp->sprite = lampada;
        sp->billboard = true;
        sp->size = Vec2(0.9f, 0.9f);
        sp->setEnabled(false);
        ps->lampadas.emplace_back(sp);
    }

    GameObject* efeito = w.createObject("EfeitoBatida");
    auto* e = efeito->addComponent<sc_EfeitoBatida>();
    auto* clarao = w.createObject("Clarao", efeito)->addComponent<SpriteRenderer>();
    clarao->sprite = proc::discSprite("Clarao", 64, Color::white());
    clarao->billboard = true;
    clarao->setEnabled(false);
    e->clarao = clarao;
    const SpriteRef puff = proc::discSprite("Fumaca", 48, Color::white());
    for (int i = 0; i < 7; ++i) {
        auto* sp = w.createObject("Fumaca", efeito)->addComponent<SpriteRenderer>();
        sp->sprite = puff;
        sp->billboard = true;
        sp->setEnabled(false);
        e->fumaca.emplace_back(sp);
    }
    GameObject* anelBatida = w.createObject("AnelBatida", efeito);
    anelBatida->transform().setRotation(gwmath::angleAxis(90.0f, Vec3(1, 0, 0)));
    auto* ab = anelBatida->addComponent<SpriteRenderer>();
    ab->sprite = anel;
    ab->setEnabled(false);
    e->anel = ab;
}

}  // namespace

void registerCityBoard() { city::registerCitySceneHook("Tabuleiro", build); }

}  // namespace board
