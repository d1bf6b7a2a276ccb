/*
 * Awake prepares the shared state and starts two timers: one cycles the waiting text, the other
 * calls Delay after 3 s, which sets endDelay and ends the cycling. Update accepts a tap only after
 * that, while Escape is obeyed during the wait too.
 */
#include "frontend/sc_Inicializacao.h"

#include "ads/MyAds.h"
#include "core/GameState.h"
#include "core/GlobalVar.h"
#include "platform/Audio.h"
#include "platform/Render.h"
#include "platform/World.h"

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
    // The first text is already on screen and is also the next one, so the tick at 1 s repeats it
    // and the dots first change at 1.5 s.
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
    // Ends the repeating text change, which would otherwise go on writing to the hidden text.
    cancelInvoke();
}

void sc_Inicializacao::Update() {
    Input& in = world().input();
    // The back key wins over a tap of the same frame: the game quits, and no menu is built
    // behind the quit (it would ask for a second advert).
    if (in.getKeyDown(Key::Escape)) {
        if (click) click->play();
        MyAds::ShowVideo(world());
        world().quit();
        return;
    }
    // The quitRequested test covers later frames: once a quit is under way, a tap no longer loads
    // the menu.
    if (in.pointerDown() && endDelay && !world().quitRequested()) {
        if (click) click->play();
        world().loadScene("Menu01");
    }
}
