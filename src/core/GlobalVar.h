// The state that outlives a scene: game mode, language, current city and level, the level's
// goals, hi-scores, the pause and countdown switches and the main menu's page.
#pragma once

#include <string>
#include <vector>

// The main menu's pages and the one on show. What stands on a page (the countdown switch) reads
// the page here, without knowing the menu; sc_MenuCtrl names the same state.
struct PaginaMenu {
    PaginaMenu() = delete;
    enum menu { Principal = 0, Survival = 1, Challenge = 2, Play = 3, Cities = 4, More = 5, _Help = 6 };
    static inline menu atual = Principal;  // the current page; the signs write it
};

class GlobalVar {
public:
    GlobalVar() = delete;

    static inline int menuAtual = 0;         // sc_MenuCtrl::menu page the main menu reopens on
    static inline int lastMenu = 0;          // the menu's previous page
    static inline bool priVez = true;        // the main menu has not been shown yet in this run
    static inline int numCidades = 0;        // 6 once start-up has run
    static inline int numCidadeAtual = 0;    // current city, 1-based
    static inline std::vector<int> hiScore;  // Survival hi-score per city (index = city - 1)
    static inline int hiScoreChallenger = 0;
    static inline int numLevels = 24;
    static inline int nextLevel = 0;               // highest unlocked Challenge level
    static inline int levelNum = 0;                // Challenge level being played or last chosen
    static inline std::vector<int> estrelasNivel;  // best stars (0-3) per level (index = level - 1)
    static inline bool pausaOn = false;
    static inline int numCarsLevel = 0;       // car goal of the current level (0: emergency goal)
    static inline int numEmergCarsLevel = 0;  // emergency goal of the current level (0: car goal)
    static inline int gameMode = 0;           // 0 Challenge, 1 Survival
    static inline bool timerOn = false;       // emergency countdown switch
    static inline std::string idioma;         // "pt" for Portuguese, else the system language's name
    static inline bool licaoVista = false;    // the first level's lesson was finished or skipped

    static bool portugues() { return idioma == "pt"; }
    // Back to the values a fresh run starts with (tests, and a second World in one process).
    static void ResetClassState();
};
