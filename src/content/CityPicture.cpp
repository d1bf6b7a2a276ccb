/*
 * Paints a small map of a city by asking, for each pixel, which ground point it shows and which
 * shapes cover that point. The roads set the frame, one scale maps pixels to world units, and the
 * scenery lists are then tested from the ground up, so the last hit gives the colour. Heights play
 * no part.
 */
#include "content/CityPicture.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/Render.h"

namespace city {

namespace {

// Whether the point (x, z) lies inside the box seen from above.
bool dentro(const Box& b, float x, float z) {
    const float a = -b.yaw * 3.14159265f / 180.0f;
    const float dx = x - b.center.x, dz = z - b.center.z;
    const float lx = dx * std::cos(a) - dz * std::sin(a);
    const float lz = dx * std::sin(a) + dz * std::cos(a);
    return std::abs(lx) <= b.size.x * 0.5f && std::abs(lz) <= b.size.z * 0.5f;
}

// Ignores yaw: half the longer side reaches out both ways, which covers a box at any quarter turn.
// A 4 x 40 road widens both ranges by 20 around its centre.
void estende(const Box& b, float& x0, float& x1, float& z0, float& z1) {
    const float r = 0.5f * std::max(b.size.x, b.size.z);
    x0 = std::min(x0, b.center.x - r);
    x1 = std::max(x1, b.center.x + r);
    z0 = std::min(z0, b.center.z - r);
    z1 = std::max(z1, b.center.z + r);
}

}  // namespace

SpriteRef topView(const Layout& layout, const std::string& name, int w, int h,
                  const std::vector<std::string>& hiddenButtons) {
    auto s = std::make_shared<Sprite>();
    s->name = name;
    s->width = w;
    s->height = h;
    s->rgba.assign(static_cast<size_t>(w * h * 4), 0);
    const Scenery& sc = layout.scenery;

    // The picture frames the streets, with a little of the ground round them.
    const float inf = std::numeric_limits<float>::max();
    float x0 = inf, x1 = -inf, z0 = inf, z1 = -inf;
    for (const Box& r : sc.roads) estende(r, x0, x1, z0, z1);
    // Still inverted only when there are no roads; then the ground, or a fixed 20 x 20 area, sets
    // the frame.
    if (x0 > x1) {
        if (sc.hasGround) estende(sc.ground, x0, x1, z0, z1);
        else x0 = z0 = -10, x1 = z1 = 10;
    }
    const float margem = 0.04f * std::max(x1 - x0, z1 - z0);
    x0 -= margem, x1 += margem, z0 -= margem, z1 += margem;
    // World units per pixel, the larger of the two ratios, so the whole area fits undistorted. An
    // area of 108 x 58 in 200 x 100 pixels gives max(0.54, 0.58) = 0.58, with spare ground left
    // and right.
    const float escala = std::max((x1 - x0) / static_cast<float>(w), (z1 - z0) / static_cast<float>(h));
    const float cx = 0.5f * (x0 + x1), cz = 0.5f * (z0 + z1);

    std::vector<Vec3> luzes;
    for (const TrafficLight& t : layout.lights)
        if (std::find(hiddenButtons.begin(), hiddenButtons.end(), t.button) == hiddenButtons.end())
            luzes.push_back(t.buttonPosition);

    const Color asfalto{0.22f, 0.23f, 0.26f, 1}, calcada{0.72f, 0.72f, 0.70f, 1};
    for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px) {
            // Rows are stored top first: the top row is the far (+z) edge of the map.
            const float x = cx + (static_cast<float>(px) + 0.5f - 0.5f * static_cast<float>(w)) * escala;
            const float z = cz - (static_cast<float>(py) + 0.5f - 0.5f * static_cast<float>(h)) * escala;
            // The order of these tests is the stacking order: moving roads after markings would
            // hide the lane lines.
            Color c = sc.groundColor;
            for (const Box& b : sc.sidewalks)
                if (dentro(b, x, z)) c = calcada;
            for (const Box& b : sc.roads)
                if (dentro(b, x, z)) c = asfalto;
            for (const Scenery::Marking& m : sc.markings)
                if (dentro(m.box, x, z)) c = m.color;
            for (const Scenery::Building& b : sc.buildings)
                if (dentro(b.box, x, z)) c = b.color;
            for (const Scenery::Tree& t : sc.trees)
                if (std::hypot(x - t.position.x, z - t.position.z) <= 0.8f) c = t.color;
            // The radius is at least 2.5 pixels, so lights stay visible on a large map: at 0.58
            // units per pixel it is 1.45.
            for (const Vec3& l : luzes)
                if (std::hypot(x - l.x, z - l.z) <= std::max(1.2f, 2.5f * escala)) c = Color{0.15f, 0.85f, 0.3f, 1};
            const size_t i = static_cast<size_t>((py * w + px) * 4);
            // Clamped first, since converting an out-of-range float to a byte is undefined; the
            // fraction is dropped, so 0.5 becomes 127.
            s->rgba[i] = static_cast<uint8_t>(std::clamp(c.r, 0.0f, 1.0f) * 255);
            s->rgba[i + 1] = static_cast<uint8_t>(std::clamp(c.g, 0.0f, 1.0f) * 255);
            s->rgba[i + 2] = static_cast<uint8_t>(std::clamp(c.b, 0.0f, 1.0f) * 255);
            s->rgba[i + 3] = 255;
        }
    return s;
}

}  // namespace city
