// What every city scene adds so that a player can read the board: the camera framed on the
// junctions, and at each light a bar across the lanes it stops that shows its state.
#pragma once

namespace board {

// Registers the city scene hook (before the city files are read).
void registerCityBoard();

}  // namespace board
