// A name tag that rides beside an emergency vehicle (or a warning cross) on the screen: its text in
// the player's language, in pixels of the interface, so that it reads at any distance of the
// camera. It stands to the right of its anchor and follows it every frame.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Behaviour.h"

class UiRect;
class UiText;
class UiImage;

class sc_RotuloEmergencia : public Behaviour {
public:
    std::string textoPt;  // "AMBULÂNCIA"
    std::string textoEn;  // "AMBULANCE"
    Vec3 ancora{0.0f};    // the point it stands beside, in its object's own space
    float lado = 2.4f;    // world units from the anchor towards the right of the screen
    Ref<UiRect> caixa;    // the tag's place on the screen, on the tagged object itself
    Ref<UiText> texto;    // drawn on its plate (the object's UiImage)
    bool mostra = true;   // cleared by its owner to hide it (a warning cross that is off)

    void Awake() override;
    void Update() override;
    // After the vehicles have moved this frame.
    int executionOrder() const override { return 1100; }

private:
    // The last place on the screen and what it was worked out from: a vehicle standing in a queue
    // under a camera at rest is at the same place frame after frame.
    struct Visto {
        bool valido = false;
        uint64_t carimbo = 0;  // this object's transform stamp
        Vec3 ancora{0.0f}, direita{0.0f};
        float lado = 0;
        unsigned char eixos[sizeof(Vec3) * 4 + sizeof(float)] = {};  // the camera's axes, as bits
        int largura = 0, altura = 0;
        Vec3 tela{0.0f};  // projectToView's answer
    };
    Visto visto_;
};
