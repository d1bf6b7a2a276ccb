#include "autoplay/Levantamento.h"

#include <algorithm>

#include "core/sc_TimeBar.h"
#include "devices/sc_CancelaCtrl.h"
#include "devices/sc_Paciencia.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "platform/World.h"

static_assert(politica::kPacienciaTotal == sc_Paciencia::kLimite, "the bot reads the meter as the help explains it");

using namespace politica;

namespace {

uint64_t chave(const GameObject* o) {
    return (static_cast<uint64_t>(o->handle().index) << 32) | o->handle().generation;
}

}  // namespace

void Levantamento::atualiza(World& w) {
    if (w.structureVersion() != versaoCena_ || w.time() >= proximaVarredura_) levantaCena(w);
    atualizaVeiculos(w);
    for (size_t i = 0; i < botoes.size(); ++i) {
        quadro.luzes[i].aberta = aberto(w, botoes[i]);
        quadro.luzes[i].paciencia = paciencia(w, botoes[i]);
    }
    // The train, while the bell rings: where its track runs.
    quadro.trem.passa = false;
    if (sc_CancelaCtrl::tremOn)
        for (GameObject* t : w.findAllWithTag("Trem"))
            if (t->activeInHierarchy()) {
                quadro.trem.passa = true;
                quadro.trem.pos = plano(t->transform().position());
                quadro.trem.rumo = unitario(plano(t->transform().forward()));
            }
}

// What is on the board: the junctions, the buttons with their stop zones, their directions.
void Levantamento::levantaCena(World& w) {
    versaoCena_ = w.structureVersion();
    proximaVarredura_ = w.time() + 1.0;

    std::vector<Cruzamento> cruzamentos;
    std::vector<Collider*> areas;
    for (GameObject* o : w.findAllWithTag("AreaDeColisao")) {
        if (!o->activeInHierarchy()) continue;
        Collider* c = o->getComponent<Collider>();
        if (!c) continue;
        Cruzamento j;
        j.centro = plano(c->worldCenter());
        // Keep the phase of a junction that was already there.
        for (size_t k = 0; k < areas_.size(); ++k)
            if (areas_[k] == c) {
                const Cruzamento& velho = quadro.cruzamentos[k];
                j.verde = velho.verde;
                j.verdeDesde = velho.verdeDesde;
                j.ultimoVerde = velho.ultimoVerde;
                j.esperaDesde = velho.esperaDesde;
            }
        cruzamentos.push_back(j);
        areas.push_back(c);
    }

    std::vector<Luz> luzes;
    std::vector<Botao> novos;
    std::map<std::string, int> vistos;
    for (GameObject* o : w.objects()) {
        if (!o->activeInHierarchy() || o->destroyPending()) continue;
        const int indice = vistos[o->name()]++;
        GameObject* bloqueio = o->transform().find("Bloqueio");
        if (!bloqueio || !o->getComponent<Collider>()) continue;
        Collider* zona = bloqueio->getComponent<Collider>();
        if (!zona) continue;
        Botao b;
        b.objeto = o;
        b.handle = o->handle();
        b.nome = o->name();
        b.indice = indice;
        Luz d;
        d.grupo = static_cast<int>(o->handle().index);
        d.parada = plano(zona->worldCenter());
        d.cancela = b.nome.rfind("BotaoCancela", 0) == 0;
        for (const Botao& velho : botoes)
            if (velho.handle == b.handle) {
                b.ultimoToque = velho.ultimoToque;
                b.abertoPedido = velho.abertoPedido;
            }
        if (!d.cancela) {
            float melhor = 30.0f * 30.0f;
            for (int j = 0; j < static_cast<int>(areas.size()); ++j) {
                const float d2 = areas[j]->distanceSquared(zona->worldCenter());
                if (d2 < melhor) {
                    melhor = d2;
                    d.cruzamento = j;
                }
            }
            if (d.cruzamento >= 0) d.direcao = unitario(cruzamentos[d.cruzamento].centro - d.parada);
        }
        luzes.push_back(d);
        novos.push_back(b);
    }
    quadro.cruzamentos = std::move(cruzamentos);
    quadro.luzes = std::move(luzes);
    areas_ = std::move(areas);
    botoes = std::move(novos);
}

void Levantamento::atualizaVeiculos(World& w) {
    const double agora = w.time();
    const float dt = w.deltaTime();
    for (GameObject* o : w.findAllWithTag("Veiculo")) {
        if (!o->activeInHierarchy() || o->destroyPending()) continue;
        const Vec3 pos = plano(o->transform().position());
        const uint64_t id = chave(o);
        auto [it, novo] = quadro.veiculos.try_emplace(id);
        Veiculo& v = it->second;
        if (novo) {
            v.pos = pos;
            v.rumo = unitario(plano(o->transform().forward()));
        } else if (dt > 0) {
            const Vec3 passo = pos - v.pos;
            const float l = comprimento(passo);
            v.velocidade = l / dt;
            if (l > 1e-3f) v.rumo = unitario(passo);
            v.pos = pos;
        }
        vistos_[id] = agora;
        corpos[id] = o;
        // An emergency vehicle carries its countdown bar; its length is the time left.
        v.barra = 1000;
        if (GameObject* barra = o->transform().find("BarraTempo"); barra && barra->activeInHierarchy())
            if (auto* tb = barra->getComponent<sc_TimeBar>()) v.barra = static_cast<float>(tb->atualTime);
    }
    for (auto it = quadro.veiculos.begin(); it != quadro.veiculos.end();) {
        const uint64_t id = it->first;
        if (vistos_[id] < agora) {
            vistos_.erase(id);
            corpos.erase(id);
            it = quadro.veiculos.erase(it);
        } else {
            // How far each junction's box is: the policy's measure of "in" and "near".
            Veiculo& v = it->second;
            v.distancia2.resize(areas_.size());
            for (size_t k = 0; k < areas_.size(); ++k) v.distancia2[k] = areas_[k]->distanceSquared(v.pos);
            ++it;
        }
    }
}

// The patience meter over a button, as the player sees it: the share of its full width that
// shows (0 while it is hidden).
float Levantamento::paciencia(const World& w, const Botao& b) const {
    constexpr float kMedidorCheio = 3.0f;
    if (!w.isAlive(b.handle)) return 0;
    GameObject* m = b.objeto->transform().find("MedidorPaciencia");
    auto* sp = m ? m->getComponent<SpriteRenderer>() : nullptr;
    if (!sp || !sp->enabled()) return 0;
    return std::clamp(sp->size.x / kMedidorCheio, 0.0f, 1.0f);
}

bool Levantamento::aberto(const World& w, const Botao& b) const {
    if (!w.isAlive(b.handle)) return true;
    GameObject* farol = b.objeto->transform().find("Farol");
    if (farol)
        if (auto* r = farol->getComponent<MeshRenderer>(); r && !r->materials.empty()) {
            const Color c = r->materials[0].getColor("_EmissionColor");
            return c.g > c.r;
        }
    return b.abertoPedido;
}
