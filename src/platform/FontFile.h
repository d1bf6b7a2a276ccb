// Checks a TrueType file before the rasteriser sees it. The rasteriser trusts every offset and
// count in the file, so a damaged font would make it read outside the file; this walks the parts
// it reads (table directory, cmap, head, hhea, hmtx, maxp, loca, glyf) and refuses any that point
// outside the file or outside their table.
#pragma once

#include <cstddef>
#include <string>

// True when the font's data can be handed to the rasteriser; otherwise `why` names the problem.
bool checkTrueTypeFont(const unsigned char* data, std::size_t size, std::string& why);
