/*
 * Lowers a tall screen's resolution, then writes the quality fields through a reference and calls
 * applyQuality once they are all set.
 */
#include "settings/sc_InitVideo.h"

#include "platform/Platform.h"
#include "platform/World.h"

void sc_InitVideo::Awake() {
    World& w = world();
    if (w.screenSize().height > 720) w.platform().setResolution(1280, 720, true);

    QualitySettings& q = w.quality();
    q.vSyncCount = 1;
    q.antiAliasing = 1;
    q.shadowCascades = 0;
    q.shadowDistance = 80;
    q.anisotropicFiltering = true;
    q.realtimeReflectionProbes = false;
    w.applyQuality();
}
