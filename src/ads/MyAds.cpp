/*
 * Hands the game's advert identifier and placement to the World's advert calls.
 */
#include "ads/MyAds.h"

#include "platform/World.h"

void MyAds::InitializeAds(World& w) { w.adsInitialize(GW_AD_GAME_ID, false); }

void MyAds::ShowVideo(World& w) { w.adsShow(myPlacementId); }
