// "Demo": a small scene that exercises the engine without any game rules: shuttles drive round a
// loop through a gate volume that counts them.
#pragma once

class World;

void registerDemoScene(World& w);
