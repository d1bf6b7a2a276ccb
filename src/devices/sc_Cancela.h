// The barrier arm of a level crossing: turns down or up on request, 2 degrees a frame, and
// flashes its two red warning lamps in turn while a train is under way.
#pragma once

#include <array>

#include "platform/Behaviour.h"

class MeshRenderer;

class sc_Cancela : public Behaviour {
public:
    static constexpr int kPassos = 45;       // frames of one movement
    static constexpr float kGrausPasso = 2;  // degrees per frame: 45 x 2 = 90

    bool down = false;                        // requested position, true = lowered (written by the button)
    bool isDown = false;                      // position last commanded to the arm
    bool isFlashing = false;                  // the lamp flashing is scheduled
    std::array<Ref<MeshRenderer>, 2> farois;  // the two warning lamps
    int faroisId = 0;                         // the lamp that lights at the next flash
    Ref<GameObject> bracoCancela;             // pivot of the arm, turned about its own z axis
    float angulo = 0;                         // steps done by the current movement, 0..45

    void Awake() override;
    void Update() override;

    // Turns the arm 90 degrees, one step a frame: down when fechaBraco, up otherwise.
    Task MoveBraco(bool fechaBraco);
    // One flash: both lamps dark, then lamp faroisId red while a train runs.
    void PiscaFarois();

    bool emMovimento() const { return movendo_; }

private:
    // A reversal while the arm is still turning ends the earlier movement first: its routine
    // takes no further step and the arm is set at that movement's end, so the new movement
    // again starts from fully up or fully down and turns exactly 90 degrees.
    void IniciaMovimento(bool fechaBraco);
    void giraBraco(bool fechaBraco, float passos);

    int movimento_ = 0;  // number of the movement under way; an older routine stops on a mismatch
    bool movendo_ = false;
    bool sentido_ = false;  // direction of the movement under way (true = lowering)
};
