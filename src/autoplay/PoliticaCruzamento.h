// The bot's junction policy: from what it sees around one junction (the vehicles in it and
// coming, the lamps of its lights, a train on its way) to the approach that gets green. It runs a
// junction as a traffic policeman would: one approach at a time, the others wait at red until the
// junction is clear; a street without a light has right of way. It knows nothing of the World:
// the bot's survey fills the picture (Quadro) and its behaviour taps the lights to match.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/Math.h"

namespace politica {

// How the bot judges distances and times (world units, seconds).
constexpr float kDentro = 2.2f;            // a body this close to a junction's box is in it
constexpr float kSaida = 7.0f;             // a body this close to a junction it left still holds it
constexpr float kBarraTransbordo = 25.0f;  // the urgency of a queue that reaches the last junction
constexpr float kMeioTrilho = 4.5f;        // a vehicle this close to the track is on it
constexpr float kAlcance = 48.0f;          // how far up a street the bot looks
constexpr float kLargura = 3.5f;           // half width of a lane's corridor
constexpr float kPassouParada = -1.0f;     // a body this far before the stop zone can still stop
constexpr float kHorizonteLivre = 6.5f;    // seconds of warning a street without a light gives
constexpr double kVerdeMaximo = 7.0;       // green for one approach while others wait
constexpr double kVerdeMinimo = 2.0;       // a green is not taken back sooner, but for a street without a light
constexpr double kEsperaPortao = 6.0;      // waiting this long at a junction closes the light upstream
constexpr float kSaindoRapido = 3.0f;      // a vehicle leaving a junction this fast frees it
// A vehicle of a street without a light may be slow now (it has just braked behind another) and
// at full speed a moment later: its arrival is judged at the fastest a vehicle drives.
constexpr float kVelocidadeLivre = 7.0f;
constexpr float kHorizonteApertado = 5.0f;   // the gap taken when a queue's patience runs low
constexpr float kPacienciaApertada = 0.6f;   // the share of the patience meter that counts as low
constexpr float kPacienciaTotal = 60.0f;     // seconds a full patience meter stands for (the help says so)
constexpr float kSegundosPorUnidade = 0.3f;  // a countdown bar's unit
constexpr int kGrupoLivre = -100;            // approach groups without a light: kGrupoLivre - sector
constexpr int kSetores = 8;

// A slot per approach group, in the groups' order: the streets without a light (sector 7 first),
// then the lights' groups 0, 1, 2... (-1: a group of neither kind).
constexpr int vagaDoGrupo(int grupo) {
    if (grupo >= 0) return kSetores + grupo;
    const int setor = kGrupoLivre - grupo;
    return setor >= 0 && setor < kSetores ? kSetores - 1 - setor : -1;
}
constexpr int grupoDaVaga(int vaga) { return vaga >= kSetores ? vaga - kSetores : kGrupoLivre - (kSetores - 1 - vaga); }

// A small map kept as a sorted array: it walks its keys in order, as std::map does, and a cleared
// one keeps its room, so the picture and the policy's tallies are refilled every frame without
// going to the heap.
template <class K, class V>
class Mapa {
public:
    using value_type = std::pair<K, V>;
    using iterator = typename std::vector<value_type>::iterator;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    Mapa() = default;
    Mapa(std::initializer_list<value_type> itens) {
        for (const value_type& i : itens) try_emplace(i.first, i.second);
    }

    iterator begin() { return itens_.begin(); }
    iterator end() { return itens_.end(); }
    const_iterator begin() const { return itens_.begin(); }
    const_iterator end() const { return itens_.end(); }
    bool empty() const { return itens_.empty(); }
    size_t size() const { return itens_.size(); }
    void clear() { itens_.clear(); }
    void reserve(size_t n) {
        if (n > itens_.capacity()) itens_.reserve(n);
    }

    iterator find(const K& k) {
        auto it = lugar(k);
        return it != itens_.end() && it->first == k ? it : itens_.end();
    }
    const_iterator find(const K& k) const {
        auto it = lugar(itens_.begin(), itens_.end(), k);
        return it != itens_.end() && it->first == k ? it : itens_.end();
    }
    size_t count(const K& k) const { return find(k) != end() ? 1 : 0; }
    const V& at(const K& k) const {
        auto it = find(k);
        if (it == end()) throw std::out_of_range("Mapa::at");
        return it->second;
    }
    std::pair<iterator, bool> try_emplace(const K& k, const V& v = V{}) {
        auto it = lugar(k);
        if (it != itens_.end() && it->first == k) return {it, false};
        return {insere(it, k, v), true};
    }
    V& operator[](const K& k) { return try_emplace(k).first->second; }
    // As try_emplace; cheap for a key after every key there (the keys coming in order).
    void acrescenta(const K& k, const V& v) {
        if (itens_.empty() || itens_.back().first < k) itens_.emplace_back(k, v);
        else try_emplace(k, v);
    }
    iterator erase(iterator it) { return itens_.erase(it); }

private:
    // The first item whose key is not below k. The maps hold a few keys: walked in order, else
    // halved.
    template <class It>
    static It lugar(It inicio, It fim, const K& k) {
        if (fim - inicio > 16)
            return std::lower_bound(inicio, fim, k,
                                    [](const value_type& i, const K& chave) { return i.first < chave; });
        while (inicio != fim && inicio->first < k) ++inicio;
        return inicio;
    }
    iterator lugar(const K& k) { return lugar(itens_.begin(), itens_.end(), k); }
    // Out of the callers' loops: a key comes in far less often than it is looked up.
    [[gnu::noinline]] iterator insere(iterator it, const K& k, const V& v) {
        return itens_.insert(it, value_type(k, v));
    }
    std::vector<value_type> itens_;
};

// Ground-plane helpers: y is dropped.
inline Vec3 plano(Vec3 v) {
    v.y = 0;
    return v;
}
inline float comprimento(const Vec3& v) { return std::sqrt(v.x * v.x + v.z * v.z); }
inline Vec3 unitario(const Vec3& v) {
    const float l = comprimento(v);
    return l > 1e-5f ? Vec3(v.x / l, 0, v.z / l) : Vec3(0, 0, 1);
}
inline float produto(const Vec3& a, const Vec3& b) { return a.x * b.x + a.z * b.z; }
inline float cruzado(const Vec3& a, const Vec3& b) { return a.x * b.z - a.z * b.x; }
// One of eight compass sectors of a heading: the group of a street without a light.
int setor(const Vec3& rumo);
// A vehicle at `pos` heading `rumo` comes to the junction centred at `centro`: within reach,
// driving at it, in a corridor around its centre (asked of vehicles not in it already).
inline bool vemPara(const Vec3& pos, const Vec3& rumo, const Vec3& centro) {
    const Vec3 r = centro - pos;
    // The cheap tests first: out of reach (as its root would say), out of the corridor, or
    // driving away.
    if (produto(r, r) >= kAlcance * kAlcance || std::fabs(cruzado(rumo, r)) >= kLargura + 1.5f || produto(rumo, r) <= 0)
        return false;
    const float dist = comprimento(r);
    return dist > 1e-3f && produto(rumo, r) / dist > 0.85f;
}

// A light's (or a barrier's) button as the bot sees it.
struct Luz {
    Vec3 parada{0.0f};     // the stop zone's centre
    Vec3 direcao{0.0f};    // unit, from the stop zone towards its junction
    int cruzamento = -1;   // the junction it stands at (index in Quadro::cruzamentos), -1 none
    int grupo = 0;         // the approach group of its street (the survey numbers them from 0)
    bool cancela = false;  // the level crossing's barrier, not a light
    bool aberta = true;    // its lamp shows green
    float paciencia = 0;   // the share of its patience meter that shows (0 while hidden)
};

struct Veiculo {
    Veiculo() = default;
    Veiculo(const Veiculo&) = default;
    Veiculo& operator=(const Veiculo&) = default;
    // Moved, not copied, when the array of vehicles grows: a copy would go to the heap.
    Veiculo(Veiculo&&) noexcept = default;
    Veiculo& operator=(Veiculo&&) noexcept = default;

    uint64_t id = 0;  // which vehicle of the scene it is: its body's creation number
    Vec3 pos{0.0f};
    Vec3 rumo{0.0f, 0.0f, 1.0f};
    float velocidade = 0;
    float barra = 1000;  // an emergency vehicle's countdown bar (units left); 1000 for a car
    // Squared distance to each junction's box, by junction. A junction the vehicle is not coming
    // to (vemPara) whose box is further than kSaida may hold kSaida * kSaida instead: how far such
    // a box is counts for nothing.
    std::vector<float> distancia2;
    // By junction, when the survey fills it (else empty): whether the vehicle, not in it, comes to
    // it (vemPara); 0 for a junction it is in.
    std::vector<uint8_t> vem;
    Mapa<int, int> grupo;  // junction -> the approach group it came in by (the policy writes it)
    // setor(rumo), kept for the heading it was worked out for (the policy asks it of every
    // junction the vehicle is near; the bits of the heading tell whether it still holds).
    uint32_t setorDeX = 0, setorDeZ = 0;
    int setorGuardado = -1;
};

// setor(v.rumo), worked out once per heading.
inline int setorDe(Veiculo& v) {
    const uint32_t x = std::bit_cast<uint32_t>(v.rumo.x), z = std::bit_cast<uint32_t>(v.rumo.z);
    if (v.setorGuardado < 0 || x != v.setorDeX || z != v.setorDeZ) {
        v.setorGuardado = setor(v.rumo);
        v.setorDeX = x;
        v.setorDeZ = z;
    }
    return v.setorGuardado;
}

// A junction and its phase, which the policy keeps from one frame to the next.
struct Cruzamento {
    Vec3 centro{0.0f};
    int verde = -1;        // the approach group that has green, -1 none
    int ultimoVerde = -1;  // the group that had it last
    double verdeDesde = 0;
    Mapa<int, double> esperaDesde;  // group -> when its first vehicle began to wait
};

// The train while the bell rings: its track is the line through `pos` along `rumo`.
struct Trem {
    bool passa = false;
    Vec3 pos{0.0f};
    Vec3 rumo{0.0f, 0.0f, 1.0f};
};

// The board as the bot sees it, and what it remembers of it.
struct Quadro {
    std::vector<Cruzamento> cruzamentos;
    std::vector<Luz> luzes;
    std::vector<Veiculo> veiculos;  // by id
    Mapa<int, double> portoes;      // group -> held red until then, for a junction further on
    Trem trem;
};

// What the policy weighed at a junction, by approach group.
struct Visao {
    Mapa<int, bool> comprometido;  // in the junction, or too close to stop
    Mapa<int, bool> demanda;       // waiting, or able to wait, at a light
    Mapa<int, float> ameacaLivre;  // a street without a light: its earliest arrival (s)
    Mapa<int, float> urgente;      // the shortest countdown bar (or its match in patience) waiting in it
    bool fome = false;             // an approach has waited too long behind such a street

    // The policy's room while it weighs the vehicles: the tallies of each group's slot
    // (vagaDoGrupo), and the slots it has touched.
    struct Conta {
        bool comprometido = false, demanda = false, ameaca = false, urgente = false;
        float eta = 0, barra = 0;
        bool tocada() const { return comprometido || demanda || ameaca || urgente; }
    };
    std::vector<Conta> contas;
    std::vector<int> tocadas;            // room for a slot each
    std::array<Vec3, kSetores> rumos{};  // each sector's heading, once worked out
    unsigned rumosFeitos = 0;            // the sectors worked out, a bit each
};

// Decides the phase of junction `j` at game time `agora`: writes quadro.cruzamentos[j].verde (the
// group whose lights should be green, -1 for none), the approach group of the vehicles around j,
// and the lights further up that it holds red (portoes). What it weighed goes into `visao`, whose
// room is reused from one call to the next.
void decideCruzamento(Quadro& quadro, int j, double agora, Visao& visao);
inline Visao decideCruzamento(Quadro& quadro, int j, double agora) {
    Visao visao;
    decideCruzamento(quadro, j, agora, visao);
    return visao;
}

}  // namespace politica
