#include "autoplay/Levantamento.h"

#include <algorithm>
#include <bit>
#include <type_traits>

#include "core/sc_TimeBar.h"
#include "devices/sc_CancelaCtrl.h"
#include "devices/sc_Paciencia.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "platform/World.h"

static_assert(politica::kPacienciaTotal == sc_Paciencia::kLimite, "the bot reads the meter as the help explains it");

using namespace politica;

static_assert(std::is_nothrow_move_constructible_v<Veiculo> && std::is_nothrow_move_assignable_v<Veiculo>,
              "the vehicles' array moves them as it grows, without copying their arrays");

uint64_t Levantamento::chave(const GameObject& corpo) { return corpo.sequence(); }

namespace {

bool mesmosBits(const Vec3& a, const Vec3& b) {
    return std::bit_cast<uint32_t>(a.x) == std::bit_cast<uint32_t>(b.x) &&
           std::bit_cast<uint32_t>(a.y) == std::bit_cast<uint32_t>(b.y) &&
           std::bit_cast<uint32_t>(a.z) == std::bit_cast<uint32_t>(b.z);
}

}  // namespace

bool Levantamento::Junta::igual(const Junta& o) const {
    const Quat& q = inversa;
    return area == o.area && caixa == o.caixa && mesmosBits(centro, o.centro) && mesmosBits(origem, o.origem) &&
           std::bit_cast<uint32_t>(longe2) == std::bit_cast<uint32_t>(o.longe2) && mesmosBits(meia, o.meia) &&
           mesmosBits(Vec3(q.x, q.y, q.z), Vec3(o.inversa.x, o.inversa.y, o.inversa.z)) &&
           std::bit_cast<uint32_t>(q.w) == std::bit_cast<uint32_t>(o.inversa.w);
}

void Levantamento::Filho::procura(const World& w, const GameObject& pai, std::string_view nome) {
    objeto = pai.transform().find(nome);
    handle = objeto ? objeto->handle() : ObjectHandle{};
    versao = w.structureVersion();
}

inline GameObject* Levantamento::Filho::de(const World& w, const GameObject& pai, std::string_view nome) {
    if (versao != w.structureVersion() || (objeto && (!w.isAlive(handle) || objeto->destroyPending())))
        procura(w, pai, nome);
    return objeto;
}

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
        for (GameObject* t : w.objectsTagged("Trem"))
            if (!t->destroyPending() && t->activeInHierarchy()) {
                quadro.trem.passa = true;
                quadro.trem.pos = plano(t->transform().position());
                quadro.trem.rumo = unitario(plano(t->transform().forward()));
            }
}

// What is on the board: the junctions, the buttons with their stop zones, their directions.
void Levantamento::levantaCena(World& w) {
    versaoCena_ = w.structureVersion();
    proximaVarredura_ = w.time() + 1.0;

    // In creation order: the junctions' boxes, then the buttons (an object with a collider and a
    // stop zone "Bloqueio" with one).
    std::vector<Cruzamento>& cruzamentos = cruzamentosNovos_;
    std::vector<Collider*>& areas = areasNovas_;
    std::vector<Luz>& luzes = luzesNovas_;
    std::vector<Botao>& novos = botoesNovos_;
    areas.clear();
    luzes.clear();
    zonas_.clear();
    size_t nCruzamentos = 0, nBotoes = 0;
    for (GameObject* o : w.objectsTagged("AreaDeColisao")) {
        if (!o->activeInHierarchy() || o->destroyPending()) continue;
        if (Collider* c = o->getComponent<Collider>()) {
            if (nCruzamentos == cruzamentos.size()) cruzamentos.emplace_back();
            Cruzamento& j = cruzamentos[nCruzamentos++];
            j.centro = plano(c->worldCenter());
            j.verde = -1;
            j.ultimoVerde = -1;
            j.verdeDesde = 0;
            j.esperaDesde.clear();
            j.esperaDesde.reserve(botoes.size());  // a wait per light at most
            // Keep the phase of a junction that was already there.
            for (size_t k = 0; k < areas_.size(); ++k)
                if (areas_[k] == c) {
                    const Cruzamento& velho = quadro.cruzamentos[k];
                    j.verde = velho.verde;
                    j.verdeDesde = velho.verdeDesde;
                    j.ultimoVerde = velho.ultimoVerde;
                    j.esperaDesde = velho.esperaDesde;
                }
            areas.push_back(c);
        }
    }
    // A button is found from its stop zone: the first child of that name it has (as
    // Transform::find sees it), among the objects named so; then in the buttons' creation order.
    botoesAchados_.clear();
    for (GameObject* z : w.objects()) {
        constexpr std::string_view kZona = "Bloqueio";
        if (z->name().size() != kZona.size() || z->name() != kZona) continue;
        GameObject* o = z->transform().parent();
        if (!o || !o->activeInHierarchy() || o->destroyPending() || o->transform().find(kZona) != z) continue;
        if (!o->getComponent<Collider>()) continue;
        if (Collider* zona = z->getComponent<Collider>()) botoesAchados_.push_back({o, zona});
    }
    std::sort(botoesAchados_.begin(), botoesAchados_.end(),
              [](const auto& a, const auto& b) { return a.first->sequence() < b.first->sequence(); });
    for (auto [o, zona] : botoesAchados_) {
        if (nBotoes == novos.size()) novos.emplace_back();
        Botao& b = novos[nBotoes++];
        b.objeto = o;
        b.handle = o->handle();
        b.nome = o->name();
        b.indice = 0;
        b.ultimoToque = -10;
        b.abertoPedido = true;
        b.farol = {};
        b.medidor = {};
        Luz d;
        d.grupo = -1;
        for (size_t k = 0; k < botoes.size(); ++k)
            if (botoes[k].handle == b.handle) {
                const Botao& velho = botoes[k];
                b.ultimoToque = velho.ultimoToque;
                b.abertoPedido = velho.abertoPedido;
                b.farol = velho.farol;
                b.medidor = velho.medidor;
                d.grupo = quadro.luzes[k].grupo;
            }
        // Its street's approach group: the buttons numbered in the order the bot first sees them.
        if (d.grupo < 0) d.grupo = proximoGrupo_++;
        d.parada = plano(zona->worldCenter());
        d.cancela = b.nome.rfind("BotaoCancela", 0) == 0;
        luzes.push_back(d);
        zonas_.push_back(zona->worldCenter());
    }
    cruzamentos.resize(nCruzamentos);
    novos.resize(nBotoes);
    contaHomonimos(w, novos);
    // Each light's junction: the nearest box, once all are known.
    for (size_t i = 0; i < luzes.size(); ++i) {
        Luz& d = luzes[i];
        if (d.cancela) continue;
        float melhor = 30.0f * 30.0f;
        for (int j = 0; j < static_cast<int>(areas.size()); ++j) {
            const float d2 = areas[j]->distanceSquared(zonas_[i]);
            if (d2 < melhor) {
                melhor = d2;
                d.cruzamento = j;
            }
        }
        if (d.cruzamento >= 0) d.direcao = unitario(cruzamentos[d.cruzamento].centro - d.parada);
    }
    std::swap(quadro.cruzamentos, cruzamentos);
    std::swap(quadro.luzes, luzes);
    std::swap(areas_, areas);
    std::swap(botoes, novos);
}

// A tap names its object by name and rank among the active objects of that name: each button's
// rank, from a second walk that counts only the buttons' names.
void Levantamento::contaHomonimos(const World& w, std::vector<Botao>& bs) {
    if (bs.empty()) return;
    nomes_.clear();
    uint64_t tamanhos = 0;  // the lengths (below 63) of those names, one bit each
    auto bit = [](size_t n) { return uint64_t{1} << std::min<size_t>(n, 63); };
    for (const Botao& b : bs) {
        const std::string_view nome = b.objeto->name();
        tamanhos |= bit(nome.size());
        if (std::none_of(nomes_.begin(), nomes_.end(), [&](const auto& n) { return n.first == nome; }))
            nomes_.push_back({nome, 0});
    }
    size_t proximo = 0;  // the buttons come in the order of the walk
    for (GameObject* o : w.objects()) {
        if (!(tamanhos & bit(o->name().size())) || !o->activeInHierarchy() || o->destroyPending()) continue;
        const std::string_view nome = o->name();
        for (auto& [n, vistos] : nomes_) {
            if (n != nome) continue;
            if (proximo < bs.size() && bs[proximo].objeto == o) bs[proximo++].indice = vistos;
            ++vistos;
            break;
        }
    }
    nomes_.clear();  // its names belong to the objects
}

// A vehicle's body seen this frame: where it is, which way and how fast it goes, its bar.
// One the survey does not know yet comes in only with `entra`, once the vehicles gone have left
// their room.
void Levantamento::ve(World& w, GameObject* o, double agora, float dt, bool entra) {
    const Vec3 pos = plano(o->transform().position());
    const uint64_t id = chave(*o);
    std::vector<Veiculo>& vs = quadro.veiculos;
    // The world lists the bodies in the order they were made, mostly: the next one seen is the
    // one after the last, else it is searched for.
    size_t i = dica_;
    bool chegou = false;
    if (i >= vs.size() || vs[i].id != id) [[unlikely]] {
        i = procura(o, pos, id, entra, chegou);
        if (i == kNenhum) return;
    }
    if (!chegou && dt > 0) {
        // Its speed and heading come from the step, worked out once every body has been seen.
        passos_.push_back({i, pos - vs[i].pos});
        vs[i].pos = pos;
    }
    dica_ = i + 1;
    Veiculo& v = vs[i];
    Corpo& c = corpos[i];
    c.objeto = o;
    c.visto = agora;
    // An emergency vehicle carries its countdown bar; its length is the time left.
    v.barra = 1000;
    if (GameObject* barra = c.barra.de(w, *o, "BarraTempo"); barra && barra->activeInHierarchy())
        if (auto* tb = barra->getComponent<sc_TimeBar>()) v.barra = static_cast<float>(tb->atualTime);
}

// Where body `o` is in quadro.veiculos, the hint having missed; one not there comes in with
// `entra` (`chegou`), else waits in chegados_ (kNenhum).
size_t Levantamento::procura(GameObject* o, const Vec3& pos, uint64_t id, bool entra, bool& chegou) {
    std::vector<Veiculo>& vs = quadro.veiculos;
    auto it = std::lower_bound(vs.begin(), vs.end(), id, [](const Veiculo& v, uint64_t k) { return v.id < k; });
    const size_t i = static_cast<size_t>(it - vs.begin());
    if (it != vs.end() && it->id == id) return i;
    if (!entra) {
        chegados_.push_back(o);
        return kNenhum;
    }
    Veiculo v;
    if (!veiculosLivres_.empty()) {
        v = std::move(veiculosLivres_.back());
        veiculosLivres_.pop_back();
        v.grupo.clear();
        v.velocidade = 0;
    } else {
        // Room for every junction, so that it never grows while the vehicle drives.
        v.grupo.reserve(areas_.size());
        v.distancia2.reserve(areas_.size());
        v.vem.reserve(areas_.size());
        veiculosLivres_.reserve(vs.size() + 1);  // room to keep every vehicle made so far
    }
    v.id = id;
    v.pos = pos;
    v.rumo = unitario(plano(o->transform().forward()));
    vs.insert(vs.begin() + static_cast<std::ptrdiff_t>(i), std::move(v));
    corpos.insert(corpos.begin() + static_cast<std::ptrdiff_t>(i), Corpo{});
    chegou = true;
    return i;
}

void Levantamento::atualizaVeiculos(World& w) {
    const double agora = w.time();
    const float dt = w.deltaTime();
    chegados_.reserve(16);
    chegados_.clear();
    dica_ = 0;
    passos_.clear();
    for (GameObject* o : w.objectsTagged("Veiculo"))
        if (!o->destroyPending() && o->activeInHierarchy()) ve(w, o, agora, dt, false);
    // Each step's length, speed and direction: one after the other, the roots and divisions of
    // one vehicle do not wait for the next body's look-ups.
    for (const auto& [i, passo] : passos_) {
        Veiculo& v = quadro.veiculos[i];
        const float l = comprimento(passo);
        v.velocidade = l / dt;
        if (l > 1e-3f) v.rumo = Vec3(passo.x / l, 0, passo.z / l);  // unitario(passo), its length known
    }

    // The vehicles gone leave, kept aside for their room; then those just come in.
    std::vector<Veiculo>& vs = quadro.veiculos;
    size_t n = 0;
    for (size_t i = 0; i < vs.size(); ++i) {
        if (corpos[i].visto < agora) {
            veiculosLivres_.push_back(std::move(vs[i]));
            continue;
        }
        if (n != i) {
            vs[n] = std::move(vs[i]);
            corpos[n] = corpos[i];
        }
        ++n;
    }
    vs.resize(n);
    corpos.resize(n);
    dica_ = 0;
    for (GameObject* o : chegados_) ve(w, o, agora, dt, true);
    passos_.reserve(vs.size());  // next frame's steps, taken while the board is at its busiest

    // How far each junction's box is: the policy's measure of "in" and "near". Not measured for a
    // junction the vehicle is not coming to and whose box is further than kSaida, as it is when
    // its bounding sphere's centre is further than longe2 on the ground.
    bool mudou = juntas_.size() != areas_.size();
    juntas_.resize(areas_.size());
    for (size_t k = 0; k < areas_.size(); ++k) {
        Junta& m = juntas_[k];
        const Collider::Placement& f = areas_[k]->placement();
        const bool caixa = areas_[k]->shape() == Collider::Shape::Box;
        const Vec3 tamanho = caixa ? static_cast<const BoxCollider*>(areas_[k])->size() : Vec3(0.0f);
        // A box placed and sized as last frame, at the same junction: the same bounds.
        if (caixa && m.caixa && m.area == areas_[k] && mesmosBits(m.centro, quadro.cruzamentos[k].centro) &&
            mesmosBits(m.tamanho, tamanho) && mesmosBits(m.lugar, f.origin) && mesmosBits(m.escala, f.scale) &&
            mesmosBits(Vec3(m.giro.x, m.giro.y, m.giro.z), Vec3(f.rot.x, f.rot.y, f.rot.z)) &&
            std::bit_cast<uint32_t>(m.giro.w) == std::bit_cast<uint32_t>(f.rot.w))
            continue;
        Junta n;
        n.area = areas_[k];
        n.lugar = f.origin;
        n.escala = f.scale;
        n.giro = f.rot;
        n.tamanho = tamanho;
        n.centro = quadro.cruzamentos[k].centro;
        const float r = kSaida + 1.0f + areas_[k]->boundingRadius();
        n.longe2 = r * r;
        n.origem = f.origin;
        n.caixa = caixa;
        if (n.caixa) {
            n.inversa = glm::inverse(f.rot);
            n.meia = tamanho * f.scale * 0.5f;
        }
        if (!m.igual(n)) mudou = true;
        m = n;
        // Another collider measures itself with what the survey does not see: measured every frame.
        if (!n.caixa) mudou = true;
    }
    if (mudou) ++geometria_;
    for (size_t i = 0; i < vs.size(); ++i) {
        Veiculo& v = vs[i];
        Corpo& c = corpos[i];
        // A vehicle standing where it stood, headed as it was, against the same boxes: the same
        // answers as last frame.
        if (c.geometria == geometria_ && mesmosBits(c.pos, v.pos) && mesmosBits(c.rumo, v.rumo)) continue;
        c.geometria = geometria_;
        c.pos = v.pos;
        c.rumo = v.rumo;
        if (v.distancia2.size() != juntas_.size() || v.vem.size() != juntas_.size()) [[unlikely]] {
            v.distancia2.resize(juntas_.size());
            v.vem.resize(juntas_.size());
        }
        for (size_t k = 0; k < juntas_.size(); ++k) {
            const Junta& m = juntas_[k];
            const float dx = v.pos.x - m.origem.x, dz = v.pos.z - m.origem.z;
            const bool longe = dx * dx + dz * dz >= m.longe2;
            // Whether it comes to the junction, asked once here for the policy: of a vehicle far
            // from it, to know whether its box is worth measuring; else once it is known not in.
            bool vem = longe && vemPara(v.pos, v.rumo, m.centro);
            float d2 = kSaida * kSaida;
            if (!longe || vem) {
                if (m.caixa) {
                    // BoxCollider::distanceSquared, step by step.
                    const Vec3 local = m.inversa * (v.pos - m.origem);
                    const Vec3 d = local - glm::clamp(local, -m.meia, m.meia);
                    d2 = glm::dot(d, d);
                } else {
                    d2 = m.area->distanceSquared(v.pos);
                }
                if (!longe) vem = d2 >= kDentro * kDentro && vemPara(v.pos, v.rumo, m.centro);
            }
            v.distancia2[k] = d2;
            v.vem[k] = vem;
        }
    }
}

// The patience meter over a button, as the player sees it: the share of its full width that
// shows (0 while it is hidden).
float Levantamento::paciencia(const World& w, Botao& b) const {
    constexpr float kMedidorCheio = 3.0f;
    if (!w.isAlive(b.handle)) return 0;
    GameObject* m = b.medidor.de(w, *b.objeto, "MedidorPaciencia");
    auto* sp = m ? m->getComponent<SpriteRenderer>() : nullptr;
    if (!sp || !sp->enabled()) return 0;
    return std::clamp(sp->size.x / kMedidorCheio, 0.0f, 1.0f);
}

bool Levantamento::aberto(const World& w, Botao& b) const {
    b.lampada = false;
    if (!w.isAlive(b.handle)) return true;
    GameObject* farol = b.farol.de(w, *b.objeto, "Farol");
    if (farol)
        if (auto* r = farol->getComponent<MeshRenderer>(); r && !r->materials.empty()) {
            const Color& c = r->materials[0].emission;  // its "_EmissionColor"
            b.lampada = true;
            return c.g > c.r;
        }
    return b.abertoPedido;
}
