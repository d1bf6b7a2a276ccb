// The settings page "MenuAjustes" and the gear sign on the main menu that opens it.
#pragma once

#include <string>

class World;

inline const std::string kCenaAjustes = "MenuAjustes";

void registerSettingsScene(World& w);
// The gear button at the main menu's top right; it remembers the menu page to come back to.
void addSettingsButton(World& w);
