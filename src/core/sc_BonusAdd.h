// The bonus button on an emergency vehicle: a tap moves up to 20 units of the shared time bonus
// into the vehicle's countdown bar.
#pragma once

#include <vector>

#include "core/sc_TimeBar.h"
#include "platform/Behaviour.h"

class sc_BonusAdd : public Behaviour {
public:
    Ref<sc_TimeBar> timeBar;

    void Awake() override;
    void OnMouseDown() override;
    void Update() override;  // fades the picture while a standing button's area keeps its taps
    // It rides its vehicle over the board: a light's or barrier's button under it keeps the press.
    bool yieldsTapArea() const override { return true; }

private:
    uint64_t proximaOlhada_ = 0;  // frame of the next look at the tap areas
    bool procurouFixos_ = false;
    // The board's standing tappables, found at the first look (kept memory, as the vehicle's own).
    std::vector<Ref<GameObject>, PoolAllocator<Ref<GameObject>>> fixos_;
};
