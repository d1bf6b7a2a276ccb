// The front end's scenes: the start-up screen "Inicio", the main menu "Menu01", level selection
// "MenuLevels", the help screen "MenuHelp", and the end screen "Fim".
#pragma once

#include <string>

class World;

inline const std::string kCenaInicio = "Inicio";

void registerFrontendScenes(World& w);
