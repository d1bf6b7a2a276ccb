#include "frontend/sc_PlacaChallenge.h"

#include "frontend/sc_MenuCtrl.h"

void sc_PlacaChallenge::Awake() { EscreveRotulo("Desafio", "Challenge"); }

void sc_PlacaChallenge::OnMouseDown() { sc_MenuCtrl::menuAtual = sc_MenuCtrl::Challenge; }
