// The part of every city scene that turns traffic into a game: the game controller with its
// score panel, sounds and materials, and the templates of the goal sign, the win sign and the
// pause screen. Also the stand-in menu scenes a city game returns to when no menu is built.
#pragma once

class World;
class sc_GameCtrl;

// Template names of the three panels the controller opens.
inline constexpr const char* kTemplatePlacaGoal = "PlacaGoal";
inline constexpr const char* kTemplatePlacaWin = "PlacaWin";
inline constexpr const char* kTemplateTelaPause = "TelaPause";
inline constexpr const char* kTemplatePlacaFim = "PlacaFim";
inline constexpr const char* kTemplateLicao = "Licao";

// Registers the three templates, and "Menu01" / "MenuLevels" stand-ins unless scenes of those
// names are registered already.
void registerCityGameContent(World& w);

// Called by a city scene builder: the "GameCtrl" object with the nine score-panel texts as direct
// children. Registers the templates first if that has not happened yet.
sc_GameCtrl* buildCityGame(World& w);
