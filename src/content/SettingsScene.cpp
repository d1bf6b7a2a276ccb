/*
 * Builds the settings page as a scene, and the gear button that opens it. registerSettingsScene
 * ties the scene name to buildMenuAjustes, and the gear's click loads the scene by that same name.
 * The builder creates the controller early and stores the page's labels in its fields; taps travel
 * the other way, from a button's onClick to a method of the controller. Layout is decided here,
 * while the effect of each action is left to sc_Ajustes.
 */
#include "content/SettingsScene.h"

#include <cmath>
#include <functional>
#include <iterator>
#include <memory>

#include "content/Procedural.h"
#include "core/GlobalVar.h"
#include "frontend/sc_Ajustes.h"
#include "frontend/sc_MenuCtrl.h"
#include "platform/Audio.h"
#include "platform/Render.h"
#include "platform/World.h"

namespace {

const Color kFundo{0.16f, 0.22f, 0.30f, 1.0f};
const Color kBotao{0.10f, 0.45f, 0.20f, 1.0f};
const Color kBotaoPerigo{0.70f, 0.15f, 0.12f, 1.0f};
const Color kTexto{1.0f, 1.0f, 1.0f, 1.0f};

// Offsets count from the anchor point with y growing downwards: anchor (1, 0) and offset (-70, 70)
// put the gear near the top right corner.
GameObject* rect(World& w, const std::string& nome, Vec2 anchor, Vec2 offset, Vec2 size, GameObject* pai = nullptr) {
    GameObject* o = w.createObject(nome, pai);
    auto* r = o->addComponent<UiRect>();
    r->anchor = anchor;
    r->offset = offset;
    r->size = size;
    return o;
}

UiText* texto(GameObject* o, int fonte, UiText::Align align = UiText::Align::Center) {
    auto* t = o->addComponent<UiText>();
    t->fontSize = fonte;
    t->align = align;
    t->material.color = kTexto;
    return t;
}

// A coloured on-screen button with a caption; the action runs on the page's controller.
UiText* botao(World& w, const std::string& nome, Vec2 offset, Vec2 size, Color cor, Ref<sc_Ajustes> ctrl,
              std::function<void(sc_Ajustes&)> acao, GameObject* pai = nullptr) {
    // The anchor is fixed at the top centre, which is why the two answers on the confirmation
    // panel, anchored at the middle, are put together by hand.
    GameObject* o = rect(w, nome, Vec2(0.5f, 0.0f), offset, size, pai);
    o->addComponent<UiImage>()->color = cor;
    // Both values are captured by copy, because the click comes after this function has returned.
    // With an empty ctrl the tap does nothing.
    o->addComponent<UiButton>()->onClick = [ctrl, acao] {
        if (ctrl) acao(*ctrl);
    };
    // Returns the caption, not the button object, so callers can set its text or keep it in the
    // controller.
    return texto(o, 30);
}

// A gear: a ring with eight teeth and a hole, white on transparent.
SpriteRef engrenagem() {
    static const SpriteRef s = [] {
        auto sp = std::make_shared<Sprite>();
        sp->name = "Engrenagem";
        const int n = 96;
        sp->width = sp->height = n;
        sp->rgba.assign(static_cast<size_t>(n * n * 4), 0);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const float dx = (static_cast<float>(x) + 0.5f) / n * 2 - 1,
                            dy = (static_cast<float>(y) + 0.5f) / n * 2 - 1;
                const float r = std::sqrt(dx * dx + dy * dy), a = std::atan2(dy, dx);
                // The cosine peaks eight times in a turn, once per tooth. At r = 0.8 the angle 0
                // gives 1 and is filled, while pi / 8 gives -1 and falls in a gap. Below 0.68 the
                // body is solid down to the hole at 0.3.
                const bool dente = std::cos(a * 8.0f) > 0.3f;
                const bool cheio = (r < 0.68f || (dente && r < 0.92f)) && r > 0.3f;
                if (!cheio) continue;
                unsigned char* p = &sp->rgba[static_cast<size_t>((y * n + x) * 4)];
                p[0] = p[1] = p[2] = 245;
                p[3] = 255;
            }
        return SpriteRef(sp);
    }();
    return s;
}

void buildMenuAjustes(World& w) {
    GameObject* cam = w.createObject("Main Camera");
    cam->setTag("MainCamera");
    cam->addComponent<Camera>()->background = kFundo;

    GameObject* ctrlObj = w.createObject("AjustesCtrl");
    // Made before the rows, because the table below stores the addresses of this component's
    // fields.
    auto* ctrl = ctrlObj->addComponent<sc_Ajustes>();
    ctrl->click = proc::addSound(ctrlObj, "click");
    Ref<sc_Ajustes> ref(ctrl);

    ctrl->titulo = texto(rect(w, "Titulo", Vec2(0.5f, 0.0f), Vec2(0, 70), Vec2(900, 80)), 56);
    // One row a setting: its name on the left and its value; a volume has - and + beside it, a
    // toggle is its own value (a tap on "Off" turns it on).
    using Acao = void (*)(sc_Ajustes&);
    // A row has either troca or the pair menos and mais. The loop picks the layout by testing
    // troca alone, so a row without it must supply both of the others. The pointers rotulo and
    // valor name the controller fields to fill.
    struct Linha {
        const char* nome;
        const char* valorNome;
        Ref<UiText>* rotulo;
        Ref<UiText>* valor;
        Acao troca;        // toggles only
        Acao menos, mais;  // volumes only
    };
    const float y0 = 170, passo = 78;
    const Linha linhas[] = {
        {"Efeitos", "ValorEfeitos", &ctrl->rotuloEfeitos, &ctrl->valorEfeitos, nullptr,
         [](sc_Ajustes& a) { a.MudaEfeitos(-1); }, [](sc_Ajustes& a) { a.MudaEfeitos(1); }},
        {"Cidade", "ValorCidade", &ctrl->rotuloCidade, &ctrl->valorCidade, nullptr,
         [](sc_Ajustes& a) { a.MudaCidade(-1); }, [](sc_Ajustes& a) { a.MudaCidade(1); }},
        {"Mudo", "BtMudo", &ctrl->rotuloMudo, &ctrl->valorMudo, [](sc_Ajustes& a) { a.TrocaMudo(); }, nullptr, nullptr},
        {"Ecra", "BtEcra", &ctrl->rotuloEcra, &ctrl->valorEcra, [](sc_Ajustes& a) { a.TrocaEcra(); }, nullptr, nullptr},
        {"Idioma", "BtIdioma", &ctrl->rotuloIdioma, &ctrl->valorIdioma, [](sc_Ajustes& a) { a.TrocaIdioma(); }, nullptr,
         nullptr},
    };
    for (size_t i = 0; i < std::size(linhas); ++i) {
        const Linha& l = linhas[i];
        const float y = y0 + passo * static_cast<float>(i);
        *l.rotulo = texto(rect(w, std::string("Rotulo") + l.nome, Vec2(0.5f, 0.0f), Vec2(-300, y), Vec2(360, 60)), 34,
                          UiText::Align::Left);
        // On a toggle the button's own caption is stored as the value. On a volume the value is a
        // plain label between the two buttons, the three standing at x = -10, 110 and 230.
        if (l.troca) {
            *l.valor = botao(w, l.valorNome, Vec2(110, y), Vec2(250, 60), kBotao, ref, l.troca);
        } else {
            *l.valor = texto(rect(w, l.valorNome, Vec2(0.5f, 0.0f), Vec2(110, y), Vec2(120, 60)), 34);
            botao(w, std::string("Bt") + l.nome + "Menos", Vec2(-10, y), Vec2(64, 60), kBotao, ref, l.menos)->text =
                "-";
            botao(w, std::string("Bt") + l.nome + "Mais", Vec2(230, y), Vec2(64, 60), kBotao, ref, l.mais)->text = "+";
        }
    }
    // The 5 is the number of rows, giving 170 + 390 + 30 = 590. A row added to the table must be
    // counted here too: a sixth would sit at 560 and run into these buttons.
    const float yFim = y0 + passo * 5 + 30;
    ctrl->textoApagar =
        botao(w, "BtApagar", Vec2(-160, yFim), Vec2(300, 64), kBotaoPerigo, ref, [](sc_Ajustes& a) { a.PedeApagar(); });
    ctrl->textoVoltar =
        botao(w, "BtVoltar", Vec2(160, yFim), Vec2(300, 64), kBotao, ref, [](sc_Ajustes& a) { a.Voltar(); });
    ctrl->aviso = texto(rect(w, "Aviso", Vec2(0.5f, 0.0f), Vec2(0, yFim + 70), Vec2(800, 50)), 28);

    // The question over the page: a dark panel with its two answers.
    GameObject* painel = rect(w, "Confirmacao", Vec2(0.5f, 0.5f), Vec2(0, 0), Vec2(760, 260));
    painel->addComponent<UiImage>()->color = Color{0.05f, 0.05f, 0.08f, 0.95f};
    ctrl->confirmacao = painel;
    ctrl->textoConfirmacao = texto(rect(w, "Pergunta", Vec2(0.5f, 0.5f), Vec2(0, -60), Vec2(720, 60), painel), 32);
    GameObject* sim = rect(w, "BtApagarSim", Vec2(0.5f, 0.5f), Vec2(-150, 50), Vec2(240, 64), painel);
    sim->addComponent<UiImage>()->color = kBotaoPerigo;
    // Both answers go to one method and differ in the flag: true from the red button, false from
    // the green one.
    sim->addComponent<UiButton>()->onClick = [ref] {
        if (ref) ref->ConfirmaApagar(true);
    };
    ctrl->textoSim = texto(sim, 30);
    GameObject* nao = rect(w, "BtApagarNao", Vec2(0.5f, 0.5f), Vec2(150, 50), Vec2(240, 64), painel);
    nao->addComponent<UiImage>()->color = kBotao;
    nao->addComponent<UiButton>()->onClick = [ref] {
        if (ref) ref->ConfirmaApagar(false);
    };
    ctrl->textoNao = texto(nao, 30);
}

}  // namespace

void registerSettingsScene(World& w) { w.registerScene(kCenaAjustes, buildMenuAjustes); }

void addSettingsButton(World& w) {
    GameObject* o = rect(w, "BtAjustes", Vec2(1.0f, 0.0f), Vec2(-70, 70), Vec2(96, 96));
    o->addComponent<UiImage>()->sprite = engrenagem();
    AudioSource* click = proc::addSound(o, "click");
    // The world is held by reference, so it must outlive this button. The menu page is stored
    // before loadScene is called.
    o->addComponent<UiButton>()->onClick = [&w, som = Ref<AudioSource>(click)] {
        if (som) som->play();
        // The menu reopens on the page the player left.
        GlobalVar::menuAtual = static_cast<int>(sc_MenuCtrl::menuAtual);
        GlobalVar::lastMenu = static_cast<int>(sc_MenuCtrl::menuAtual);
        w.loadScene(kCenaAjustes);
    };
}
