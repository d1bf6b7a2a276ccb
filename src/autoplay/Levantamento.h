// The bot's survey of a city scene: what a player sees on the screen (the junctions, the light
// buttons and the colour of their lamps, where the vehicles are and which way they drive, the
// railway bell), put into the picture the junction policy reads.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "autoplay/PoliticaCruzamento.h"
#include "platform/Behaviour.h"

class Levantamento {
public:
    // A child found by name under its parent, looked up again only once it is gone or the scene's
    // structure has changed (a child added, moved or given a component).
    struct Filho {
        GameObject* objeto = nullptr;
        ObjectHandle handle;
        uint64_t versao = 0;  // the structure version of the look-up, 0 before the first
        GameObject* de(const World& w, const GameObject& pai, std::string_view nome);

    private:
        void procura(const World& w, const GameObject& pai, std::string_view nome);
    };

    // A light's button as something to tap: one per quadro.luzes, in the same order.
    struct Botao {
        GameObject* objeto = nullptr;
        ObjectHandle handle;
        std::string nome;
        int indice = 0;  // k-th active object of that name
        double ultimoToque = -10;
        bool abertoPedido = true;  // what the bot wants
        bool lampada = false;      // aberto() last read its lamp (else it gave what was asked)
        Filho farol, medidor;      // its lamp and its patience meter
    };

    // What the bot holds of one vehicle besides the picture: its body, its countdown bar.
    struct Corpo {
        GameObject* objeto = nullptr;
        double visto = 0;  // game time it was last seen
        Filho barra;
        // Where it was and which way it headed when its junctions were last measured, against
        // which boxes (geometria_ then; 0 before the first).
        Vec3 pos{0.0f}, rumo{0.0f};
        uint64_t geometria = 0;
    };

    politica::Quadro quadro;
    std::vector<Botao> botoes;
    std::vector<Corpo> corpos;  // one per quadro.veiculos, in the same order

    // Brings the picture up to this frame: the junctions and buttons again when the scene has
    // changed (or once a second), then the vehicles, the lamps and the train.
    void atualiza(World& w);
    // The button's lamp: green while open, red while closed (what was asked, without a lamp).
    // atualiza() reads it into quadro.luzes[i].aberta.
    bool aberto(const World& w, Botao& b) const;
    float paciencia(const World& w, Botao& b) const;
    // The key of a vehicle's body in quadro.veiculos: its creation number, so that the order of
    // the vehicles does not hang on where the world keeps them.
    static uint64_t chave(const GameObject& corpo);

private:
    void levantaCena(World& w);
    void atualizaVeiculos(World& w);
    void ve(World& w, GameObject* corpo, double agora, float dt, bool entra);
    static constexpr size_t kNenhum = ~size_t{0};
    [[gnu::noinline]] size_t procura(GameObject* corpo, const Vec3& pos, uint64_t id, bool entra, bool& chegou);
    void contaHomonimos(const World& w, std::vector<Botao>& bs);

    std::vector<Collider*> areas_;  // each junction's box, by junction
    uint64_t versaoCena_ = 0;
    int proximoGrupo_ = 0;  // the approach group of the next button first seen
    double proximaVarredura_ = 0;

    // Room reused from one survey to the next.
    std::vector<politica::Cruzamento> cruzamentosNovos_;
    std::vector<Collider*> areasNovas_;
    std::vector<politica::Luz> luzesNovas_;
    std::vector<Botao> botoesNovos_;
    std::vector<Vec3> zonas_;                                       // each new button's stop zone
    std::vector<std::pair<GameObject*, Collider*>> botoesAchados_;  // the buttons and their zones' colliders
    std::vector<std::pair<std::string_view, int>> nomes_;           // a button's name -> active objects of it so far
    std::vector<politica::Veiculo> veiculosLivres_;                 // vehicles gone, kept for their room
    std::vector<std::pair<size_t, Vec3>> passos_;                   // a vehicle seen again and its step this frame
    std::vector<GameObject*> chegados_;                             // bodies seen for the first time this frame
    // Per junction this frame, what its vehicles are measured against: its box's bounds, and what
    // BoxCollider::distanceSquared works out of its box before it looks at the point.
    struct Junta {
        const Collider* area = nullptr;
        Vec3 centro{0.0f};   // quadro.cruzamentos[k].centro
        Vec3 origem{0.0f};   // the box's centre
        float longe2 = 0;    // further than this from origem on the ground, the box is beyond kSaida
        bool caixa = false;  // a box (else the collider measures itself)
        Quat inversa{1.0f, 0.0f, 0.0f, 0.0f};
        Vec3 meia{0.0f};
        // What it was worked out of: the box's placement (Collider::Placement) and size.
        Vec3 lugar{0.0f}, escala{0.0f}, tamanho{0.0f};
        Quat giro{1.0f, 0.0f, 0.0f, 0.0f};
        bool igual(const Junta& o) const;  // bit for bit, but for what it was worked out of
    };
    std::vector<Junta> juntas_;
    uint64_t geometria_ = 1;  // moves on when a junction's Junta changes (or one is no box)
    size_t dica_ = 0;         // where the next body seen is likely to be in quadro.veiculos
};
