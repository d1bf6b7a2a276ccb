/*
 * Turns the world's interface elements, 3D texts and colliders into pixel rectangles for one view
 * size. Points in the 3D scene go through projectToView into a Bounds, which gathers their
 * rectangle and notes when one falls short of the near plane; interface elements give their
 * rectangles directly. Tap areas are then widened to a minimum side, and overlaps are settled by
 * panels, creation order and whether a script yields. World's press handling reads the same
 * tappable list that uiSnapshot reports, so a change to the filtering here changes both.
 */
#include "platform/ScreenLayout.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/Physics.h"
#include "platform/Render.h"
#include "platform/World.h"

namespace {

// The tighter axis decides: 1920 x 720 gives min(1.5, 1) = 1, while 1920 x 1080 gives 1.5 and so a
// smallest tap side of 84 pixels.
float viewScale(Resolution view) {
    return std::min(static_cast<float>(view.width) / 1280.0f, static_cast<float>(view.height) / 720.0f);
}

// Starts inside out, so the first point added sets all four edges, and x1 < x0 can only mean that
// no point was added.
struct Bounds {
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    float nearest = 1e30f;
    bool behind = false;
    void add(const Vec3& p) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
        nearest = std::min(nearest, p.z);
    }
    bool empty() const { return x1 < x0; }
    Rect rect() const { return Rect{x0, y0, x1 - x0, y1 - y0}; }
};

// Both sides must reach half a pixel, so a long sliver of no height counts as nothing.
bool hasArea(const Rect& r) { return r.width >= 0.5f && r.height >= 0.5f; }

bool intersectsView(const Rect& r, Resolution view) {
    return r.x < static_cast<float>(view.width) && r.y < static_cast<float>(view.height) && r.x + r.width > 0 &&
           r.y + r.height > 0;
}

// A projected point is usable when it lies in front of the near plane.
bool addProjected(Bounds& b, const Camera& cam, const Vec3& p, Resolution view) {
    const Vec3 s = projectToView(cam, p, view);
    // This test must come before the add: for a point at or behind the camera projectToView gives
    // x and y as 0, which would drag the rectangle to the top left corner.
    if (s.z < cam.nearClipPlane) {
        b.behind = true;
        return false;
    }
    b.add(s);
    return true;
}

void addColliderBounds(Bounds& b, const Camera& cam, const Collider& c, Resolution view) {
    const Transform& t = c.transform();
    if (const auto* box = dynamic_cast<const BoxCollider*>(&c)) {
        const Vec3 h = box->size() * 0.5f;
        for (int i = 0; i < 8; ++i) {
            // The three bits of i pick the signs, so i = 5 is the corner (+x, -y, +z). The corner
            // is built in local space and transformed afterwards, so it follows the object's
            // transform.
            const Vec3 corner(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z);
            addProjected(b, cam, t.transformPoint(c.center() + corner), view);
        }
    } else {
        const Vec3 centre = c.worldCenter();
        const float r = c.boundingRadius();
        const Transform& ct = cam.transform();
        // Other shapes are treated as a sphere. The points along the camera's right and up give
        // its width and height; the two along forward give the nearest depth and set `behind` when
        // the sphere reaches through the near plane.
        for (const Vec3& d : {ct.right(), ct.up(), ct.forward()}) {
            addProjected(b, cam, centre + d * r, view);
            addProjected(b, cam, centre - d * r, view);
        }
    }
}

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx), so an accented letter of two
// bytes counts once.
size_t codePoints(const std::string& s) {
    size_t n = 0;
    for (unsigned char ch : s)
        if ((ch & 0xC0) != 0x80) ++n;
    return n;
}

// A 3D text's extent in its own plane: about 0.55 em a character and 1.2 em a line.
Rect textMeshRect(const Camera& cam, const TextMesh& tm, Resolution view, bool& ok) {
    size_t lines = 1, longest = 0, current = 0;
    size_t start = 0;
    // Runs one step past the end so that the last line, which has no newline after it, is measured
    // too: "AB\nCDE" gives 2 lines and a longest of 3.
    for (size_t i = 0; i <= tm.text.size(); ++i) {
        if (i == tm.text.size() || tm.text[i] == '\n') {
            current = codePoints(tm.text.substr(start, i - start));
            longest = std::max(longest, current);
            if (i < tm.text.size()) ++lines;
            start = i + 1;
        }
    }
    const float em = tm.characterSize * static_cast<float>(tm.fontSize > 0 ? tm.fontSize : 14);
    const float w = em * 0.55f * static_cast<float>(longest);
    const float h = em * 1.2f * static_cast<float>(lines);
    const float left = tm.anchor == TextMesh::Anchor::Center ? -w * 0.5f : 0.0f;
    Bounds b;
    const Transform& t = tm.transform();
    // Bit 0 of i picks the right edge and bit 1 the top. The height is centred on the origin
    // whatever the anchor.
    for (int i = 0; i < 4; ++i)
        addProjected(b, cam, t.transformPoint(Vec3(left + (i & 1 ? w : 0.0f), (i & 2 ? 0.5f : -0.5f) * h, 0.0f)), view);
    // One corner short of the near plane rejects the whole text, since the remaining corners would
    // give a wrong rectangle.
    ok = !b.behind && !b.empty();
    return b.rect();
}

void collectUiTexts(GameObject& o, Resolution view, std::vector<ScreenText>& out) {
    // Returning before the children hides the whole subtree. As the walk starts at the roots,
    // activeSelf is enough here.
    if (o.destroyPending() || !o.activeSelf()) return;
    if (auto* rect = o.getComponent<UiRect>(); rect && rect->enabled())
        if (auto* txt = o.getComponent<UiText>();
            txt && txt->enabled() && !txt->text.empty() && txt->material.color.a > 0)
            if (const Rect r = rect->screenRect(view.width, view.height); hasArea(r))
                out.push_back(ScreenText{txt->text, r});
    for (GameObject* c : o.transform().children()) collectUiTexts(*c, view, out);
}

// One enabled tap script that yields makes the whole object yield, even beside others that do not.
bool takesTaps(World& w, GameObject& o, bool& yields) {
    bool taps = false;
    yields = false;
    w.forEachBehaviour(o, [&](Behaviour& b) {
        if (!b.takesTaps() || !b.enabled()) return;
        taps = true;
        yields = yields || b.yieldsTapArea();
    });
    return taps;
}

// The comparisons are strict, so areas that only share an edge do not meet: 0 to 56 and 56 to 112
// are both kept.
bool meet(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

bool meetsAny(const Rect& r, const std::vector<Rect>& others) {
    return std::any_of(others.begin(), others.end(), [&](const Rect& o) { return meet(r, o); });
}

// An object's colliders as the camera sees them, grown to a fingertip. Something shrunk to nothing
// (a sign pole folded away) cannot be seen, so it has no area.
bool areaInView(const Camera& cam, GameObject& o, Resolution view, float minSide, Rect& rect, float& depth) {
    Bounds bounds;
    for (const auto& comp : o.components())
        if (Collider* c = componentcast::as<Collider>(comp.get()); c && c->enabled())
            addColliderBounds(bounds, cam, *c, view);
    // The size is tested before growing, because afterwards even a vanished object would have a
    // full tap area.
    if (bounds.empty() || bounds.behind || !hasArea(bounds.rect())) return false;
    rect = growToMinimum(bounds.rect(), minSide);
    // World::tapAreaAt uses this depth to choose between areas whose centres are equally near the
    // press.
    depth = bounds.nearest;
    return intersectsView(rect, view);
}

}  // namespace

Vec3 projectToView(const Camera& cam, const Vec3& worldPoint, Resolution view) {
    const Camera::Axes& a = cam.axes();
    const Vec3 d = worldPoint - a.position;
    const float z = glm::dot(d, a.forward);
    // Guards the divisions by z below. The true depth is still handed back so that callers can
    // reject the point.
    if (z < 1e-6f) return Vec3(0, 0, z);
    const float aspect =
        view.height > 0 ? static_cast<float>(view.width) / static_cast<float>(view.height) : 16.0f / 9.0f;
    const float tanHalf = a.tanHalfFov;
    // At depth z the view reaches z * tanHalf * aspect to each side, so the edges fall at -1 and
    // 1. On 1280 x 720, ndcX = 0.5 lands at 960, and ndcY = 0.5 at 180, since pixels count
    // downwards.
    const float ndcX = glm::dot(d, a.right) / (z * tanHalf * aspect);
    const float ndcY = glm::dot(d, a.up) / (z * tanHalf);
    return Vec3((ndcX + 1.0f) * 0.5f * static_cast<float>(view.width),
                (1.0f - ndcY) * 0.5f * static_cast<float>(view.height), z);
}

Rect growToMinimum(const Rect& r, float minSide) {
    Rect g = r;
    if (g.width < minSide) {
        // The shift needs the old width, so it comes first: x = 100, width 20 and minimum 56 give
        // x = 82, width 56, with the centre still at 110.
        g.x -= (minSide - g.width) * 0.5f;
        g.width = minSide;
    }
    if (g.height < minSide) {
        g.y -= (minSide - g.height) * 0.5f;
        g.height = minSide;
    }
    return g;
}

std::vector<ScreenText> visibleTexts(World& w, Resolution view) {
    std::vector<ScreenText> out;
    // Roots only, as collectUiTexts descends by itself; starting from children too would list
    // their texts twice.
    for (GameObject* o : w.objects())
        if (!o->transform().parent()) collectUiTexts(*o, view, out);
    if (Camera* cam = w.mainCamera()) {
        for (GameObject* o : w.objects()) {
            if (o->destroyPending() || !o->activeInHierarchy()) continue;
            for (TextMesh* tm : o->getComponents<TextMesh>()) {
                if (!tm->enabled() || tm->text.empty() || tm->color.a <= 0) continue;
                bool ok = false;
                const Rect r = textMeshRect(*cam, *tm, view, ok);
                if (ok && hasArea(r) && intersectsView(r, view)) out.push_back(ScreenText{tm->text, r});
            }
        }
    }
    // Immediate-mode fields are laid out in pixels of the real screen.
    const Resolution screen = w.screenSize();
    // The view asked for may differ from the real screen: with a 1920 wide screen and a 1280 wide
    // view, x = 300 becomes 200.
    const float fx = screen.width > 0 ? static_cast<float>(view.width) / static_cast<float>(screen.width) : 1.0f;
    const float fy = screen.height > 0 ? static_cast<float>(view.height) / static_cast<float>(screen.height) : 1.0f;
    for (const Gui::Field& f : w.gui().fields())
        if (!f.text.empty() && f.style.textColor.a > 0)
            out.push_back(
                ScreenText{f.text, Rect{f.rect.x * fx, f.rect.y * fy, f.rect.width * fx, f.rect.height * fy}});
    return out;
}

// The entries hold plain object pointers, which World::flushDestroys makes invalid for destroyed
// objects, so the list should not be kept across frames.
std::vector<ScreenTappable> tappables(World& w, Resolution view) {
    std::vector<ScreenTappable> out;
    tappables(w, view, out);
    return out;
}

void tappables(World& w, Resolution view, std::vector<ScreenTappable>& out) {
    out.clear();
    // Working lists kept from call to call (nothing this calls comes back here).
    thread_local std::vector<Rect> panels, taken;
    thread_local std::vector<ScreenTappable> riders;
    panels.clear();
    taken.clear();
    riders.clear();
    const float minSide = kMinTapSize * viewScale(view);
    // Interface elements are drawn in creation order: a panel covers the buttons made before it,
    // but not its own.
    for (GameObject* o : w.objects()) {
        if (o->destroyPending() || !o->activeInHierarchy()) continue;
        auto* r = o->getComponent<UiRect>();
        if (!r || !r->enabled()) continue;
        const Rect shown = r->screenRect(view.width, view.height);
        if (!hasArea(shown)) continue;
        if (r->blocksTaps) {
            // At this point `out` holds only buttons created earlier, so none made later is lost,
            // nor the panel's own, which is added below. The button's grown area is compared with
            // the panel's ungrown one, and any overlap drops the button.
            std::erase_if(out, [&](const ScreenTappable& t) { return meet(t.rect, shown); });
            panels.push_back(shown);
        }
        auto* b = o->getComponent<UiButton>();
        if (b && b->enabled()) out.push_back(ScreenTappable{o, true, growToMinimum(shown, minSide), 0.0f});
    }
    Camera* cam = w.mainCamera();
    // Without a camera the on-screen buttons found so far still count.
    if (!cam) return;
    // Standing objects first; then the ones riding over the board, each only where its area is
    // free of every area already taken (a light's button always wins over a passing vehicle's).
    for (GameObject* o : w.objects()) {
        bool yields = false;
        if (o->destroyPending() || !o->activeInHierarchy() || !takesTaps(w, *o, yields)) continue;
        Rect rect;
        float depth = 0;
        // Under a panel only the panel's own buttons answer.
        if (!areaInView(*cam, *o, view, minSide, rect, depth) || meetsAny(rect, panels)) continue;
        (yields ? riders : out).push_back(ScreenTappable{o, false, rect, depth});
    }
    // Includes the on-screen buttons, so a rider gives way to these as well. Standing objects are
    // not checked against each other; World::tapAreaAt settles their overlaps.
    for (const ScreenTappable& t : out) taken.push_back(t.rect);
    for (const ScreenTappable& t : riders) {
        if (meetsAny(t.rect, taken)) continue;
        // An accepted rider blocks later ones, so of two overlapping riders the one created first
        // keeps its area.
        taken.push_back(t.rect);
        out.push_back(t);
    }
}

std::optional<Rect> tapAreaOf(World& w, GameObject& o, Resolution view) {
    bool yields = false;
    Camera* cam = w.mainCamera();
    if (!cam || o.destroyPending() || !o.activeInHierarchy() || !takesTaps(w, o, yields)) return std::nullopt;
    Rect rect;
    float depth = 0;
    // Uses the same minimum side as tappables, so both give the same rectangle for an object;
    // panels and yielding play no part here.
    if (!areaInView(*cam, o, view, kMinTapSize * viewScale(view), rect, depth)) return std::nullopt;
    return rect;
}

nlohmann::json uiSnapshot(World& w) {
    auto rectJson = [](const Rect& r) {
        // Rounds to the nearest whole pixel, halves away from zero: 12.5 becomes 13.
        auto px = [](float v) { return std::lround(v); };
        return nlohmann::json::array({px(r.x), px(r.y), px(r.width), px(r.height)});
    };
    nlohmann::json texts = nlohmann::json::array();
    for (const ScreenText& t : visibleTexts(w, kReferenceView))
        texts.push_back(nlohmann::json{{"text", t.text}, {"rect", rectJson(t.rect)}});
    nlohmann::json taps = nlohmann::json::array();
    for (const ScreenTappable& t : tappables(w, kReferenceView))
        taps.push_back(nlohmann::json{{"name", t.object->name()}, {"rect", rectJson(t.rect)}});
    return nlohmann::json{{"texts", std::move(texts)}, {"tappable", std::move(taps)}};
}
