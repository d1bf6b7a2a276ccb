// The arrow-or-bar shape that floats above every signal button (traffic lights and barriers).
#pragma once

class World;
class GameObject;

// Adds the shape as a child of `button`, `height` above it, facing the camera.
void addSignalSymbol(World& w, GameObject* button, float height);

// The patience of the queue at the button's stop zone `zone`: its meter floats `height` above
// the button (below the symbol), with the horn its first driver sounds.
void addPatienceMeter(World& w, GameObject* button, GameObject* zone, float height);
