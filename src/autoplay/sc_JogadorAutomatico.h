// The player bot (--autoplay): it looks at the scene as a player looks at the screen (where the
// vehicles are and which way they drive, the colour of each light's button, the railway bell) and
// plays only by tapping, the taps going through the input queue like a player's. In a city it
// runs every junction as a traffic policeman would: one approach at a time gets green, the
// others wait at red until the junction is clear; an approach without a light has right of way.
// In the menus it takes the way back into a game.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "autoplay/Autoplay.h"
#include "platform/World.h"

class sc_JogadorAutomatico : public Behaviour {
public:
    using Partida = PartidaAutoplay;
    // The run this bot plays in: its games, taps and the mode it goes back to (iniciaAutoplay).
    std::shared_ptr<SessaoAutoplay> sessao = std::make_shared<SessaoAutoplay>();

    int executionOrder() const override { return 2000; }  // after the vehicles have moved
    void Update() override;
    void OnDestroy() override;

private:
    struct Dispositivo {
        GameObject* botao = nullptr;
        ObjectHandle handle;
        std::string nome;
        int indice = 0;     // k-th active object of that name
        Vec3 parada{0.0f};  // the stop zone's centre
        Vec3 direcao{0.0f}; // unit, from the stop zone towards its junction
        int cruzamento = -1;
        int grupo = 0;      // the approach group of its street: the button's object slot
        bool cancela = false;
        double ultimoToque = -10;
        bool abertoPedido = true;  // what the bot wants
    };
    struct Cruzamento {
        Collider* area = nullptr;
        Vec3 centro{0.0f};
        int verde = -1;             // the approach group that has green, -1 none
        int ultimoVerde = -1;       // the group that had it last
        double verdeDesde = 0;
        std::map<int, double> esperaDesde;  // group -> when its first car began to wait
    };
    struct Veiculo {
        Vec3 pos{0.0f};
        Vec3 rumo{0.0f, 0.0f, 1.0f};
        float velocidade = 0;
        float barra = 1000;  // an emergency vehicle's countdown bar (units left); 1000 for a car
        GameObject* corpo = nullptr;
        double visto = 0;
        std::map<int, int> grupo;  // junction -> the approach group it came in by
    };

    void jogaCidade();
    void jogaMenus();
    void levantaCena();
    void atualizaVeiculos();
    void controlaCruzamento(int j);
    void controlaCancelas();
    void usaBonus();
    bool aberto(const Dispositivo& d) const;
    void quer(Dispositivo& d, bool abrir);
    void toca(const std::string& nome, int indice);
    void botao(const std::string& nome);
    void fimDaPartida(bool venceu);

    std::vector<Dispositivo> dispositivos_;
    std::vector<Cruzamento> cruzamentos_;
    std::map<uint64_t, Veiculo> veiculos_;
    std::map<int, double> portoes_;
    bool trilho_ = false;  // a train runs: its track is the line through posTrem_ along rumoTrem_
    Vec3 posTrem_{0.0f};
    Vec3 rumoTrem_{0.0f, 0.0f, 1.0f};  // group -> held red until then for a junction further on
    uint64_t versaoCena_ = 0;
    double proximaVarredura_ = 0;
    double proximoMenu_ = 0;
    double proximoBonus_ = 0;
    int partida_ = -1;  // index in sessao->partidas of the game of this scene
};
