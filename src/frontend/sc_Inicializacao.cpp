#include "frontend/sc_Inicializacao.h"

#include "ads/MyAds.h"
#include "core/GameState.h"
#include "core/GlobalVar.h"

void sc_Inicializacao::Awake() {
    MyAds::InitializeAds(world());
    if (iconX) iconX->setEnabled(false);
    click = getComponent<AudioSource>();
    preparaEstadoInicial(world());

    if (GlobalVar::portugues()) {
        msnAguarde = {"Por favor aguarde.", "Por favor aguarde..", "Por favor aguarde..."};
    } else {
        msnAguarde = {"Please wait.", "Please wait..", "Please wait..."};
    }
    if (aguardeTxt) aguardeTxt->text = msnAguarde[0];
    idMsnAguarde = 0;
    invokeRepeating([this] { AnimaMsnAguarde(); }, 1.0f, 0.5f);
    endDelay = false;
    invoke([this] { Delay(); }, 3.0f);
}

void sc_Inicializacao::AnimaMsnAguarde() {
    if (aguardeTxt) aguardeTxt->text = msnAguarde[static_cast<size_t>(idMsnAguarde)];
    idMsnAguarde = (idMsnAguarde + 1) % 3;
}

void sc_Inicializacao::Delay() {
    endDelay = true;
    if (iconX) iconX->setEnabled(true);
    if (aguardeTxt) aguardeTxt->setEnabled(false);
    cancelInvoke();
}

void sc_Inicializacao::Update() {
    Input& in = world().input();
    if (in.pointerDown() && endDelay) {
        if (click) click->play();
        world().loadScene("Menu01");
    }
    if (in.getKeyDown(Key::Escape)) {
        if (click) click->play();
        MyAds::ShowVideo(world());
        world().quit();
    }
}
