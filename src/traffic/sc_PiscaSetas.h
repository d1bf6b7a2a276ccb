// Turn signals: a vehicle about to turn blinks amber lamps at the front and back of the side it
// turns to, from about two seconds before the turn until it has made it. The turns are read from
// the street paths once; the lamps are a shared set placed on the vehicles every frame, so the
// vehicles themselves carry nothing more.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "platform/Behaviour.h"

class Path;
class SpriteRenderer;
class sc_CarroCTRL;

class sc_PiscaSetas : public Behaviour {
public:
    // A turn of a path: where it starts and ends (path parameter) and to which side it goes.
    struct Curva {
        float inicio = 0, fim = 0;
        int lado = 0;  // +1 towards the vehicle's +x (its right), -1 towards its left
    };

    float antecedencia = 2.0f;                  // seconds of driving before the turn that the lamps start
    float distanciaMinima = 6.0f;               // world units: a vehicle standing at a light still signals
    float frequencia = 1.5f;                    // blinks a second
    std::vector<Ref<SpriteRenderer>> lampadas;  // the lamps, two per vehicle signalling

    // After the path animators, so that the lamps sit where the vehicles are this frame.
    int executionOrder() const override { return 1100; }
    void Start() override;
    void Update() override;

    // The turns of a path: stretches where its heading turns by more than 40 degrees.
    static std::vector<Curva> CurvasDoCaminho(const Path& p);
    // The side a vehicle at `parametro`, going `velocidade` units a second, signals: 0 for none.
    int LadoDaSeta(const Path& p, float parametro, float velocidade) const;

    // Vehicles signalling in this frame with the side (holders, in the order found).
    const std::vector<std::pair<GameObject*, int>>& sinalizando() const { return sinalizando_; }

private:
    // The turns of each path as laid (Path::version): a path laid again, or a new one made where an
    // old one was, is read afresh.
    struct Guardadas {
        uint64_t versao = 0;
        std::vector<Curva> curvas;
    };
    std::map<const Path*, Guardadas> curvas_;
    std::vector<std::pair<GameObject*, int>> sinalizando_;
    const std::vector<Curva>& curvas(const Path& p);
    // The turns last looked up for the k-th vehicle of the frame: mostly the same path as before.
    struct Lembrada {
        const Path* caminho = nullptr;
        uint64_t versao = 0;
        const std::vector<Curva>* curvas = nullptr;
    };
    std::vector<Lembrada> lembradas_;
    // The lamps are this script's own (made off): those from `acesas_` on were left off by an
    // earlier frame and need no look. Everything is looked at while the set is new or has grown.
    size_t acesas_ = SIZE_MAX;
    size_t lampadasVistas_ = 0;
    int ladoEm(const std::vector<Curva>& lista, const Path& p, float parametro, float velocidade) const;
};
