#include "content/CityGameContent.h"

#include "content/EmergencyContent.h"
#include "content/Procedural.h"
#include "core/sc_GameCtrl.h"
#include "core/sc_Licao.h"
#include "core/sc_PlacaFim.h"
#include "core/sc_PlacaGoal.h"
#include "core/sc_PlacaWin.h"
#include "core/sc_TelaPause.h"
#include "platform/Render.h"
#include "platform/World.h"

namespace {

const Color kPanel{0.08f, 0.12f, 0.22f, 0.88f};
const Color kGo{0.16f, 0.58f, 0.24f, 1.0f};
const Color kStop{0.72f, 0.18f, 0.16f, 1.0f};
const Color kReplay{0.20f, 0.38f, 0.72f, 1.0f};

// A screen element: rectangle in the parent's rectangle (or the screen), optional picture.
GameObject* elemento(World& w, const char* name, GameObject* parent, Vec2 anchor, Vec2 offset, Vec2 size) {
    GameObject* o = w.createObject(name, parent);
    auto* r = o->addComponent<UiRect>();
    r->anchor = anchor;
    r->offset = offset;
    r->size = size;
    return o;
}

UiText* texto(GameObject* o, int fontSize, const std::string& t = {}, Color c = Color::white()) {
    auto* txt = o->addComponent<UiText>();
    txt->fontSize = fontSize;
    txt->text = t;
    txt->material.name = "TextoPlaca";
    txt->material.color = c;
    return txt;
}

// The picture is made at the element's own size (one texel per reference pixel), so that its
// border stays a thin crisp line instead of a blurred frame when it is drawn stretched.
void fundo(GameObject* o, const char* sprite, Color c, Vec2 size) {
    auto* img = o->addComponent<UiImage>();
    img->sprite =
        proc::solidSprite(sprite, static_cast<int>(size.x), static_cast<int>(size.y), c, Color{1, 1, 1, 0.9f}, 3);
}

// A button with its label as a child; the label's text is written by the sign's script.
UiButton* botao(World& w, GameObject* sign, const char* name, const char* label, Vec2 anchor, Color c,
                const std::string& labelText = {}, Vec2 size = Vec2(220, 64)) {
    GameObject* b = elemento(w, name, sign, anchor, Vec2(0.0f), size);
    fundo(b, name, c, size);
    auto* bt = b->addComponent<UiButton>();
    texto(elemento(w, label, b, Vec2(0.5f), Vec2(0.0f), size), 28, labelText);
    return bt;
}

// Goal sign: the message first, then "BtContinue" and "BtBack" with their labels.
GameObject* criaPlacaGoal(World& w) {
    GameObject* sign = elemento(w, kTemplatePlacaGoal, nullptr, Vec2(0.5f), Vec2(0.0f), Vec2(660, 360));
    fundo(sign, "PlacaGoal", kPanel, Vec2(660, 360));
    auto* s = sign->addComponent<sc_PlacaGoal>();
    texto(elemento(w, "Mensagem", sign, Vec2(0.5f, 0.36f), Vec2(0.0f), Vec2(620, 200)), 30);
    Ref<sc_PlacaGoal> ref = s;
    botao(w, sign, "BtContinue", "TextContinue", Vec2(0.73f, 0.82f), kGo)->onClick = [ref] {
        if (ref) ref->Continue();
    };
    botao(w, sign, "BtBack", "TextBack", Vec2(0.27f, 0.82f), kStop)->onClick = [ref] {
        if (ref) ref->Back();
    };
    return sign;
}

// Win sign: the message first, then "BtNext" and "BtBack" with their labels.
GameObject* criaPlacaWin(World& w) {
    GameObject* sign = elemento(w, kTemplatePlacaWin, nullptr, Vec2(0.5f), Vec2(0.0f), Vec2(660, 440));
    fundo(sign, "PlacaWin", kPanel, Vec2(660, 440));
    auto* s = sign->addComponent<sc_PlacaWin>();
    texto(elemento(w, "Mensagem", sign, Vec2(0.5f, 0.25f), Vec2(0.0f), Vec2(620, 170)), 34, {}, Color::yellow());
    // The stars earned, large, and the time against the level's target under them.
    texto(elemento(w, "Estrelas", sign, Vec2(0.5f, 0.6f), Vec2(0.0f), Vec2(620, 100)), 30, {},
          Color{1.0f, 0.85f, 0.2f, 1});
    Ref<sc_PlacaWin> ref = s;
    botao(w, sign, "BtNext", "TextNext", Vec2(0.73f, 0.86f), kGo)->onClick = [ref] {
        if (ref) ref->Proximo();
    };
    botao(w, sign, "BtBack", "TextBack", Vec2(0.27f, 0.86f), kStop)->onClick = [ref] {
        if (ref) ref->Back();
    };
    return sign;
}

// Pause screen: the title, a continue button with a fixed label and the exit button.
GameObject* criaTelaPause(World& w) {
    GameObject* tela = elemento(w, kTemplateTelaPause, nullptr, Vec2(0.5f), Vec2(0.0f), Vec2(1280, 720));
    // The paused board takes no taps: only the panel's buttons answer.
    tela->getComponent<UiRect>()->blocksTaps = true;
    tela->addComponent<UiImage>()->sprite = proc::solidSprite("TelaPause", 4, 4, Color{0, 0, 0, 0.55f});
    auto* s = tela->addComponent<sc_TelaPause>();
    s->click = proc::addSound(tela, "click");
    s->txtPause = texto(elemento(w, "TxtPause", tela, Vec2(0.5f, 0.36f), Vec2(0.0f), Vec2(600, 120)), 96);
    Ref<sc_TelaPause> ref = s;
    botao(w, tela, "BtPauseContinue", "TextPauseContinue", Vec2(0.5f, 0.56f), kGo, "OK")->onClick = [ref] {
        if (ref) ref->PressContinue();
    };
    botao(w, tela, "BtPauseExit", "TextPauseExit", Vec2(0.5f, 0.68f), kStop)->onClick = [ref] {
        if (ref) ref->PressExit();
    };
    s->txtOut = tela->transform().find("BtPauseExit/TextPauseExit")->getComponent<UiText>();
    return tela;
}

// Game-over card: the cause on top, four rows of label and value, a new-record line, then
// "BtRetry", "BtReplay" and "BtMenu". It stands above the prompt at the bottom of the screen.
GameObject* criaPlacaFim(World& w) {
    const Vec2 tamanho(640, 400);
    GameObject* card = elemento(w, kTemplatePlacaFim, nullptr, Vec2(0.5f, 0.42f), Vec2(0.0f), tamanho);
    fundo(card, "PlacaFim", kPanel, tamanho);
    auto* s = card->addComponent<sc_PlacaFim>();
    texto(elemento(w, "Causa", card, Vec2(0.5f, 0.12f), Vec2(0.0f), Vec2(600, 70)), 48, {},
          Color{1.0f, 0.45f, 0.35f, 1});
    struct Linha {
        const char* rotulo;
        const char* valor;
        float y;
    };
    const Linha linhas[] = {{"TxtPontos", "Pontos", 0.30f},
                            {"TxtRecorde", "Recorde", 0.41f},
                            {"TxtCarros", "Carros", 0.52f},
                            {"TxtEmergencias", "Emergencias", 0.63f}};
    for (const Linha& l : linhas) {
        texto(elemento(w, l.rotulo, card, Vec2(0.38f, l.y), Vec2(0.0f), Vec2(420, 40)), 26)->align =
            UiText::Align::Left;
        texto(elemento(w, l.valor, card, Vec2(0.84f, l.y), Vec2(0.0f), Vec2(160, 40)), 30, "0", Color::yellow())
            ->align = UiText::Align::Right;
    }
    texto(elemento(w, "NovoRecorde", card, Vec2(0.5f, 0.75f), Vec2(0.0f), Vec2(600, 34)), 26, {}, Color::yellow());
    Ref<sc_PlacaFim> ref = s;
    const Vec2 botaoCartao(190, 64);
    botao(w, card, "BtRetry", "TextRetry", Vec2(0.19f, 0.88f), kGo, {}, botaoCartao)->onClick = [ref] {
        if (ref) ref->Retry();
    };
    botao(w, card, "BtReplay", "TextReplay", Vec2(0.5f, 0.88f), kReplay, "Replay", botaoCartao)->onClick = [ref] {
        if (ref) ref->Replay();
    };
    botao(w, card, "BtMenu", "TextMenu", Vec2(0.81f, 0.88f), kStop, {}, botaoCartao)->onClick = [ref] {
        if (ref) ref->Menu();
    };
    return card;
}

// The first level's lesson: a panel under the score panel with the step's words and Skip, an
// OK button under it for the last step, and a ring that the steps put over what they are about.
GameObject* criaLicao(World& w) {
    GameObject* licao = w.createObject(kTemplateLicao);
    auto* s = licao->addComponent<sc_Licao>();
    const Vec2 tamanho(860, 112);
    GameObject* painel = elemento(w, "PainelLicao", licao, Vec2(0.5f, 0.0f), Vec2(0, 150), tamanho);
    fundo(painel, "PainelLicao", Color{0.05f, 0.10f, 0.20f, 0.9f}, tamanho);
    s->texto = texto(elemento(w, "TextoLicao", painel, Vec2(0.36f, 0.5f), Vec2(0.0f), Vec2(600, 100)), 24);
    Ref<sc_Licao> ref = s;
    botao(w, painel, "BtPularLicao", "TextPularLicao", Vec2(0.855f, 0.5f), kStop)->onClick = [ref] {
        if (ref) ref->Pular();
    };
    s->textoPular = painel->transform().find("BtPularLicao/TextPularLicao")->getComponent<UiText>();
    botao(w, painel, "BtLicaoOk", "TextLicaoOk", Vec2(0.5f, 1.0f), kGo)->onClick = [ref] {
        if (ref) ref->Ok();
    };
    GameObject* ok = painel->transform().find("BtLicaoOk");
    ok->getComponent<UiRect>()->offset = Vec2(0, 50);
    s->btOk = ok;
    s->textoOk = ok->transform().find("TextLicaoOk")->getComponent<UiText>();
    GameObject* anel = elemento(w, "MarcadorLicao", licao, Vec2(0.0f), Vec2(0.0f), Vec2(110, 110));
    anel->addComponent<UiImage>()->sprite =
        proc::discSprite("MarcadorLicao", 128, Color{1, 0.9f, 0.2f, 0}, Color{1, 0.9f, 0.2f, 1});
    s->marcador = anel;
    return licao;
}

void registerTemplates(World& w) {
    w.registerTemplate(kTemplatePlacaGoal, criaPlacaGoal);
    w.registerTemplate(kTemplatePlacaWin, criaPlacaWin);
    w.registerTemplate(kTemplateTelaPause, criaTelaPause);
    w.registerTemplate(kTemplatePlacaFim, criaPlacaFim);
    w.registerTemplate(kTemplateLicao, criaLicao);
}

// A stand-in scene: a camera and its name on the screen.
void cenaProvisoria(World& w, const char* name) {
    if (w.hasScene(name)) return;
    w.registerScene(name, [name](World& world) {
        GameObject* cam = world.createObject("Camera");
        cam->setTag("MainCamera");
        cam->addComponent<Camera>();
        texto(elemento(world, "Titulo", nullptr, Vec2(0.5f, 0.4f), Vec2(0.0f), Vec2(800, 100)), 48, name);
    });
}

}  // namespace

void registerCityGameContent(World& w) {
    registerTemplates(w);
    cenaProvisoria(w, "Menu01");
    cenaProvisoria(w, "MenuLevels");
}

sc_GameCtrl* buildCityGame(World& w) {
    if (!w.hasTemplate(kTemplatePlacaGoal) || !w.hasTemplate(kTemplatePlacaWin) || !w.hasTemplate(kTemplateTelaPause) ||
        !w.hasTemplate(kTemplatePlacaFim) || !w.hasTemplate(kTemplateLicao))
        registerTemplates(w);
    World::BuildScope build(w);
    GameObject* o = w.createObject("GameCtrl");
    auto* ctrl = o->addComponent<sc_GameCtrl>();
    ctrl->txtColorWhite.name = "TxtColorWhite";
    ctrl->txtColorWhite.color = Color::white();
    ctrl->txtColorYellow.name = "TxtColorYellow";
    ctrl->txtColorYellow.color = Color::yellow();
    ctrl->placaGoal = Template{kTemplatePlacaGoal};
    ctrl->placaWin = Template{kTemplatePlacaWin};
    ctrl->placaPause = Template{kTemplateTelaPause};
    ctrl->placaFim = Template{kTemplatePlacaFim};
    ctrl->licao = Template{kTemplateLicao};

    // The panel: a dark strip along the top, labels above their values.
    GameObject* barra = elemento(w, "Barra", o, Vec2(0.5f, 0.0f), Vec2(0, 40), Vec2(1280, 80));
    barra->addComponent<UiImage>()->sprite = proc::solidSprite("Barra", 4, 4, Color{0, 0, 0, 0.45f});
    struct Coluna {
        const char* rotulo;
        const char* valor;
        Vec2 anchor;
        float x;
    };
    const Coluna colunas[] = {
        {"Txt_Score", "Score", Vec2(0, 0), 120},
        {"Txt_HiScore", "HiScore", Vec2(0, 0), 340},
        {"Txt_EmergencyScore", "EmergencyScore", Vec2(1, 0), -340},
        {"Txt_TimeBonus", "TimeBonus", Vec2(1, 0), -120},
    };
    for (const Coluna& c : colunas) {
        texto(elemento(w, c.rotulo, o, c.anchor, Vec2(c.x, 20), Vec2(220, 28)), 20, {}, Color{0.85f, 0.9f, 1, 1});
        texto(elemento(w, c.valor, o, c.anchor, Vec2(c.x, 54), Vec2(220, 40)), 32, "0", Color::yellow());
    }
    // The game-over message stands low on the screen, clear of the middle where the city's
    // junctions are, so that the player still sees the crash that ended the game.
    texto(elemento(w, "GameOver", o, Vec2(0.5f, 0.86f), Vec2(0.0f), Vec2(1200, 200)), 0, "GAME OVER");
    // The stars that celebrate a time bonus, under the time-bonus column.
    emergency::addStarsBonus(w, o);

    GameObject* somCidade = w.createObject("SomCidade", o);
    ctrl->somCidade = proc::addSound(somCidade, "city", true, 0.6f);
    GameObject* somGameOver = w.createObject("SomGameOver", o);
    ctrl->somGameOver = proc::addSound(somGameOver, "gameover");
    return ctrl;
}
