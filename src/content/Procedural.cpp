/*
 * Generates meshes, sprites and sound clip records in code. A mesh grows triangle by triangle in a
 * MeshBuilder, is copied out by build and goes to addMesh, which pairs its submeshes with
 * materials. Pictures start as a clear buffer from blank and are painted through put, by testing
 * pixels against a shape. Pictures without parameters, and the star frames, live in function
 * statics, so they are painted on first use and shared afterwards. Clip records are likewise
 * cached by name, and addSound attaches one to an object.
 */
#include "content/Procedural.h"

#include <cmath>
#include <map>

#include "platform/Audio.h"
#include "platform/Render.h"

namespace proc {

MeshBuilder::MeshBuilder(int slots) { mesh_.submeshes.resize(static_cast<size_t>(slots > 0 ? slots : 1)); }

// The corners are appended as new vertices on every call, because neighbouring faces need
// different normals at a shared corner; a box takes 12 calls and 36 vertices. The slot must not be
// negative. One past the end grows the list, so slot 4 on a one-slot mesh makes five submeshes.
void MeshBuilder::tri(int slot, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& n) {
    if (slot >= static_cast<int>(mesh_.submeshes.size())) mesh_.submeshes.resize(static_cast<size_t>(slot) + 1);
    const auto base = static_cast<uint32_t>(mesh_.positions.size());
    mesh_.positions.insert(mesh_.positions.end(), {a, b, c});
    mesh_.normals.insert(mesh_.normals.end(), {n, n, n});
    auto& idx = mesh_.submeshes[static_cast<size_t>(slot)];
    idx.insert(idx.end(), {base, base + 1, base + 2});
}

MeshBuilder& MeshBuilder::box(int slot, const Vec3& c, const Vec3& s, const Quat& r) {
    const Vec3 h = s * 0.5f;
    auto P = [&](float x, float y, float z) { return c + r * Vec3(x * h.x, y * h.y, z * h.z); };
    struct Face {
        Vec3 n, u, v;
    };
    // In each row u cross v equals n. The corner order a, b, d, e below relies on this to wind
    // counter-clockwise seen from outside; swapping u and v in a row would turn that face inside
    // out.
    const Face faces[6] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
    };
    for (const Face& f : faces) {
        const Vec3 a = f.n - f.u - f.v, b = f.n + f.u - f.v, d = f.n + f.u + f.v, e = f.n - f.u + f.v;
        const Vec3 n = r * f.n;
        tri(slot, P(a.x, a.y, a.z), P(b.x, b.y, b.z), P(d.x, d.y, d.z), n);
        tri(slot, P(a.x, a.y, a.z), P(d.x, d.y, d.z), P(e.x, e.y, e.z), n);
    }
    return *this;
}

// Each side adds two wall triangles and one slice of each cap, so the default 12 sides give 48
// triangles. A count of zero or less adds nothing.
MeshBuilder& MeshBuilder::cylinder(int slot, const Vec3& c, float radius, float height, int sides, const Quat& r) {
    const float hh = height * 0.5f;
    for (int i = 0; i < sides; ++i) {
        const float a0 = 2.0f * gwmath::kPi * static_cast<float>(i) / static_cast<float>(sides);
        const float a1 = 2.0f * gwmath::kPi * static_cast<float>(i + 1) / static_cast<float>(sides);
        const Vec3 p0(std::cos(a0) * radius, 0, std::sin(a0) * radius);
        const Vec3 p1(std::cos(a1) * radius, 0, std::sin(a1) * radius);
        // Taken at the middle angle, where it stands square to the flat wall between p0 and p1.
        const Vec3 n = r * glm::normalize(Vec3(std::cos((a0 + a1) * 0.5f), 0, std::sin((a0 + a1) * 0.5f)));
        const Vec3 top(0, hh, 0), bot(0, -hh, 0);
        tri(slot, c + r * (p0 + bot), c + r * (p1 + top), c + r * (p1 + bot), n);
        tri(slot, c + r * (p0 + bot), c + r * (p0 + top), c + r * (p1 + top), n);
        tri(slot, c + r * top, c + r * (p1 + top), c + r * (p0 + top), r * Vec3(0, 1, 0));
        tri(slot, c + r * bot, c + r * (p0 + bot), c + r * (p1 + bot), r * Vec3(0, -1, 0));
    }
    return *this;
}

// The second component of s is the depth along z, not a height.
MeshBuilder& MeshBuilder::quadXZ(int slot, const Vec3& c, const Vec2& s) {
    const float hx = s.x * 0.5f, hz = s.y * 0.5f;
    const Vec3 n(0, 1, 0);
    tri(slot, c + Vec3(-hx, 0, -hz), c + Vec3(-hx, 0, hz), c + Vec3(hx, 0, hz), n);
    tri(slot, c + Vec3(-hx, 0, -hz), c + Vec3(hx, 0, hz), c + Vec3(hx, 0, -hz), n);
    return *this;
}

// Hands out a copy, so the builder can go on adding faces without changing a mesh it returned
// earlier.
std::shared_ptr<const Mesh> MeshBuilder::build() const { return std::make_shared<const Mesh>(mesh_); }

namespace {
// Makes as many materials as the larger of the submesh count and the colour count. With 3
// submeshes and 2 colours the third material keeps its default colour; a null mesh counts as zero
// submeshes.
MeshRenderer* addMeshColoured(GameObject* o, std::shared_ptr<const Mesh> mesh, const Color* colors, size_t count) {
    auto* r = o->addComponent<MeshRenderer>();
    const size_t slots = mesh ? mesh->submeshes.size() : 0;
    r->mesh = std::move(mesh);
    r->materials.resize(std::max(slots, count));
    for (size_t i = 0; i < r->materials.size(); ++i) {
        r->materials[i].name = "slot" + std::to_string(i);
        if (i < count) r->materials[i].color = colors[i];
    }
    return r;
}
}  // namespace

MeshRenderer* addMesh(GameObject* o, std::shared_ptr<const Mesh> mesh, const std::vector<Color>& colors) {
    return addMeshColoured(o, std::move(mesh), colors.data(), colors.size());
}

MeshRenderer* addMesh(GameObject* o, std::shared_ptr<const Mesh> mesh, std::initializer_list<Color> colors) {
    return addMeshColoured(o, std::move(mesh), colors.begin(), colors.size());
}

namespace {
// Clamping comes first because the cast to a byte would wrap anything outside 0 to 255. Rounding
// maps 0.5 to 128.
uint8_t byte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
}  // namespace

// No range check is made: x and y must lie inside the sprite. At width 64 the pixel (3, 2) starts
// at byte (2 * 64 + 3) * 4 = 524.
void put(Sprite& s, int x, int y, Color c) {
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(s.width) + static_cast<size_t>(x)) * 4;
    s.rgba[i] = byte(c.r);
    s.rgba[i + 1] = byte(c.g);
    s.rgba[i + 2] = byte(c.b);
    s.rgba[i + 3] = byte(c.a);
}
std::shared_ptr<Sprite> blank(const std::string& name, int w, int h) {
    auto s = std::make_shared<Sprite>();
    s->name = name;
    s->width = w;
    s->height = h;
    // Zero alpha everywhere lets the painters below simply skip the pixels outside their shape.
    s->rgba.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
    return s;
}

SpriteRef solidSprite(const std::string& name, int w, int h, Color fill, Color border, int borderPx) {
    auto s = blank(name, w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool edge = x < borderPx || y < borderPx || x >= w - borderPx || y >= h - borderPx;
            put(*s, x, y, edge ? border : fill);
        }
    return s;
}

SpriteRef discSprite(const std::string& name, int size, Color fill, Color edge) {
    auto s = blank(name, size, size);
    const float r = static_cast<float>(size) * 0.5f;
    // The ring is 12% of the radius but at least one pixel wide: a 64 px disc gets 3.84 px, a 10
    // px disc gets 1.
    const float ring = std::max(1.0f, r * 0.12f);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float d = std::hypot(static_cast<float>(x) + 0.5f - r, static_cast<float>(y) + 0.5f - r);
            // Coverage of the pixel by the disc and by its ring, so that the round edge is smooth
            // when the picture is scaled up on screen.
            const float inside = std::clamp(r - d + 0.5f, 0.0f, 1.0f);
            if (inside <= 0) continue;
            Color c = fill;
            if (edge.a > 0) {
                // Blends fill into edge over one pixel around the ring's inner border. At size 64
                // that border lies at 28.16, where k is 0.5.
                const float k = std::clamp(d - (r - ring) + 0.5f, 0.0f, 1.0f);
                c = Color(fill.r + (edge.r - fill.r) * k, fill.g + (edge.g - fill.g) * k,
                          fill.b + (edge.b - fill.b) * k, fill.a + (edge.a - fill.a) * k);
            }
            // Multiplied, not set, so a translucent fill keeps its own alpha inside the disc.
            c.a *= inside;
            put(*s, x, y, c);
        }
    return s;
}

SpriteRef crossSprite(const std::string& name, int size, Color fill, Color background) {
    auto s = blank(name, size, size);
    // Integer division: size 64 gives 21, so each bar covers pixels 21 to 42 and is 22 px wide.
    // Below size 3 it is 0 and the fill covers everything.
    const int arm = size / 3;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const bool in = (x >= arm && x < size - arm) || (y >= arm && y < size - arm);
            put(*s, x, y, in ? fill : background);
        }
    return s;
}

namespace {
// The added full turn keeps the argument of fmod positive, since atan2 returns values down to -pi.
// With outer 30 and inner 12, k = 0.25 gives tri 0.5 and a radius of 21.
float starRadius(float angle, float outer, float inner) {
    // Five points: the radius swings between outer and inner ten times around the circle.
    const float k = std::fmod(angle + gwmath::kPi * 2.0f, gwmath::kPi * 2.0f / 5.0f) / (gwmath::kPi * 2.0f / 5.0f);
    const float tri = std::fabs(k * 2.0f - 1.0f);  // 1 at a point, 0 between two points
    return inner + (outer - inner) * tri;
}
}  // namespace

SpriteRef barSprite() {
    static const SpriteRef s = solidSprite("bar", 64, 8, Color::white(), Color(0.15f, 0.15f, 0.15f, 1), 1);
    return s;
}

namespace {
// A white shape with a dark rim on a transparent disc; `inside(dx, dy)` in units of the radius.
template <class Inside>
SpriteRef symbolSprite(const std::string& name, Inside inside) {
    const int n = 64;
    auto sp = blank(name, n, n);
    const float r = n * 0.5f;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float dx = (static_cast<float>(x) + 0.5f - r) / r, dy = (static_cast<float>(y) + 0.5f - r) / r;
            // The plain shape is tested first and the widened one second; the other way round the
            // rim would paint over the white. A grow of 0.12 is 3.84 px at this radius of 32.
            if (inside(dx, dy, 0.0f)) {
                put(*sp, x, y, Color::white());
            } else if (inside(dx, dy, 0.12f)) {
                put(*sp, x, y, Color(0.1f, 0.1f, 0.1f, 1));
            }
        }
    return SpriteRef(sp);
}
}  // namespace

SpriteRef goSymbolSprite() {
    // An arrow pointing up the picture: a shaft and a head; `grow` widens it into its rim.
    static const SpriteRef s = symbolSprite("signal_go", [](float dx, float row, float grow) {
        const float dy = -row;  // picture rows run top to bottom; the arrow points to the top
        const bool shaft = std::fabs(dx) < 0.16f + grow && dy > -0.7f - grow && dy < 0.15f;
        const float head = dy + 0.05f;  // the head's base line
        // The head's half-width is 0.5625 at its base, dy = -0.05, and shrinks to zero at dy =
        // 0.70. The shaft runs up to 0.15 and so overlaps the head, leaving no gap.
        const bool tip = dy >= -0.05f - grow && dy < 0.75f + grow && std::fabs(dx) < (0.75f - head) * 0.75f + grow;
        return shaft || tip;
    });
    return s;
}

SpriteRef stopSymbolSprite() {
    static const SpriteRef s = symbolSprite("signal_stop", [](float dx, float dy, float grow) {
        return std::fabs(dx) < 0.72f + grow && std::fabs(dy) < 0.2f + grow;
    });
    return s;
}

namespace {
// A 64 px disc with a rim and a plus sign across it: the bonus button and the warning cross.
SpriteRef plusDisc(const std::string& name, Color face, Color rim, float rimPx, Color plus, float arm, float reach) {
    // Lengths are in pixels: arm is half a bar's thickness and reach half its length, so 5 and 20
    // draw a plus 10 px thick and 40 px long. The plus is decided last, so it would cover the rim
    // if it reached that far.
    const int n = 64;
    auto sp = blank(name, n, n);
    const float r = n * 0.5f;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - r, dy = static_cast<float>(y) + 0.5f - r;
            const float d = std::hypot(dx, dy);
            if (d > r) continue;
            Color c = d > r - rimPx ? rim : face;
            if ((std::fabs(dx) < arm && std::fabs(dy) < reach) || (std::fabs(dy) < arm && std::fabs(dx) < reach))
                c = plus;
            put(*sp, x, y, c);
        }
    return SpriteRef(sp);
}
}  // namespace

SpriteRef bonusButtonSprite() {
    // A blue face with a white rim and a white plus.
    static const SpriteRef s =
        plusDisc("bonus_button", Color(0.1f, 0.45f, 0.95f, 1), Color::white(), 5, Color::white(), 5, 20);
    return s;
}

SpriteRef ghostSprite() {
    static const SpriteRef s = [] {
        const int w = 64, h = 80;
        auto sp = blank("ghost", w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
                bool in;
                // Above row 32 lies a circle of radius 30, below it a body from x = 2 to 62. They
                // meet at the circle's full width, so the outline has no step. The hem swings
                // between 66 and 78, inside the 80 px height.
                if (fy < 32) {
                    in = std::hypot(fx - 32, fy - 32) <= 30;  // round head
                } else {
                    // Body with a wavy hem.
                    const float hem = 72 + 6 * std::sin(fx * 0.35f);
                    in = fx >= 2 && fx <= 62 && fy <= hem;
                }
                if (!in) continue;
                Color c(0.95f, 0.97f, 1.0f, 0.9f);
                const bool eye = std::hypot(fx - 22, fy - 30) < 6 || std::hypot(fx - 42, fy - 30) < 6;
                const bool mouth = std::hypot((fx - 32) * 0.8f, fy - 48) < 5;
                if (eye || mouth) c = Color(0.1f, 0.1f, 0.2f, 1);
                put(*sp, x, y, c);
            }
        return SpriteRef(sp);
    }();
    return s;
}

SpriteRef starSprite(int frame) {
    static const std::vector<SpriteRef> frames = [] {
        // Nine entries, so that frame k sits at index k; entry 0 stays null.
        std::vector<SpriteRef> out(9);
        const int n = 64;
        for (int k = 1; k <= 8; ++k) {
            auto sp = blank("star" + std::to_string(k), n, n);
            // Grows over the first four frames, then spins and fades out.
            const float grow = std::min(1.0f, static_cast<float>(k) / 4.0f);
            // Frames 5 to 8 get alpha 0.8, 0.6, 0.4 and 0.2, so the last one is faint but not
            // gone.
            const float alpha = k <= 4 ? 1.0f : 1.0f - static_cast<float>(k - 4) * 0.2f;
            const float spin = static_cast<float>(k) * 0.25f;
            const float outer = 30 * grow, inner = 12 * grow;
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x) {
                    const float dx = static_cast<float>(x) + 0.5f - 32, dy = static_cast<float>(y) + 0.5f - 32;
                    const float d = std::hypot(dx, dy);
                    const float edge = starRadius(std::atan2(dy, dx) + spin, outer, inner);
                    if (d > edge) continue;
                    const Color c = d > edge - 3 ? Color(0.85f, 0.45f, 0.0f, alpha) : Color(1.0f, 0.85f, 0.1f, alpha);
                    put(*sp, x, y, c);
                }
            out[static_cast<size_t>(k)] = sp;
        }
        return out;
    }();
    // A frame outside 1 to 8 gives null, which callers have to expect.
    return frame >= 1 && frame <= 8 ? frames[static_cast<size_t>(frame)] : nullptr;
}

SpriteRef shadowSprite() {
    static const SpriteRef s = [] {
        const int n = 32;
        auto sp = blank("shadow", n, n);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const float dx = (static_cast<float>(x) + 0.5f) / n * 2 - 1,
                            dy = (static_cast<float>(y) + 0.5f) / n * 2 - 1;
                const float d = std::sqrt(dx * dx + dy * dy);
                // Alpha holds at 0.5 out to two thirds of the radius, then falls evenly to zero at
                // the edge; at d = 5/6 it is 0.25.
                if (d < 1) put(*sp, x, y, Color(0, 0, 0, 0.5f * std::min(1.0f, (1 - d) * 3)));
            }
        return SpriteRef(sp);
    }();
    return s;
}

SpriteRef warningCrossSprite() {
    // A white face with a dark rim and a red cross.
    static const SpriteRef s =
        plusDisc("warning_cross", Color::white(), Color(0.2f, 0.2f, 0.2f, 1), 4, Color(0.9f, 0.05f, 0.05f, 1), 7, 22);
    return s;
}

const std::vector<AudioClip>& allClips() {
    // Each entry is a name and a length in seconds. The names have to match the voice table in
    // synthesizeClip, where an unknown name becomes a plain beep.
    static const std::vector<AudioClip> clips = {
        {"click", 0.08f}, {"pullaway", 1.2f}, {"crash", 1.0f},           {"gameover", 2.0f},   {"bell", 0.6f},
        {"horn", 1.0f},   {"train", 4.0f},    {"siren_ambulance", 1.6f}, {"siren_fire", 1.6f}, {"siren_police", 1.2f},
        {"page", 0.25f},  {"star", 0.5f},     {"barwarn", 0.5f},         {"city", 8.0f},       {"accept", 0.2f},
        {"refuse", 0.3f}, {"key", 0.1f},      {"aviso", 0.3f},
    };
    // The city's own sounds follow the city volume; the rest are interface effects.
    static const bool marcados = [] {
        for (auto& c : const_cast<std::vector<AudioClip>&>(clips))
            for (const char* n : {"pullaway", "crash", "bell", "horn", "train", "siren_ambulance", "siren_fire",
                                  "siren_police", "city"})
                if (c.name == n) c.citySound = true;
        return true;
    }();
    (void)marcados;
    return clips;
}

// Requests for one name share one record. A name missing from allClips gets a one-second record,
// cached as well, so a misspelt name raises no error here.
AudioClipRef clip(const std::string& name) {
    static std::map<std::string, AudioClipRef> cache;
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    for (const auto& c : allClips())
        if (c.name == name) return cache[name] = std::make_shared<const AudioClip>(c);
    return cache[name] = std::make_shared<const AudioClip>(AudioClip{name, 1.0f});
}

AudioSource* addSound(GameObject* o, const std::string& clipName, bool loop, float volume) {
    auto* s = o->addComponent<AudioSource>();
    s->clip = clip(clipName);
    s->loop = loop;
    s->setVolume(volume);
    return s;
}

}  // namespace proc
