// Don't block the box: a vehicle does not drive into a junction (a collision area) while there is
// no room for it beyond: while a standing or crawling vehicle fills the stretch of its path just
// past the junction's far edge. It waits before the junction, as at a closed light, and moves on
// once the stretch clears. A vehicle that could no longer stop in front of the junction goes on.
// While anyone waits at a junction, the junction's box marking shows on the road, so the player
// sees why the queue stands.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Path.h"
#include "platform/Physics.h"
#include "platform/Render.h"

class sc_CarroCTRL;

class sc_CruzamentoLivre : public Behaviour {
public:
    static constexpr float kNivelFreio = 17;  // braking in front of a full junction, as at a light
    static constexpr float kLento = 1.0f;     // units per second: a vehicle slower than this fills its place
    static constexpr float kFolga = 1.0f;     // units kept free behind the vehicle beyond, past one's own length
    static constexpr float kMargem = 1.0f;    // units the decision is taken before the stopping distance

    // One box marking per collision area, in the order of world().findAllWithTag("AreaDeColisao").
    std::vector<Ref<SpriteRenderer>> marcas;

    // Before the vehicles' own speed step, after the sensors have written this frame's states.
    int executionOrder() const override { return -10; }
    void Start() override;
    void Update() override;

    // The standing vehicle beyond the junction that `c` waits for room behind, or none.
    static sc_CarroCTRL* esperaPor(const sc_CarroCTRL& c);

    // A box's bounding sphere, to rule out quickly the points it cannot be near.
    struct EsferaDaCaixa {
        EsferaDaCaixa() = default;
        explicit EsferaDaCaixa(const BoxCollider& caixa);
        // No point of the box is within 0.5 of `ponto`: its distanceSquared(ponto) is at least
        // 0.25, as the box works it out. Never true when anything is not a finite number.
        bool longe(const Vec3& ponto) const;
        glm::dvec3 centro{0.0};
        double raio = 0;     // half diagonal
        double tamanho = 0;  // size of the terms, for the rounding
    };

private:
    struct Trecho {
        float entra, sai;  // path parameter where the body's middle enters and leaves the area
        size_t area;
    };
    // The junctions along a path for a body shifted `lado` to the side, in order.
    const std::vector<Trecho>& trechos(const Path& p, float lado);

    std::vector<Ref<BoxCollider>> areas_;
    // Per path and side, the junctions of the path as laid (Path::version): a path laid again, or
    // a new one made where an old one was, is read afresh.
    struct Guardados {
        uint64_t versao = 0;
        bool feitos = false;
        std::vector<Trecho> trechos;
    };
    std::map<std::pair<const Path*, int>, Guardados> cache_;
    std::vector<Ref<sc_CarroCTRL>> retidos_;
    std::vector<Ref<sc_CarroCTRL>> retidosAgora_;
    std::vector<char> marcar_;
    struct Veiculo {
        sc_CarroCTRL* ctrl;
        const BoxCollider* caixa;
        float lado;           // the body's offset to the side of the path
        bool medida = false;  // its box's sphere is worked out when first needed in the frame
        EsferaDaCaixa esfera;
    };
    std::vector<Veiculo> veiculos_;
    struct Lembrado {
        const Path* caminho = nullptr;
        uint64_t versao = 0;
        int sinal = 0;  // the side of the path, as the cache's key has it
        const std::vector<Trecho>* trechos = nullptr;
    };
    std::vector<Lembrado> lembrados_;  // per place in the frame's vehicle list (map entries never move)
};
