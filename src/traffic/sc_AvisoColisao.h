// The early crash warning: every frame it looks ahead along the paths of the vehicles at the
// speeds they have now, and when two vehicles of different streets would meet inside a junction
// within `horizonte` seconds, it puts a pulsing ring under both and beeps once. It reads only
// what a player sees (where vehicles are, how fast they go, where their street leads) and
// changes nothing: the traffic goes on exactly as it would without it.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Behaviour.h"

class BoxCollider;
class SpriteRenderer;
class AudioSource;
class Path;
class sc_CarroCTRL;

class sc_AvisoColisao : public Behaviour {
public:
    float horizonte = 1.5f;          // seconds looked ahead
    float passo = 0.05f;             // seconds between looks
    float distanciaEncontro = 3.2f;  // centres closer than this may touch (a body and a half, with the contact margin)
    std::vector<Ref<SpriteRenderer>> aneis;  // rings lying on the road, one per vehicle warned about
    Ref<AudioSource> bip;

    // After the path animators, so that the look ahead starts from this frame's places.
    int executionOrder() const override { return 1100; }
    void Start() override;
    void Update() override;

    // The vehicles warned about in this frame (holders, in the order they were found).
    const std::vector<GameObject*>& avisados() const { return avisados_; }

    // Would `a` and `b` meet inside one of `areas` within `horizonte`? Gives the time and the spot.
    bool EmRotaDeColisao(const sc_CarroCTRL& a, const sc_CarroCTRL& b, float& quando, Vec3& onde) const;

private:
    // A pair warned about; it stays warned `espera` seconds after it last looked like meeting,
    // so that a look ahead flickering at its edge neither blinks the rings nor beeps again.
    struct Par {
        Ref<sc_CarroCTRL> a, b;
        ObjectHandle ha, hb;
        float visto = 0;  // game time it last looked like meeting
    };
    float espera = 0.5f;
    std::vector<Ref<BoxCollider>> areas_;
    std::vector<Par> pares_;
    std::vector<GameObject*> avisados_;
    float relogio_ = 0;  // real seconds, for the pulse
    // This frame's vehicles and, worked out when first needed, where each will be at every look:
    // each vehicle's look ahead serves all its pairs.
    std::vector<sc_CarroCTRL*> carros_;
    // Each vehicle's place (x, z) and street side by side: the pair loop reads only these.
    std::vector<float> xs_, zs_;
    std::vector<int> ruas_;
    std::vector<int> candidatos_;  // per vehicle of a row: a pair worth a closer look (1) or not (0)
    std::vector<std::vector<Vec3>> previsoes_;
    std::vector<char> previsto_;
    // The ground box (x, z) round a vehicle's looks; not valid when a look is not a finite number.
    struct Caixa {
        Vec2 min{0.0f}, max{0.0f};
        bool valida = false;
    };
    std::vector<Caixa> caixas_;
    // Where a vehicle's look ahead starts and how far along its path it can get: a bound that
    // rules vehicles and pairs out before their looks are worked out.
    struct Alcance {
        Vec3 inicio{0.0f};
        float raio = 0;
        bool podeEncontrar = false;  // within reach of an area
    };
    std::vector<Alcance> alcances_;
    // This frame's areas as ground circles (centre x, z and the box's bounding radius).
    struct Esfera {
        float x, z, raio;
    };
    std::vector<Esfera> esferas_;
    std::vector<char> medido_;
    // A vehicle's reach depends on nothing but its path as laid, its place and speed on it, the
    // look ahead's settings and the areas: kept per place in the list from frame to frame, it
    // serves again while all of these are bit for bit the same (a vehicle standing in a queue).
    struct AlcanceGuardado {
        const Path* caminho = nullptr;
        uint64_t versao = 0;
        uint32_t lugar = 0, velocidade = 0;  // the bits of passedTime and speed
        bool valido = false;
        Alcance alcance;
    };
    std::vector<AlcanceGuardado> guardados_;
    std::vector<Esfera> esferasAntes_;
    uint32_t ajustesAntes_[3] = {0, 0, 0};  // horizonte, passo, distanciaEncontro
    const Alcance& alcanceGuardado(size_t k, const sc_CarroCTRL& c);
    // Whether the k-th vehicle is known, without working anything out, to be out of reach of every
    // area: it has no look ahead, or its kept reach still holds and says so.
    bool foraDeAlcance(size_t k, const sc_CarroCTRL& c) const;
    Alcance alcanceDe(const sc_CarroCTRL& c) const;
    bool longeDemais(const Alcance& a, const Alcance& b) const;
    static Caixa caixaDe(const std::vector<Vec3>& pontos);
    // No look of one box comes within the meeting distance of a look of the other.
    bool longeDemais(const Caixa& a, const Caixa& b) const;
    void preve(const sc_CarroCTRL& c, std::vector<Vec3>& pontos) const;
    bool seEncontram(const std::vector<Vec3>& pa, const std::vector<Vec3>& pb, float& quando, Vec3& onde) const;
    void mostraAneis();
};
