// A city's picture for the menus: its map seen from above, painted from its city file (ground,
// sidewalks, roads, markings, buildings, trees and the traffic lights the city uses).
#pragma once

#include <string>
#include <vector>

#include "content/CityLoader.h"
#include "platform/Render.h"

namespace city {

// The map of `layout` from above, +x to the right and +z up, fitted into a picture of w x h
// pixels. Lights whose button is named in `hiddenButtons` are left out (the cities that share a
// scene differ by their lights).
SpriteRef topView(const Layout& layout, const std::string& name, int w, int h,
                  const std::vector<std::string>& hiddenButtons = {});

}  // namespace city
