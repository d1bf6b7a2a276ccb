#include "core/sc_Fantasma.h"

#include <algorithm>

#include "platform/Render.h"
#include "platform/World.h"

void sc_Fantasma::Awake() {
    sprite = getComponent<SpriteRenderer>();
    alpha = 1;
    dest = transform().position();
    if (Camera* cam = world().mainCamera()) {
        const Resolution s = world().screenSize();
        dest = cam->screenToWorldPoint(
            Vec3(static_cast<float>(s.width) * 0.5f, static_cast<float>(s.height) * 0.25f, cam->nearClipPlane + 3.0f));
    }
    size = Vec3(0.0f);
    transform().setLocalScale(size);
    invokeRepeating([this] { Transparencia(); }, 3.0f, 0.1f);
}

void sc_Fantasma::Update() {
    const float dt = deltaTime();
    transform().setLocalScale(size);
    // Face the camera square on: turned back along its view, upright on the screen (aiming at
    // the camera's position would tilt pictures away from the middle of the view).
    if (Camera* cam = world().mainCamera())
        transform().setRotation(cam->transform().rotation() * gwmath::angleAxis(180.0f, Vec3(0, 1, 0)));
    const Vec3 p = transform().position();
    transform().setPosition(p + (dest - p) * std::clamp(dt, 0.0f, 1.0f));
    if (size.x < 1) {
        size.x += dt * 0.5f;
        size.y = size.x;
    }
}

void sc_Fantasma::Transparencia() {
    if (alpha > 0) {
        alpha -= 0.1f;
    } else {
        cancelInvoke();
        destroy(gameObject());
    }
    if (sprite) sprite->color.a = std::max(0.0f, alpha);
}
