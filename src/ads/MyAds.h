// The game's only contact with the advert network: start it once per run, and ask for a video
// advert at the moments the game shows one. The game never waits for the answer.
#pragma once

#include <string>

class World;

class MyAds {
public:
    MyAds() = delete;
    static inline const std::string myPlacementId = "video";

    // Starts the advert service with the game's identifier, test mode off.
    static void InitializeAds(World& w);
    // Asks for an advert of myPlacementId; whether one shows changes nothing in the game.
    static void ShowVideo(World& w);
};
