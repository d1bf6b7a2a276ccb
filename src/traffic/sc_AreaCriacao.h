// The spawn area at a street's entry: while a vehicle of that street is still inside, neither
// spawner creates another one there.
#pragma once

#include "platform/Behaviour.h"

class sc_CarCreator;
class sc_EmegencyCarCreator;

class sc_AreaCriacao : public Behaviour {
public:
    Ref<sc_CarCreator> carCreator;
    Ref<sc_EmegencyCarCreator> eCarCreator;
    int numRuaArea = 0;

    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

private:
    void marca(Collider& other, bool livre);
};
