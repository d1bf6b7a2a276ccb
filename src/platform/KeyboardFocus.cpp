/*
 * Moves a focus over the tappable areas on screen and turns Enter into a press. Each key gathers
 * the areas afresh, looks up the focused object's index among them and, unless it is a press, lets
 * nextFocus choose the new index from geometry alone. Only the object reference outlives a call:
 * an index is good just for the list it came from, so the rectangles must stay parallel to the
 * tappables.
 */
#include "platform/KeyboardFocus.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "platform/ScreenLayout.h"
#include "platform/World.h"

namespace {

Vec2 centre(const Rect& r) { return Vec2(r.x + r.width * 0.5f, r.y + r.height * 0.5f); }

// Areas whose centres are this close in height read as one row.
constexpr float kRowBand = 24.0f;

std::vector<int> readingOrder(const std::vector<Rect>& areas) {
    std::vector<int> order(areas.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const Vec2 ca = centre(areas[static_cast<size_t>(a)]), cb = centre(areas[static_cast<size_t>(b)]);
        if (std::fabs(ca.y - cb.y) > kRowBand) return ca.y < cb.y;
        return ca.x < cb.x;
    });
    return order;
}

}  // namespace

int nextFocus(const std::vector<Rect>& areas, int current, Key key) {
    if (areas.empty()) return -1;
    const std::vector<int> order = readingOrder(areas);
    // An index past the end counts as no focus too.
    if (current < 0 || current >= static_cast<int>(areas.size()))
        return key == Key::BackTab ? order.back() : order.front();
    // The order holds every index once and current is in range, so the search always hits.
    const auto pos = static_cast<int>(std::find(order.begin(), order.end(), current) - order.begin());
    const int n = static_cast<int>(order.size());
    if (key == Key::Tab) return order[static_cast<size_t>((pos + 1) % n)];
    // Adding n keeps the dividend from going negative: with 5 areas, position 0 gives (0 + 5 - 1)
    // % 5 = 4, the last.
    if (key == Key::BackTab) return order[static_cast<size_t>((pos + n - 1) % n)];
    Vec2 dir(0.0f);
    if (key == Key::Up) dir = Vec2(0, -1);
    else if (key == Key::Down) dir = Vec2(0, 1);
    else if (key == Key::Left) dir = Vec2(-1, 0);
    else if (key == Key::Right) dir = Vec2(1, 0);
    else return current;
    const Vec2 from = centre(areas[static_cast<size_t>(current)]);
    // Within 45 degrees of the arrow first; only when nothing lies there, anything on that side.
    int best = current;
    float bestScore = 0;
    bool bestInCone = false;
    for (int i = 0; i < n; ++i) {
        if (i == current) continue;
        const Vec2 d = centre(areas[static_cast<size_t>(i)]) - from;
        const float along = d.x * dir.x + d.y * dir.y;
        if (along <= kRowBand) continue;  // not on that side (a sign a little higher in a row is not "up")
        const float across = std::fabs(d.x * dir.y - d.y * dir.x);
        const bool inCone = across <= along;
        // 100 ahead and 40 aside scores 180, so it loses to 150 straight ahead.
        const float score = along + 2.0f * across;  // straight ahead beats far off to the side
        // While best is still current, the first candidate wins whatever its score. One in the
        // cone replaces one outside it even with a worse score, never the reverse; equal scores
        // keep the lower index.
        if (best == current || (inCone && !bestInCone) || (inCone == bestInCone && score < bestScore)) {
            best = i;
            bestScore = score;
            bestInCone = inCone;
        }
    }
    return best;
}

std::string KeyboardFocus::handle(World& w, Key key) {
    const Resolution view = w.screenSize();
    const std::vector<ScreenTappable> all = tappables(w, view);
    std::vector<Rect> areas;
    int current = -1;
    for (size_t i = 0; i < all.size(); ++i) {
        areas.push_back(all[i].rect);
        // A focused object that is no longer tappable leaves current at -1, so the key acts as if
        // nothing were focused.
        if (all[i].object == focused_.get()) current = static_cast<int>(i);
    }
    if (key == Key::Enter) {
        if (areas.empty()) {
            focused_ = nullptr;
            w.pressAt(Vec2(static_cast<float>(view.width) * 0.5f, static_cast<float>(view.height) * 0.5f));
            return {};
        }
        // This Enter only sets the focus; pressing takes another.
        if (current < 0) {
            current = nextFocus(areas, -1, Key::Tab);
            focused_ = all[static_cast<size_t>(current)].object;
            return focused_->name();
        }
        // A tap at the area's centre: the object under it is the focused one.
        GameObject* o = all[static_cast<size_t>(current)].object;
        // Copied first, so the result does not depend on what the press does to the object.
        const std::string name = o->name();
        w.pressAt(centre(areas[static_cast<size_t>(current)]));
        return name;
    }
    const int next = nextFocus(areas, current, key);
    focused_ = next < 0 ? nullptr : all[static_cast<size_t>(next)].object;
    return focused_ ? focused_->name() : std::string();
}

std::optional<Rect> KeyboardFocus::rect(World& w, Resolution view) const {
    if (!focused_) return std::nullopt;
    // Looked up anew for the caller's view; a miss leaves the focus itself unchanged.
    for (const ScreenTappable& t : tappables(w, view))
        if (t.object == focused_.get()) return t.rect;
    return std::nullopt;
}
