// The game-over card of a lost game: why it ended, the score, the record, the cars and
// emergency vehicles that got through, and the ways on: Retry (the same city and mode, or the
// same level), Replay (the last seconds again, slowly, from closer by) and Menu. Any other press goes on to the menu, as the prompt under it says.
#pragma once

#include "platform/Behaviour.h"

class sc_PlacaFim : public Behaviour {
public:
    void Awake() override;  // writes every text of the card in the player's language
    void Retry();           // bound to "BtRetry": the same game again
    void Replay();          // bound to "BtReplay": the end of the game shown again
    void Menu();            // bound to "BtMenu": the main menu
};
