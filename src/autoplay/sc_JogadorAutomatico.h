// The player bot (--autoplay): it looks at the scene as a player looks at the screen
// (Levantamento) and plays only by tapping, the taps going through the input queue like a
// player's. In a city every junction gets the light phase its policy decides
// (PoliticaCruzamento.h), the level crossing's barrier goes down while the bell rings, and a
// countdown bar running low gets the time bonus. In the menus it takes the way back into a game.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "autoplay/Autoplay.h"
#include "autoplay/Levantamento.h"
#include "autoplay/PoliticaCruzamento.h"
#include "platform/Behaviour.h"

class sc_GameCtrl;

class sc_JogadorAutomatico : public Behaviour {
public:
    using Partida = PartidaAutoplay;
    // The run this bot plays in: its games, taps and the mode it goes back to (iniciaAutoplay).
    std::shared_ptr<SessaoAutoplay> sessao = std::make_shared<SessaoAutoplay>();

    int executionOrder() const override { return 2000; }  // after the vehicles have moved
    void Update() override;
    void OnDestroy() override;

private:
    void jogaCidade();
    void jogaMenus();
    void controlaCruzamento(int j);
    void controlaCancelas();
    void usaBonus();
    void rastreiaCruzamento(int j, const politica::Visao& visao);
    void quer(size_t luz, bool abrir);
    void toca(const std::string& nome, int indice);
    void botao(const std::string& nome);
    void fimDaPartida(bool venceu);
    sc_GameCtrl* controle();

    Levantamento levantamento_;
    politica::Visao visao_;  // what the policy weighed at the last junction, its room reused
    // The scene's game controller, found again when it is gone or the scene's structure changed.
    sc_GameCtrl* ctrl_ = nullptr;
    ObjectHandle ctrlHandle_;
    uint64_t versaoCtrl_ = 0;
    double proximoMenu_ = 0;
    double proximoBonus_ = 0;
    int partida_ = -1;  // index in sessao->partidas of the game of this scene
};
