// The bot's survey of a city scene: what a player sees on the screen (the junctions, the light
// buttons and the colour of their lamps, where the vehicles are and which way they drive, the
// railway bell), put into the picture the junction policy reads.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "autoplay/PoliticaCruzamento.h"
#include "platform/Behaviour.h"

class Levantamento {
public:
    // A light's button as something to tap: one per quadro.luzes, in the same order.
    struct Botao {
        GameObject* objeto = nullptr;
        ObjectHandle handle;
        std::string nome;
        int indice = 0;  // k-th active object of that name
        double ultimoToque = -10;
        bool abertoPedido = true;  // what the bot wants
    };

    politica::Quadro quadro;
    std::vector<Botao> botoes;
    std::map<uint64_t, GameObject*> corpos;  // the body of each vehicle of quadro.veiculos

    // Brings the picture up to this frame: the junctions and buttons again when the scene has
    // changed (or once a second), then the vehicles, the lamps and the train.
    void atualiza(World& w);
    // The button's lamp: green while open, red while closed (what was asked, without a lamp).
    bool aberto(const World& w, const Botao& b) const;
    float paciencia(const World& w, const Botao& b) const;

private:
    void levantaCena(World& w);
    void atualizaVeiculos(World& w);

    std::vector<Collider*> areas_;       // each junction's box, by junction
    std::map<uint64_t, double> vistos_;  // vehicle -> when it was last seen
    uint64_t versaoCena_ = 0;
    double proximaVarredura_ = 0;
};
