// The controller of one city game: score panel, goal and win, game over, final score, pause.
// Its class-level fields are the per-game counters every traffic script writes.
#pragma once

#include "platform/World.h"

class sc_GameCtrl : public Behaviour {
public:
    static inline int score = 0;           // vehicles through (an emergency vehicle counts twice)
    static inline int emergencyScore = 0;  // emergency vehicles through
    static inline int timeBonus = 0;       // time-bonus pool, 0..99
    static inline bool gameOver = false;   // the game has ended (crash, expired countdown or goal)
    static inline bool killAudio = false;  // the game-over prompt is up

    // Set by the scene.
    Material txtColorWhite;   // the game-over message while it grows
    Material txtColorYellow;  // the game-over message once it asks for a tap
    Template placaGoal;       // goal sign of a Challenge level
    Template placaWin;        // win sign
    Template placaPause;      // pause screen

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

    void Awake() override;    // the game start
    void OnEnable() override;  // the city sound starts
    void Update() override;
    void OnGUI(const GuiEvent& e) override;

    // Opens the pause screen and pauses the game, unless it is paused already.
    void PressPause();

    // The final score of this game (score + emergencyScore), once the game has ended; -1 before.
    int scoreFinal() const { return scoreFinal_; }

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

    Ref<UiText> campo(const char* childName) const;
    void instanciaPlaca(const Template& t, float escala);

    int scoreFinal_ = -1;
};
