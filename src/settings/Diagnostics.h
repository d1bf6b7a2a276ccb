// The objects the runner adds to scenes on request: the video set-up at start-up, and the
// frame-rate meter and resolution overlay (--fps-meter, --resolution-overlay) in every scene.
#pragma once

class World;
class GameObject;

GameObject* addVideoSetup(World& w);
GameObject* addFrameRateMeter(World& w);
GameObject* addResolutionOverlay(World& w);
