// The controller of one city game: score panel, goal and win, game over, final score, pause.
// Its class-level fields are the per-game counters every traffic script writes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Render.h"

class AudioSource;

class sc_GameCtrl : public Behaviour {
public:
    static inline int score = 0;            // vehicles through (an emergency vehicle counts twice)
    static inline int emergencyScore = 0;   // emergency vehicles through
    static inline int timeBonus = 0;        // time-bonus pool, 0..99
    static inline bool gameOver = false;    // the game has ended (crash, expired countdown or goal)
    static inline bool killAudio = false;   // the game-over prompt is up
    static inline int menorContagem = 100;  // the lowest any emergency countdown went in this game

    // Why a game was lost. Every rule that ends a game names its cause here and in the table in
    // sc_GameCtrl.cpp (trace key and the card's text in both languages).
    enum class CausaFim {
        Nenhuma,
        Batida,      // two vehicles of different streets met in a junction
        Contagem,    // an emergency vehicle's countdown ran out
        Trem,        // a vehicle was hit by the train
        Paciencia,   // a queue waited too long at a closed light or barrier
        Travamento,  // vehicles that each wait for the other: nothing can move any more
    };
    static inline CausaFim causaFim = CausaFim::Nenhuma;
    // Ends the game for this cause (once: a later cause does not replace the first) and writes
    // the `gameover` trace event in this frame.
    static void Termina(World& w, CausaFim causa);
    // "crash", "countdown", "train", "patience", "gridlock"; "unknown" for a game ended without a cause.
    static const char* chaveCausa(CausaFim causa);
    // The cause as the game-over card shows it, in the player's language.
    static const char* textoCausa(CausaFim causa, bool pt);

    // Set by the scene.
    Material txtColorWhite;   // the game-over message while it grows
    Material txtColorYellow;  // the game-over message once it asks for a tap
    Template placaGoal;       // goal sign of a Challenge level
    Template placaWin;        // win sign
    Template placaPause;      // pause screen
    Template placaFim;        // game-over card: cause, score, record, Retry and Menu
    Template licao;           // the first level's lesson

    // The score panel: direct children of this object, found at game start.
    Ref<UiText> fieldScore;
    Ref<UiText> fieldTxtScore;
    Ref<UiText> fieldHiScore;
    Ref<UiText> fieldTxtHiScore;
    Ref<UiText> fieldEmergencyScore;
    Ref<UiText> fieldTxtEmergencyScore;
    Ref<UiText> fieldTimeBonus;
    Ref<UiText> fieldTxtTimeBonus;
    Ref<UiText> msnGameOver;

    Ref<AudioSource> somCidade;    // the city's background sound
    Ref<AudioSource> somGameOver;  // played once when the game is lost

    bool gameWin = false;        // this game was won
    float delayGameOver = 3.0f;  // seconds left while the game-over message grows

    void Awake() override;     // the game start
    void OnEnable() override;  // the city sound starts
    void Update() override;
    void OnGUI(const GuiEvent& e) override;

    // Opens the pause screen and pauses the game, unless it is paused already.
    void PressPause();

    // The final score of this game (score + emergencyScore), once the game has ended; -1 before.
    int scoreFinal() const { return scoreFinal_; }
    // Stars this game earned (a won Challenge level), 0 otherwise; seconds it was played.
    int estrelas() const { return estrelas_; }
    double segundosDeJogo() const;
    // The record of this game's mode and city as it stood before this game's final score.
    int recordeAnterior() const { return recordeAnterior_; }

    // The lights (models and buttons) that a city of the shared scene "Cidade01" leaves out.
    static std::vector<const char*> ObjetosOcultos(int cidade);

    // The controller of the running city game, if the loaded scene has one.
    static sc_GameCtrl* doMundo(const World& w);

private:
    void EscreveDadosBarra();
    void GameOver();
    void GameWin();
    void ScoreFinal();
    void PlacaWin();
    void PlacaGoal();
    void ChecaCidade();
    void PlacaPause();
    void PlacaFim();

    Ref<UiText> campo(const char* childName) const;
    void instanciaPlaca(const Template& t, float escala);

    int recordeDoModo() const;

    // What the top bar shows, as last written: the bar is written again only when it changes.
    struct Barra {
        bool pt;
        int score, emergencias, bonus, recorde, modo, carrosNivel, emergenciasNivel;
        bool operator==(const Barra&) const = default;
    };
    std::optional<Barra> barraEscrita_;

    int scoreFinal_ = -1;
    int estrelas_ = 0;
    double inicio_ = 0;
    int recordeAnterior_ = 0;
    bool placaFimMostrada_ = false;
};
