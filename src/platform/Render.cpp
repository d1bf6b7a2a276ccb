/*
 * Converts between world and screen coordinates for cameras and works out the pixel rectangles of
 * UI elements. screenToWorldPoint() and worldToScreenPoint() apply one mapping in opposite
 * directions, with z as the depth along the view direction and not the distance from the eye;
 * screenPointToRay() builds on the first. They read the transform and screen size afresh at each
 * call, and only axes() keeps a cached result.
 */
#include "platform/Render.h"

#include <cmath>

#include "platform/World.h"

// Every name but "_EmissionColor" means the base colour, so a misspelt property changes `color`
// without complaint.
void Material::setColor(std::string_view property, const Color& c) {
    if (property == "_EmissionColor") {
        emission = c;
    } else {
        color = c;
    }
}

Color Material::getColor(std::string_view property) const { return property == "_EmissionColor" ? emission : color; }

// ---- Camera ---------------------------------------------------------------------------------

void Camera::onAttached() { world().cameraAdded(this); }
void Camera::onDetached() { world().cameraRemoved(this); }

const Camera::Axes& Camera::axes() const {
    const Transform& t = transform();
    // The field of view is compared by itself because it is no part of the transform. The returned
    // reference points at the cache, which a call after a change overwrites.
    if (axesAt_ != t.changeStamp() || !(axesFov_ == fieldOfView)) {
        axes_ = Axes{t.position(), t.forward(), t.right(), t.up(), std::tan(gwmath::radians(fieldOfView) * 0.5f)};
        axesAt_ = t.changeStamp();
        axesFov_ = fieldOfView;
    }
    return axes_;
}

float Camera::aspect() const {
    const Resolution r = world().screenSize();
    return r.height > 0 ? static_cast<float>(r.width) / static_cast<float>(r.height) : 16.0f / 9.0f;
}

// Cameras look along their +z with +x to the right of the screen and +y up, so the world is
// drawn left-handed: the view matrix mirrors x (backends flip the front-face winding to match).
Mat4 Camera::viewMatrix() const {
    const Transform& t = transform();
    const Vec3 eye = t.position();
    return glm::scale(Mat4(1.0f), Vec3(-1, 1, 1)) * glm::lookAt(eye, eye + t.forward(), t.up());
}

Mat4 Camera::projectionMatrix() const {
    return glm::perspective(gwmath::radians(fieldOfView), aspect(), nearClipPlane, farClipPlane);
}

Vec3 Camera::screenToWorldPoint(const Vec3& s) const {
    const Resolution r = world().screenSize();
    const float ndcX = (s.x / static_cast<float>(r.width)) * 2.0f - 1.0f;
    const float ndcY = (s.y / static_cast<float>(r.height)) * 2.0f - 1.0f;
    // tanHalf times the depth is half the height in view there, and aspect() turns that into half
    // the width. At 90 degrees and s.z = 10 the top edge lies 10 units above the centre.
    const float tanHalf = std::tan(gwmath::radians(fieldOfView) * 0.5f);
    const Transform& t = transform();
    return t.position() + t.forward() * s.z + t.up() * (ndcY * tanHalf * s.z) +
           t.right() * (ndcX * tanHalf * aspect() * s.z);
}

Vec3 Camera::worldToScreenPoint(const Vec3& w) const {
    const Resolution r = world().screenSize();
    const Transform& t = transform();
    const Vec3 d = w - t.position();
    const float z = glm::dot(d, t.forward());
    // A point level with the eye has no place on the screen, and dividing by its depth would blow
    // up. Points behind the camera give a negative z and mirrored x and y, so callers should test
    // z first.
    if (std::fabs(z) < 1e-6f) return Vec3(0, 0, z);
    const float tanHalf = std::tan(gwmath::radians(fieldOfView) * 0.5f);
    const float ndcX = glm::dot(d, t.right()) / (z * tanHalf * aspect());
    const float ndcY = glm::dot(d, t.up()) / (z * tanHalf);
    return Vec3((ndcX + 1.0f) * 0.5f * static_cast<float>(r.width), (ndcY + 1.0f) * 0.5f * static_cast<float>(r.height),
                z);
}

Ray Camera::screenPointToRay(const Vec2& s) const {
    const Vec3 a = screenToWorldPoint(Vec3(s.x, s.y, nearClipPlane));
    // The same pixel one unit deeper gives the direction. The ray starts on the near plane, not at
    // the eye.
    const Vec3 b = screenToWorldPoint(Vec3(s.x, s.y, nearClipPlane + 1.0f));
    return Ray{a, glm::normalize(b - a)};
}

// ---- UI -----------------------------------------------------------------------------------

Rect UiRect::screenRect(int screenWidth, int screenHeight) const {
    // Reference screen 1280 x 720, scaled uniformly to fit the real one.
    const float sx = static_cast<float>(screenWidth) / 1280.0f;
    const float sy = static_cast<float>(screenHeight) / 720.0f;
    // On 1920 x 720 the factors are 1.5 and 1, so s is 1: elements keep their shape and the spare
    // width only spreads the anchors.
    const float s = std::min(sx, sy);
    Rect area{0, 0, static_cast<float>(screenWidth), static_cast<float>(screenHeight)};
    // The nearest ancestor with a UiRect sets the area, and the recursion has already taken in
    // those above it.
    for (GameObject* p = gameObject()->transform().parent(); p; p = p->transform().parent()) {
        if (auto* pr = p->getComponent<UiRect>()) {
            area = pr->screenRect(screenWidth, screenHeight);
            break;
        }
    }
    const Vec3 ls = transform().lossyScale();
    const float w = size.x * s * ls.x, h = size.y * s * ls.y;
    // The anchor is a fraction of the area and the offset is in reference pixels. With anchor 0.5,
    // a 1280 wide area at 0, s = 1 and offset 100, the centre lands at 740.
    const float cx = area.x + anchor.x * area.width + offset.x * s;
    const float cy = area.y + anchor.y * area.height + offset.y * s;
    return Rect{cx - w * 0.5f, cy - h * 0.5f, w, h};
}

std::string Gui::textField(const Rect& r, const std::string& text, const GuiStyle& style) {
    fields_.push_back(Field{r, text, style});
    return text;
}
