#include "content/Content.h"

#include <algorithm>
#include <iostream>

#include "content/CityBoard.h"
#include "content/CityGameContent.h"
#include "content/CityLoader.h"
#include "content/DemoScene.h"
#include "content/EmergencyCity.h"
#include "content/EmergencyContent.h"
#include "content/FrontendScenes.h"
#include "content/LevelCrossing.h"
#include "content/SettingsScene.h"
#include "content/Vehicles.h"
#include "core/LevelCatalogue.h"
#include "core/sc_ReplayCtrl.h"
#include "platform/World.h"

void registerGameContent(World& w) {
    // The front end first: placeholder menus registered later only fill in missing names.
    registerFrontendScenes(w);
    registerSettingsScene(w);
    registerDemoScene(w);
    registerCityGameContent(w);
    vehicles::registerVehicles(w);
    emergency::registerEmergencyVehicles(w);
    emergency::registerCitySection();  // before the city files are read: they carry its section
    crossing::registerLevelCrossingSection();
    board::registerCityBoard();
    city::registerCityScenes(w, city::cityFolder(), std::cerr);
    sc_ReplayCtrl::Instala(w);
}

// The six cities play in four city scenes; every one of them must have come from its file.
std::string missingCityContent(const World& w) {
    std::string scenes, cities;
    std::vector<std::string> seen;
    int numCities = 0;
    for (int n = 1; n <= 6; ++n) {
        const std::string scene = LevelCatalogue::cenaDaCidade(n);
        if (w.hasScene(scene)) continue;
        cities += (cities.empty() ? "" : ", ") + std::to_string(n);
        ++numCities;
        if (std::find(seen.begin(), seen.end(), scene) != seen.end()) continue;
        seen.push_back(scene);
        scenes += (scenes.empty() ? "" : ", ") + scene + ".json";
    }
    if (scenes.empty()) return {};
    return "missing or damaged city " + std::string(seen.size() == 1 ? "file " : "files ") + scenes + " in " +
           city::cityFolder() + " (" + (numCities == 1 ? "city " : "cities ") + cities + " cannot be played)";
}
