/*
 * Sizes a text plate once in Awake, then places it on the screen every frame beside a point of its
 * object. Update hides it without a camera or when mostra is off, and projects the point again
 * only when one of the inputs kept in visto_ has changed.
 */
#include "traffic/sc_RotuloEmergencia.h"

#include <algorithm>
#include <cstring>

#include "core/GlobalVar.h"
#include "platform/Render.h"
#include "platform/ScreenLayout.h"
#include "platform/World.h"

void sc_RotuloEmergencia::Awake() {
    UiText* t = texto.get();
    if (!t) return;
    t->text = GlobalVar::portugues() ? textoPt : textoEn;
    // The plate fits the text of the language shown: about 0.6 em a letter and a margin.
    size_t letras = 0;
    // Skips UTF-8 continuation bytes (10xxxxxx): "AMBULÂNCIA" has 11 bytes but counts 10 letters,
    // so at font size 20 the plate is 0.6 * 20 * 10 + 16 = 136 wide.
    for (unsigned char ch : t->text)
        if ((ch & 0xC0) != 0x80) ++letras;
    const float largura = 0.6f * static_cast<float>(t->fontSize) * static_cast<float>(letras) + 16.0f;
    if (UiRect* r = caixa.get()) r->size.x = largura;
}

void sc_RotuloEmergencia::Update() {
    UiRect* r = caixa.get();
    if (!r) return;
    auto mostrar = [&](bool v) {
        r->setEnabled(v);
        if (UiText* t = texto.get()) t->setEnabled(v);
    };
    Camera* cam = world().mainCamera();
    if (!mostra || !cam) {
        mostrar(false);
        return;
    }
    const Resolution tela = world().screenSize();
    const Vec3 direita = cam->transform().right();
    const Camera::Axes& eixos = cam->axes();
    static_assert(sizeof(Camera::Axes) == sizeof(visto_.eixos));
    const uint64_t carimbo = transform().changeStamp();
    const auto mesmo = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    if (!visto_.valido || visto_.carimbo != carimbo || !mesmo(visto_.ancora, ancora) || !mesmo(visto_.lado, lado) ||
        !mesmo(visto_.direita, direita) || std::memcmp(visto_.eixos, &eixos, sizeof visto_.eixos) != 0 ||
        visto_.largura != tela.width || visto_.altura != tela.height) {
        // The shift follows the camera's right, not the object's, so the tag keeps its side when
        // the vehicle turns.
        const Vec3 p = transform().transformPoint(ancora) + direita * lado;
        visto_.valido = true;
        visto_.carimbo = carimbo;
        visto_.ancora = ancora;
        visto_.lado = lado;
        visto_.direita = direita;
        std::memcpy(visto_.eixos, &eixos, sizeof visto_.eixos);
        visto_.largura = tela.width;
        visto_.altura = tela.height;
        visto_.tela = projectToView(*cam, p, tela);
    }
    const Vec3 s = visto_.tela;
    mostrar(s.z >= cam->nearClipPlane);
    // The interface is laid out on the 1280 x 720 screen scaled to the real one.
    const float escala = std::min(static_cast<float>(tela.width) / 1280.0f, static_cast<float>(tela.height) / 720.0f);
    if (escala <= 0) return;
    r->anchor = Vec2(0.0f);
    // On a 1920 x 1080 screen escala is 1.5, so x 300 becomes 200; half the width then puts the
    // plate to the right of it.
    r->offset = Vec2(s.x / escala + r->size.x * 0.5f, s.y / escala);
}
