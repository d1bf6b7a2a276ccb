// Procedural content: low-poly meshes built from boxes and cylinders, each part in its own
// material slot, simple RGBA sprites, and the named sound clips the backend synthesises.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/Audio.h"
#include "platform/Behaviour.h"
#include "platform/Render.h"

namespace proc {

// A mesh under construction; every add* call writes into material slot `slot`.
class MeshBuilder {
public:
    explicit MeshBuilder(int slots = 1);
    // Axis-aligned box centred at `center` with full extents `size`, turned by `rotation`.
    MeshBuilder& box(int slot, const Vec3& center, const Vec3& size, const Quat& rotation = Quat(1, 0, 0, 0));
    // Cylinder along its local y, centred at `center`, turned by `rotation`.
    MeshBuilder& cylinder(int slot, const Vec3& center, float radius, float height, int sides = 12,
                          const Quat& rotation = Quat(1, 0, 0, 0));
    // Flat quad in the x-z plane facing +y.
    MeshBuilder& quadXZ(int slot, const Vec3& center, const Vec2& size);
    // One flat face, wound counter-clockwise seen from outside (n points out).
    void tri(int slot, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& n);
    std::shared_ptr<const Mesh> build() const;
    int slots() const { return static_cast<int>(mesh_.submeshes.size()); }

private:
    Mesh mesh_;
};

// A renderer on `o` with the mesh and one material per slot, coloured in order.
MeshRenderer* addMesh(GameObject* o, std::shared_ptr<const Mesh> mesh, const std::vector<Color>& colors);
// The same with the colours written out at the call (no list made for them).
MeshRenderer* addMesh(GameObject* o, std::shared_ptr<const Mesh> mesh, std::initializer_list<Color> colors);

// Solid-colour sprite with an optional border; shapes for signs, crosses and icons.
// A clear w x h picture to paint on, and one pixel of it (rows top first; colours clamped to 0..1).
std::shared_ptr<Sprite> blank(const std::string& name, int w, int h);
void put(Sprite& s, int x, int y, Color c);
SpriteRef solidSprite(const std::string& name, int w, int h, Color fill, Color border = Color::clear(),
                      int borderPx = 0);
// A disc (filled circle) sprite.
SpriteRef discSprite(const std::string& name, int size, Color fill, Color edge = Color::clear());
// A cross ("+") sprite.
SpriteRef crossSprite(const std::string& name, int size, Color fill, Color background = Color::clear());

// Emergency pictures. The countdown bar is white so that its renderer's colour shows through; the
// bonus button is a clock face with a plus; the ghost a pale sheet with eyes; star frame k (1..8)
// a gold star that bursts open and fades.
SpriteRef barSprite();
SpriteRef bonusButtonSprite();
SpriteRef ghostSprite();
SpriteRef starSprite(int frame);
// A soft dark oval, the shadow under a vehicle.
SpriteRef shadowSprite();
// The warning cross of an emergency crossing: red on a white disc with a dark rim.
SpriteRef warningCrossSprite();
// The shapes on a signal button, so its state reads without telling red from green: an arrow
// while the street may go, a bar (as on a no-entry sign) while it is stopped.
SpriteRef goSymbolSprite();
SpriteRef stopSymbolSprite();

// The game's sound clips by name; the windowed backend synthesises the same names.
// Names: click, pullaway, crash, gameover, bell, horn, train, siren_ambulance, siren_fire,
// siren_police, page, star, barwarn, city, accept, refuse, key.
AudioClipRef clip(const std::string& name);
const std::vector<AudioClip>& allClips();

// An AudioSource on `o` with the named clip.
AudioSource* addSound(GameObject* o, const std::string& clipName, bool loop = false, float volume = 1.0f);

}  // namespace proc
