// The shape shown above a signal button (traffic light or barrier), so that its state reads
// without telling red from green: an arrow while the street may go, a bar while it is stopped.
#pragma once

#include "platform/Behaviour.h"
#include "platform/Render.h"

class sc_SimboloBotao : public Behaviour {
public:
    SpriteRef simboloAberto;  // set by the content
    SpriteRef simboloFechado;
    Ref<SpriteRenderer> sprite;

    void Start() override;
    void Update() override;

private:
    bool aberto() const;
};
