// Fuzzes the city file loader: any text is either refused with a CityError that names the file,
// or gives a layout whose scene builds and runs a few frames. Any other exception, or a crash,
// is a fault: the game would die at start-up on a broken content file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "content/CityLoader.h"
#include "content/Content.h"
#include "core/GameState.h"
#include "platform/Prefs.h"
#include "platform/World.h"
#include "platform/headless/HeadlessPlatform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    static const bool registered = [] {
        // The sections and templates the shipped content registers, once.
        HeadlessPlatform platform("English");
        PreferenceStore prefs;
        World w(platform, prefs, 1);
        registerGameContent(w);
        return true;
    }();
    (void)registered;
    city::Layout layout;
    try {
        layout = city::parseLayout(text, "fuzz.json");
    } catch (const city::CityError& e) {
        if (std::string(e.what()).find("fuzz.json") == std::string::npos) std::abort();  // must name the file
        return 0;
    }
    HeadlessPlatform platform("English");
    PreferenceStore prefs;
    World w(platform, prefs, 1);
    registerGameContent(w);
    resetClassState();
    w.registerScene("Fuzz", [&layout](World& world) { city::buildCity(world, layout); });
    w.loadSceneNow("Fuzz");
    for (int i = 0; i < 30; ++i) w.step(1.0f / 60.0f);
    resetClassState();
    return 0;
}
