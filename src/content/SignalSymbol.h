// The arrow-or-bar shape that floats above every signal button (traffic lights and barriers).
#pragma once

class World;
class GameObject;

// Adds the shape as a child of `button`, `height` above it, facing the camera.
void addSignalSymbol(World& w, GameObject* button, float height);
