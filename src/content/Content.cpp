#include "content/Content.h"

#include <iostream>

#include "content/CityGameContent.h"
#include "content/CityLoader.h"
#include "content/DemoScene.h"
#include "content/EmergencyCity.h"
#include "content/EmergencyContent.h"
#include "content/FrontendScenes.h"
#include "content/LevelCrossing.h"
#include "content/Vehicles.h"
#include "platform/World.h"

void registerGameContent(World& w) {
    // The front end first: placeholder menus registered later only fill in missing names.
    registerFrontendScenes(w);
    registerDemoScene(w);
    registerCityGameContent(w);
    vehicles::registerVehicles(w);
    emergency::registerEmergencyVehicles(w);
    emergency::registerCitySection();  // before the city files are read: they carry its section
    crossing::registerLevelCrossingSection();
    city::registerCityScenes(w, city::cityFolder(), std::cerr);
}
