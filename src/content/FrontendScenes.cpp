/*
 * Builds the front end's five scenes entirely in code: start-up, main menu, level selection, help
 * and end screen. registerFrontendScenes hands the World one builder per scene and the template of
 * a level light, and each builder sets up its camera first, then its objects, and last fills the
 * controllers' fields with pointers to them. The builders share small helpers for sign boards,
 * poles, screen texts and screen images, and most pictures are painted pixel by pixel or taken
 * from the city maps. Order matters in places: the menu controller must exist before the countdown
 * switch, and its list of poles can be filled only once the poles are made.
 */
#include "content/FrontendScenes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>

#include "content/CityPicture.h"
#include "content/HelpTexts.h"
#include "content/Procedural.h"
#include "content/SettingsScene.h"
#include "core/GlobalVar.h"
#include "core/LevelCatalogue.h"
#include "core/sc_GameCtrl.h"
#include "devices/sc_TimerOnOff.h"
#include "frontend/sc_ChangeBG.h"
#include "frontend/sc_EndGame.h"
#include "frontend/sc_HelpCtrl.h"
#include "frontend/sc_Inicializacao.h"
#include "frontend/sc_Level.h"
#include "frontend/sc_LevelCtrl.h"
#include "frontend/sc_MenuCidCTRL.h"
#include "frontend/sc_MenuCtrl.h"
#include "frontend/sc_PlacaBack.h"
#include "frontend/sc_PlacaBack_Level.h"
#include "frontend/sc_PlacaChallenge.h"
#include "frontend/sc_PlacaCities.h"
#include "frontend/sc_PlacaDaily.h"
#include "frontend/sc_PlacaExit.h"
#include "frontend/sc_PlacaHelp.h"
#include "frontend/sc_PlacaHelpBack.h"
#include "frontend/sc_PlacaHiScore.h"
#include "frontend/sc_PlacaMenuChallenge.h"
#include "frontend/sc_PlacaMenuSurvive.h"
#include "frontend/sc_PlacaMore.h"
#include "frontend/sc_PlacaNextCid.h"
#include "frontend/sc_PlacaPlay.h"
#include "frontend/sc_PlacaPreviousCid.h"
#include "frontend/sc_PlacaSelectCid.h"
#include "frontend/sc_PlacaSurvival.h"
#include "frontend/sc_PlacaWatch.h"
#include "platform/Audio.h"
#include "platform/Physics.h"
#include "platform/Prefs.h"
#include "platform/Render.h"
#include "platform/World.h"

namespace {

const Color kMadeira{0.55f, 0.38f, 0.22f};
const Color kPlacaVerde{0.10f, 0.45f, 0.20f};
const Color kPlacaAzul{0.12f, 0.30f, 0.65f};
const Color kPlacaVermelha{0.70f, 0.15f, 0.12f};
const Color kPlacaAmarela{0.95f, 0.75f, 0.10f};
// Doubles as the rim of the painted discs and the clock's hands, so changing it alters more than
// the boards' borders.
const Color kBorda{0.95f, 0.95f, 0.95f};

// The six cities' colours, for their pictures and backgrounds.
const std::array<Color, 6> kCoresCidade = {
    Color{0.35f, 0.70f, 0.35f}, Color{0.30f, 0.55f, 0.80f}, Color{0.80f, 0.60f, 0.25f},
    Color{0.65f, 0.35f, 0.70f}, Color{0.80f, 0.35f, 0.30f}, Color{0.30f, 0.70f, 0.70f},
};

// Every builder calls this once, before anything else. It brings its own directional light, so a
// second call in one scene would give two lights and two objects tagged MainCamera. The cameras
// stand at negative z and look towards positive z, which is why a smaller z means nearer to the
// viewer throughout these scenes.
void addCamera(World& w, const Vec3& pos, const Vec3& target, Color fundo) {
    GameObject* cam = w.createObject("Main Camera");
    cam->setTag("MainCamera");
    auto* c = cam->addComponent<Camera>();
    c->background = fundo;
    cam->transform().setPosition(pos);
    cam->transform().lookAt(target);
    GameObject* sol = w.createObject("Directional Light");
    auto* l = sol->addComponent<Light>();
    l->type = Light::Type::Directional;
    sol->transform().setRotation(gwmath::fromEuler(Vec3(50, -30, 0)));
}

// A city skyline: blocks of different heights on the city's colour.
SpriteRef imagemCidade(int cidade) {
    // Cities count from 1 and the array from 0. The index is not checked, so the caller must keep
    // cidade within 1 to 6.
    const Color base = kCoresCidade[static_cast<size_t>(cidade - 1)];
    auto s = proc::blank("Cidade" + std::to_string(cidade), 96, 64);
    auto put = [&](int x, int y, Color c) { proc::put(*s, x, y, c); };
    for (int y = 0; y < s->height; ++y)
        for (int x = 0; x < s->width; ++x) put(x, y, Color{0.75f, 0.88f, 0.98f});
    // Rows are stored top first: the ground is at the bottom rows.
    uint32_t semente = static_cast<uint32_t>(cidade) * 2654435761u;
    // Nine blocks, at x0 = 2, 12 and so on to 82, each 8 pixels wide with a gap of 2. The bound of
    // width - 8 keeps the last one inside the picture, ending at column 89.
    for (int x0 = 2; x0 < s->width - 8; x0 += 10) {
        // One step of a pseudo-random sequence in unsigned 32-bit arithmetic, where overflow
        // simply wraps. The seed depends on the city number alone, so a city gets the same skyline
        // each time it is painted.
        semente = semente * 1664525u + 1013904223u;
        // Heights run from 14 to 49 rows and tones from 0.60 to 0.99 of the city's colour. With 64
        // rows and 8 of ground, the tallest block starts at row 64 - 8 - 49 = 7, so the loop below
        // never reaches a negative row.
        const int altura = 14 + static_cast<int>((semente >> 24) % 36);
        const float tom = 0.6f + static_cast<float>((semente >> 16) % 40) / 100.0f;
        for (int y = s->height - 8 - altura; y < s->height - 8; ++y)
            for (int x = x0; x < x0 + 8; ++x) put(x, y, Color{base.r * tom, base.g * tom, base.b * tom});
    }
    for (int y = s->height - 8; y < s->height; ++y)
        for (int x = 0; x < s->width; ++x) put(x, y, Color{0.25f, 0.25f, 0.27f});
    return s;
}

// A sign board: a coloured plank with a white border, a box collider for taps and a 3D label in
// front of it. The script goes on the board object.
template <class Script>
Script* placa(World& w, const std::string& nome, GameObject* pai, const Vec3& pos, Color cor,
              Vec2 tamanho = Vec2(3.0f, 0.8f), const std::string& rotuloFixo = {}) {
    GameObject* o = w.createObject(nome, pai);
    o->transform().setLocalPosition(pos);
    const Vec3 dim(tamanho.x, tamanho.y, 0.12f);
    proc::MeshBuilder mb(2);
    mb.box(0, Vec3(0.0f), dim);
    // The border is a second box, 0.12 larger both ways but thinner and set 0.02 back. Its front
    // lies at z = 0.02 - 0.05 = -0.03 and the plank's at -0.06, so only a rim of 0.06 on each side
    // shows and the two faces never share a plane.
    mb.box(1, Vec3(0, 0, 0.02f), Vec3(tamanho.x + 0.12f, tamanho.y + 0.12f, 0.1f));
    proc::addMesh(o, mb.build(), {cor, kBorda});
    o->addComponent<BoxCollider>()->setSize(dim);
    GameObject* texto = w.createObject("Texto", o);
    // The plank's face is at z = -0.06, so the label floats 0.02 in front of it. A board made
    // thicker needs its label moved forward too.
    texto->transform().setLocalPosition(Vec3(0, 0, -0.08f));
    auto* tm = texto->addComponent<TextMesh>();
    tm->characterSize = 0.012f;
    tm->fontSize = 48;
    tm->text = rotuloFixo;
    Script* s = o->template addComponent<Script>();
    // The test is made at compile time, so a script that does not derive from sc_Placa needs no
    // textoPlaca field. The label is handed over only after addComponent returns, so code that
    // runs inside that call cannot count on it.
    if constexpr (std::is_base_of_v<sc_Placa, Script>) s->textoPlaca = tm;
    return s;
}

// The object's origin is the foot of the pole, so the y of a board hung on it is its height above
// the ground. The cylinder is centred 0.1 behind the origin, which lets boards at z = 0 stand in
// front of the wood.
GameObject* poste(World& w, const std::string& nome, const Vec3& pos, float altura) {
    GameObject* o = w.createObject(nome);
    o->transform().setPosition(pos);
    proc::MeshBuilder mb(1);
    mb.cylinder(0, Vec3(0, altura * 0.5f, 0.1f), 0.12f, altura);
    proc::addMesh(o, mb.build(), {kMadeira});
    return o;
}

// The anchor is a fraction of the screen with y running downwards: (0, 1) is the bottom left, and
// a negative y offset moves up from the foot. The offset places the centre of the rectangle, not
// its corner, so moving a text edge means counting half its width.
UiText* uiTexto(World& w, const std::string& nome, Vec2 anchor, Vec2 offset, Vec2 size, int fonte,
                const std::string& texto = {}, UiText::Align align = UiText::Align::Center) {
    GameObject* o = w.createObject(nome);
    auto* r = o->addComponent<UiRect>();
    r->anchor = anchor;
    r->offset = offset;
    r->size = size;
    auto* t = o->addComponent<UiText>();
    t->fontSize = fonte;
    t->text = texto;
    t->align = align;
    return t;
}

// Places its rectangle as uiTexto does. The sprite may be null, as for the background strips whose
// pictures are handed to a controller instead.
UiImage* uiImagem(World& w, const std::string& nome, Vec2 anchor, Vec2 offset, Vec2 size, SpriteRef sprite) {
    GameObject* o = w.createObject(nome);
    auto* r = o->addComponent<UiRect>();
    r->anchor = anchor;
    r->offset = offset;
    r->size = size;
    auto* i = o->addComponent<UiImage>();
    i->sprite = std::move(sprite);
    return i;
}

// The countdown switch's pictures: a clock face, green while the countdown is on, grey and struck
// through in red while it is off.
SpriteRef relogioSprite(const std::string& nome, bool ligado) {
    auto s = proc::blank(nome, 96, 96);
    const float r = 48.0f;
    const Color face = ligado ? Color{0.15f, 0.72f, 0.25f} : Color{0.55f, 0.55f, 0.58f};
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 96; ++x) {
            // The half pixel measures from each pixel's centre, which makes the disc symmetric
            // about 48. Rows run downwards, so a negative dy is above the centre: the hand at
            // twelve is the one with dy < 0.
            const float dx = static_cast<float>(x) + 0.5f - r, dy = static_cast<float>(y) + 0.5f - r;
            const float d = std::hypot(dx, dy);
            if (d > r) continue;
            Color c = d > r - 6 ? kBorda : face;
            // Hands at twelve and three o'clock, and the hour marks.
            if ((std::fabs(dx) < 3.5f && dy < 0 && dy > -30) || (std::fabs(dy) < 3.5f && dx > 0 && dx < 22)) c = kBorda;
            if (d > r - 14 && d < r - 8 && (std::fabs(dx) < 2.5f || std::fabs(dy) < 2.5f)) c = kBorda;
            // Each later test overwrites the colour chosen before it, so the stroke must come last
            // to cross the hands. dx close to dy is the diagonal from upper left to lower right,
            // and the limit d < r - 2 stops it just short of the disc's edge.
            if (!ligado && std::fabs(dx - dy) < 7.0f && d < r - 2) c = Color{0.85f, 0.12f, 0.12f};
            proc::put(*s, x, y, c);
        }
    return s;
}

// A play triangle on a disc of n pixels, pointing right, its size in proportion to the disc.
SpriteRef discoComPlay(const char* nome, int n, float aro, Color disco, Color seta) {
    auto s = proc::blank(nome, n, n);
    // k scales the triangle from its 96-pixel measures. For n = 48 it is 0.5, so the triangle runs
    // from x = -7 to 11 and its left side reaches (11 + 7) * 0.6 = 10.8 pixels up and down. The
    // rim width aro is not scaled; callers choose it to suit n.
    const float r = static_cast<float>(n) / 2.0f, k = static_cast<float>(n) / 96.0f;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - r, dy = static_cast<float>(y) + 0.5f - r;
            const float d = std::hypot(dx, dy);
            if (d > r) continue;
            Color c = d > r - aro ? kBorda : disco;
            // From x = -14 to +22 (on a 96-pixel disc), half height shrinking to the tip.
            if (dx > -14.0f * k && dx < 22.0f * k && std::fabs(dy) < (22.0f * k - dx) * 0.6f) c = seta;
            proc::put(*s, x, y, c);
        }
    return s;
}

// The start-up screen's "ready" icon: a play triangle on a green disc, which asks for a tap in
// any language.
SpriteRef iconePlay() { return discoComPlay("IconX", 96, 5.0f, Color{0.2f, 0.75f, 0.3f}, kBorda); }

// A locked level: the grey disc with a small padlock at its lower right, clear of the number.
SpriteRef nivelFechadoSprite() {
    const int n = 64;
    auto s = proc::blank("NivelFechado", n, n);
    auto put = [&](int x, int y, Color c) { proc::put(*s, x, y, c); };
    const Color cinza{0.55f, 0.55f, 0.55f}, borda{0.3f, 0.3f, 0.3f}, cadeado{0.95f, 0.8f, 0.2f};
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Unlike the other discs, this loop does not skip pixels beyond the radius, because
            // the padlock hangs over the edge: pixel (60, 62) lies about 42 from the centre while
            // the disc ends at 32.
            const float d = std::hypot(static_cast<float>(x) + 0.5f - 32.0f, static_cast<float>(y) + 0.5f - 32.0f);
            if (d <= 32.0f) put(x, y, d > 28.0f ? borda : cinza);
            // Padlock: a body from (44,50) to (61,62) and a shackle ring above it.
            const float ds = std::hypot(static_cast<float>(x) + 0.5f - 52.5f, static_cast<float>(y) + 0.5f - 50.0f);
            const bool corpo = x >= 44 && x < 61 && y >= 50 && y < 63;
            // The ring is centred on 52.5, the middle of the body's columns 44 to 60, and cut off
            // at row 50, so only its upper half shows and it meets the body's top.
            const bool arco = y < 50 && ds >= 4.5f && ds <= 7.5f;
            if (corpo || arco) put(x, y, cadeado);
            // A dark outline one pixel wide, along both sides here and under the bottom next. It
            // keeps the padlock readable where it leaves the grey disc.
            if ((x == 43 || x == 61) && y >= 49 && y < 64) put(x, y, Color{0.2f, 0.15f, 0.05f});
            if (y == 63 && x >= 43 && x <= 61) put(x, y, Color{0.2f, 0.15f, 0.05f});
        }
    return s;
}

// The six cities' pictures: each city's map from above, read from its city file once per run of
// the menus (a file that cannot be read keeps the painted skyline of that city).
std::vector<SpriteRef> imagensCidades() {
    // Pictures are immutable: one set per city folder serves every menu scene built after.
    static thread_local std::map<std::string, std::vector<SpriteRef>> feitas;
    // The folder is the cache key, so a change of city folder loads a new set. Fallback skylines
    // are cached with the rest: a file that failed once is not tried again for that folder on this
    // thread.
    const std::string pasta = city::cityFolder();
    if (auto it = feitas.find(pasta); it != feitas.end()) return it->second;
    std::vector<SpriteRef> v;
    std::map<std::string, city::Layout> mapas;
    for (int c = 1; c <= 6; ++c) {
        const std::string cena = LevelCatalogue::cenaDaCidade(c);
        try {
            // Cities that name the same scene share one loaded layout. The pictures still differ
            // where the cities hide different objects, since the hidden names are looked up by
            // city and not by scene.
            if (!mapas.count(cena)) mapas.emplace(cena, city::loadLayout(pasta + "/" + cena + ".json"));
            std::vector<std::string> ocultos;
            for (const char* n : sc_GameCtrl::ObjetosOcultos(c)) ocultos.emplace_back(n);
            v.push_back(city::topView(mapas.at(cena), "Cidade" + std::to_string(c), 192, 128, ocultos));
        } catch (const std::exception&) {
            // Either the try block or this line adds one picture, never both, so the list holds
            // six in city order and city c sits at index c - 1. A failed load leaves nothing in
            // mapas, so a later city of the same scene tries the file again.
            v.push_back(imagemCidade(c));
        }
    }
    feitas[pasta] = v;
    return v;
}

// Where a stored replay that cannot be played says so: one line at the foot of the page.
void avisoReplay(World& w) {
    // Created with no text, so nothing shows until a message is set. At 40 high and centred 76
    // above the foot, it ends exactly where the main menu's line about saved progress, centred at
    // 36, begins, so the two can show together.
    UiText* t = uiTexto(w, "AvisoReplay", Vec2(0.5f, 1.0f), Vec2(0, -76), Vec2(1240, 40), 24);
    t->material.color = Color{1.0f, 0.85f, 0.35f, 1.0f};
}

// A small "watch" sign: a play triangle on a yellow disc.
SpriteRef iconeAssistir() {
    return discoComPlay("IconeAssistir", 48, 3.0f, Color{0.95f, 0.65f, 0.05f}, Color{0.1f, 0.1f, 0.12f});
}

// ---- start-up ----

void buildInicio(World& w) {
    addCamera(w, Vec3(0, 2, -10), Vec3(0, 2, 0), Color{0.10f, 0.35f, 0.20f});
    uiTexto(w, "Titulo", Vec2(0.5f, 0.3f), Vec2(0.0f), Vec2(900, 120), 72, "GREEN WAVE");
    // The text and the icon below share one centre, so they would overlap if both showed at once.
    // sc_Inicializacao receives both.
    UiText* aguarde = uiTexto(w, "AguardeTxt", Vec2(0.5f, 0.65f), Vec2(0.0f), Vec2(600, 60), 32);
    UiImage* icone = uiImagem(w, "IconX", Vec2(0.5f, 0.65f), Vec2(0.0f), Vec2(120, 120), iconePlay());
    GameObject* ctrl = w.createObject("Inicializacao");
    proc::addSound(ctrl, "click");
    auto* ini = ctrl->addComponent<sc_Inicializacao>();
    ini->aguardeTxt = aguarde;
    ini->iconX = icone;
}

// ---- main menu ----

std::string avisoGravacao(PreferenceStore::Notice n, bool pt) {
    using N = PreferenceStore::Notice;
    // Without a default branch, a compiler that checks enum switches can point out a newly added
    // notice. None leaves the switch and yields an empty string, which the main menu takes as
    // nothing to show.
    switch (n) {
        case N::DamagedMovedAside:
            return pt ? "O progresso salvo estava danificado: o que pôde ser lido foi mantido, o arquivo danificado "
                        "foi guardado à parte."
                      : "Your saved progress was damaged: what could be read was kept, the damaged file was set aside.";
        case N::Unreadable:
            return pt ? "O progresso salvo não pode ser lido: ele fica como está e este jogo não será salvo."
                      : "Your saved progress cannot be read: it is left as it is and this game will not be saved.";
        case N::InUse:
            return pt ? "Outro Green Wave está usando o progresso salvo: este joga sem salvar."
                      : "Another Green Wave is using your saved progress: this one plays without saving.";
        case N::SaveFailed:
            return pt ? "Não foi possível salvar o progresso: o jogo continua e o progresso antigo é mantido."
                      : "Your progress could not be saved: the game goes on and the old save is kept.";
        case N::None: break;
    }
    return {};
}

// The four pages (main, survival, challenge, cities) are four poles standing on the same spot, so
// only one can sensibly be active at a time. Boards are children of their pole and go with it,
// while the two side poles, the title and the on-screen buttons belong to no page.
void buildMenu01(World& w) {
    addCamera(w, Vec3(0, 3.7f, -9.6f), Vec3(0, 3.7f, 0), Color{0.45f, 0.62f, 0.80f});
    GameObject* chao = w.createObject("Chao");
    proc::MeshBuilder mb(1);
    mb.quadXZ(0, Vec3(0.0f), Vec2(60, 60));
    proc::addMesh(chao, mb.build(), {Color{0.30f, 0.55f, 0.25f}});

    // The game's name in the sky above the poles, on every page of the menu.
    UiText* titulo = uiTexto(w, "TituloJogo", Vec2(0.5f, 0.0f), Vec2(0, 72), Vec2(900, 110), 80, "Green Wave");
    titulo->material.color = Color{1.0f, 0.95f, 0.55f, 1.0f};

    // A problem with the saved progress shows as one line at the foot of the menu: whoever started
    // the game from a desktop menu never sees stderr.
    if (const std::string aviso = avisoGravacao(w.prefs().notice(), GlobalVar::portugues()); !aviso.empty()) {
        UiText* t = uiTexto(w, "AvisoGravacao", Vec2(0.5f, 1.0f), Vec2(0, -36), Vec2(1240, 40), 24, aviso);
        t->material.color = Color{1.0f, 0.85f, 0.35f, 1.0f};
    }

    // The controller first: the countdown switch reads its page when it comes up.
    GameObject* ctrlObj = w.createObject("MenuCtrl");
    proc::addSound(ctrlObj, "page");
    auto* ctrl = ctrlObj->addComponent<sc_MenuCtrl>();

    GameObject* principal = poste(w, "PostePrincipal", Vec3(0, 0, 0), 6.5f);
    placa<sc_PlacaSurvival>(w, "PlacaSurvival", principal, Vec3(0, 5.2f, 0), kPlacaVerde);
    placa<sc_PlacaChallenge>(w, "PlacaChallenge", principal, Vec3(0, 4.0f, 0), kPlacaAzul);

    GameObject* survival = poste(w, "PosteSurvival", Vec3(0, 0, 0), 7.0f);
    placa<sc_PlacaMenuSurvive>(w, "PlacaMenuSurvive", survival, Vec3(0, 6.2f, 0), kPlacaAmarela, Vec2(3.4f, 0.8f));
    auto* playS = placa<sc_PlacaPlay>(w, "PlacaPlaySurvival", survival, Vec3(0, 5.1f, 0), kPlacaVerde);
    // The sound is added to the board's own object, so it can be attached only once placa has
    // returned the script. The other boards with a click field follow the same two steps.
    playS->click = proc::addSound(playS->gameObject(), "click");
    auto* diaria = placa<sc_PlacaDaily>(w, "PlacaDaily", survival, Vec3(0, 4.05f, 0), kPlacaVerde, Vec2(3.6f, 0.8f));
    diaria->click = proc::addSound(diaria->gameObject(), "click");
    placa<sc_PlacaCities>(w, "PlacaCities", survival, Vec3(0, 3.0f, 0), kPlacaAzul);
    placa<sc_PlacaBack>(w, "PlacaBackSurvival", survival, Vec3(0, 1.95f, 0), kPlacaVermelha);

    GameObject* challenge = poste(w, "PosteChallenge", Vec3(0, 0, 0), 7.0f);
    placa<sc_PlacaMenuChallenge>(w, "PlacaMenuChallenge", challenge, Vec3(0, 6.2f, 0), kPlacaAmarela, Vec2(3.4f, 0.8f));
    // The same script as the play board of the survival page. Only the name, the parent pole and
    // the height given here tell the two apart.
    auto* playC = placa<sc_PlacaPlay>(w, "PlacaPlayChallenge", challenge, Vec3(0, 5.0f, 0), kPlacaVerde);
    playC->click = proc::addSound(playC->gameObject(), "click");
    placa<sc_PlacaBack>(w, "PlacaBackChallenge", challenge, Vec3(0, 3.8f, 0), kPlacaVermelha);

    GameObject* cities = poste(w, "PosteCities", Vec3(0, 0, 0), 7.0f);
    GameObject* imagem = w.createObject("ImagemCidade", cities);
    imagem->transform().setLocalPosition(Vec3(0, 5.6f, -0.1f));
    auto* sr = imagem->addComponent<SpriteRenderer>();
    // The ratio of 3.6 to 2.4 is 1.5, the same as the 192 by 128 maps and the 96 by 64 painted
    // skylines, so neither is stretched. The lower edge lies at 5.6 - 1.2 = 4.4, clear of the
    // boards below, which end at 4.16 with their borders.
    sr->size = Vec2(3.6f, 2.4f);
    imagem->addComponent<sc_MenuCidCTRL>()->spriteCidade = imagensCidades();
    auto* anterior =
        placa<sc_PlacaPreviousCid>(w, "PlacaPrevious", cities, Vec3(-1.7f, 3.7f, 0), kPlacaAzul, Vec2(2.8f, 0.8f));
    anterior->click = proc::addSound(anterior->gameObject(), "click");
    // Previous and next are centred at 1.7 to either side and are 2.8 wide, so their inner edges
    // lie 0.3 from the middle, or 0.24 with the border.
    auto* proxima = placa<sc_PlacaNextCid>(w, "PlacaNext", cities, Vec3(1.7f, 3.7f, 0), kPlacaAzul, Vec2(2.8f, 0.8f));
    proxima->click = proc::addSound(proxima->gameObject(), "click");
    // The one board given a fixed label, as "OK" reads the same in both languages. The others
    // start with an empty text.
    placa<sc_PlacaSelectCid>(w, "PlacaSelect", cities, Vec3(0, 2.5f, 0), kPlacaVerde, Vec2(1.6f, 0.8f), "OK");
    auto* ver = placa<sc_PlacaWatch>(w, "PlacaWatch", cities, Vec3(0, 1.4f, 0), kPlacaAzul, Vec2(3.6f, 0.8f));
    ver->click = proc::addSound(ver->gameObject(), "click");
    avisoReplay(w);

    // Beside the poles, on every page: the hi-score board, and help, more games and exit.
    GameObject* esquerda = poste(w, "PosteRecorde", Vec3(-5.5f, 0, 0), 5.0f);
    // Put together by hand because it carries three labels where placa makes one. The plank,
    // border and label depths follow the same measures, so a change to those in placa should be
    // repeated here.
    GameObject* recorde = w.createObject("PlacaHiScore", esquerda);
    recorde->transform().setLocalPosition(Vec3(0, 4.4f, 0));
    {
        proc::MeshBuilder b(2);
        b.box(0, Vec3(0.0f), Vec3(2.8f, 1.9f, 0.12f));
        b.box(1, Vec3(0, 0, 0.02f), Vec3(2.92f, 2.02f, 0.1f));
        proc::addMesh(recorde, b.build(), {Color{0.15f, 0.15f, 0.18f}, kPlacaAmarela});
        recorde->addComponent<BoxCollider>()->setSize(Vec3(2.8f, 1.9f, 0.12f));
    }
    auto* hs = recorde->addComponent<sc_PlacaHiScore>();
    {
        // The board's heading, the word the score panel of a game uses, so that the number below
        // reads as the record on every page.
        GameObject* t = w.createObject("TxtTitulo", recorde);
        t->transform().setLocalPosition(Vec3(0, 0.6f, -0.08f));
        auto* tm = t->addComponent<TextMesh>();
        tm->characterSize = 0.009f;
        tm->fontSize = 48;
        tm->text = "HiScore";
        hs->TxtTitulo = tm;
    }
    // One loop makes both lines, and the name decides the height and the field that is filled. A
    // third name added to the list would fall into the else branch and replace TxtNumCid.
    for (const char* n : {"TxtHiScore", "TxtNumCid"}) {
        GameObject* t = w.createObject(n, recorde);
        t->transform().setLocalPosition(Vec3(0, std::string(n) == "TxtHiScore" ? 0.05f : -0.55f, -0.08f));
        auto* tm = t->addComponent<TextMesh>();
        tm->characterSize = 0.012f;
        tm->fontSize = 48;
        tm->color = kPlacaAmarela;
        if (std::string(n) == "TxtHiScore") {
            hs->TxtHiScore = tm;
        } else {
            hs->TxtNumCid = tm;
        }
    }

    GameObject* direita = poste(w, "PosteSaida", Vec3(5.5f, 0, 0), 5.6f);
    auto* ajuda = placa<sc_PlacaHelp>(w, "PlacaHelp", direita, Vec3(0, 5.0f, 0), kPlacaAzul, Vec2(2.4f, 0.7f));
    ajuda->click = proc::addSound(ajuda->gameObject(), "click");
    auto* mais = placa<sc_PlacaMore>(w, "PlacaMore", direita, Vec3(0, 4.0f, 0), kPlacaAzul, Vec2(2.4f, 0.7f));
    mais->click = proc::addSound(mais->gameObject(), "click");
    auto* sair = placa<sc_PlacaExit>(w, "PlacaExit", direita, Vec3(0, 3.0f, 0), kPlacaVermelha, Vec2(2.4f, 0.7f));
    sair->click = proc::addSound(sair->gameObject(), "click");

    // The controller was created before the poles, so its list stays empty until this line. The
    // order is main 0, survival 1, challenge 2, cities 3, and anything that picks a page by its
    // index depends on it.
    ctrl->posteMenu = {principal, survival, challenge, cities};

    // The countdown switch, an on-screen button at the bottom left.
    GameObject* sw = w.createObject("TimerOnOff");
    auto* r = sw->addComponent<UiRect>();
    r->anchor = Vec2(0.0f, 1.0f);
    r->offset = Vec2(90, -90);
    r->size = Vec2(120, 120);
    sw->addComponent<UiImage>();
    proc::addSound(sw, "click");
    auto* timer = sw->addComponent<sc_TimerOnOff>();
    // The picture for "on" comes first and the one for "off" second. The UiImage above was added
    // without a sprite.
    timer->imgBotton = {relogioSprite("TimerOn", true), relogioSprite("TimerOff", false)};
    // Its caption, to the right: says what the switch does and whether the countdown is on.
    timer->legenda =
        uiTexto(w, "TimerLegenda", Vec2(0.0f, 1.0f), Vec2(318, -90), Vec2(300, 44), 28, {}, UiText::Align::Left);
    sc_TimerOnOff* t = timer;
    // The button keeps a Ref rather than a plain pointer and tests it at each press, so a press
    // does nothing once the reference is empty.
    sw->addComponent<UiButton>()->onClick = [ref = Ref<sc_TimerOnOff>(t)] {
        if (ref) ref->ButtonPress();
    };

    addSettingsButton(w);
}

// ---- level selection ----

void registerFarol(World& w) {
    // The function runs anew for each light made from the template, so everything it needs comes
    // from its World argument and nothing is captured. The sprites are painted again for each
    // light as well.
    w.registerTemplate("Farol", [](World& world) {
        GameObject* o = world.createObject("Farol");
        auto* sr = o->addComponent<SpriteRenderer>();
        sr->size = Vec2(1.4f, 1.4f);
        o->addComponent<BoxCollider>()->setSize(Vec3(1.4f, 1.4f, 0.2f));
        o->addComponent<AudioSource>();
        GameObject* numero = world.createObject("Numero", o);
        numero->transform().setLocalPosition(Vec3(0, 0, -0.05f));
        auto* tm = numero->addComponent<TextMesh>();
        tm->characterSize = 0.012f;
        tm->fontSize = 48;
        tm->color = Color::black();
        // The stars earned on the level, under its light.
        GameObject* estrelas = world.createObject("Estrelas", o);
        estrelas->transform().setLocalPosition(Vec3(0, -0.95f, -0.05f));
        auto* te = estrelas->addComponent<TextMesh>();
        te->characterSize = 0.009f;
        te->fontSize = 48;
        te->color = Color{1.0f, 0.85f, 0.2f, 1};
        // The winning game of the level, to watch again: right of the stars, while one is kept. Its
        // tap area stays clear of the light's and of the row below.
        GameObject* ver = world.createObject("AssisteNivel", o);
        // The icon spans x from 0.65 to 1.15 and y from -1.5 to -1.0. The light's tap area ends at
        // 0.7 both ways, so they overlap slightly across but stay 0.3 apart in height; raising the
        // icon by more than that would make the taps collide.
        ver->transform().setLocalPosition(Vec3(0.9f, -1.25f, -0.08f));
        auto* vr = ver->addComponent<SpriteRenderer>();
        vr->size = Vec2(0.5f, 0.5f);
        vr->sprite = iconeAssistir();
        ver->addComponent<BoxCollider>()->setSize(Vec3(0.5f, 0.5f, 0.1f));
        auto* assiste = ver->addComponent<sc_PlacaWatch>();
        // Marks this as the watch sign of a single level; the board on the cities page leaves the
        // flag at its default. Made without placa, this one has no text label.
        assiste->nivel = true;
        assiste->click = proc::addSound(ver, "click");
        auto* lv = o->addComponent<sc_Level>();
        // The order is locked, open, passed, and the clips below are accept, then refuse. The
        // script is added after the number, stars and watch sign exist, and no pointers to those
        // children are passed to it here.
        lv->sprite = {nivelFechadoSprite(), proc::discSprite("NivelAberto", 48, Color::yellow(), kBorda),
                      proc::discSprite("NivelPassado", 48, Color{0.15f, 0.80f, 0.25f}, kBorda)};
        lv->audioClip = {proc::clip("accept"), proc::clip("refuse")};
        return o;
    });
}

void buildMenuLevels(World& w) {
    addCamera(w, Vec3(0, 1.0f, -10.5f), Vec3(0, 1.0f, 0), Color{0.20f, 0.22f, 0.28f});
    // Starts without a sprite; the controller below gets both this image and the city pictures to
    // fill it. Strip, dark plate and title are created from back to front, and no depth is set
    // here, so keep that order.
    UiImage* fundo = uiImagem(w, "Fundo", Vec2(0.5f, 0.0f), Vec2(0, 60), Vec2(1280, 120), nullptr);
    // A dark plate under the title, so that it reads on any city's picture.
    uiImagem(w, "FundoTitulo", Vec2(0.5f, 0.0f), Vec2(0, 60), Vec2(560, 70),
             proc::solidSprite("FundoTitulo", 56, 7, Color{0.05f, 0.07f, 0.12f, 0.75f}));
    UiText* titulo = uiTexto(w, "Titulo", Vec2(0.5f, 0.0f), Vec2(0, 60), Vec2(900, 80), 44);
    GameObject* ctrlObj = w.createObject("LevelCtrl");
    auto* ctrl = ctrlObj->addComponent<sc_LevelCtrl>();
    // Refers to the template by name, so it must match the name used in registerFarol, which has
    // to run before any light is made.
    ctrl->farol = Template{"Farol"};
    ctrl->background = fundo;
    ctrl->titulo = titulo;
    ctrl->imagesBg = imagensCidades();
    // With no parent, the local position is also the position in the world.
    auto* back =
        placa<sc_PlacaBack_Level>(w, "PlacaBack", nullptr, Vec3(0, -3.4f, 0), kPlacaVermelha, Vec2(2.6f, 0.8f));
    back->click = proc::addSound(back->gameObject(), "click");
    avisoReplay(w);
}

// ---- help ----

// A level-crossing barrier: a dark post and a red and white striped arm, lowered across the
// picture or raised straight up.
SpriteRef cancelaSprite(const std::string& nome, bool baixa) {
    const int n = 96;
    auto s = proc::blank(nome, n, n);
    const Color poste{0.2f, 0.2f, 0.22f}, vermelho{0.85f, 0.1f, 0.08f};
    for (int y = 40; y < n; ++y)
        for (int x = 6; x < 18; ++x) proc::put(*s, x, y, poste);
    // The arm is 78 steps long and 11 pixels thick. Changing colour every 13 steps gives six
    // stripes, starting with red at the post.
    for (int i = 0; i < 78; ++i)
        for (int j = -5; j <= 5; ++j) {
            const Color c = (i / 13) % 2 ? Color::white() : vermelho;
            // Lowered, the arm covers columns 14 to 91 across the picture. Raised, two steps share
            // each row, so it is half as long and climbs from row 44 to row 44 - 77 / 2 = 6,
            // inside the picture. Where two colours meet in one row, the later step wins: at row
            // 38, step 13 paints white over the red of step 12.
            if (baixa) proc::put(*s, 14 + i, 46 + j, c);
            else proc::put(*s, 12 + j, 44 - i / 2, c);
        }
    return SpriteRef(s);
}

// The pictures beside the help text, captioned in both languages (the help controller shows one):
// a light's button open and closed, a countdown bar full and running out with the bonus button,
// and the barrier lowered and raised.
void figurasAjuda(World& w, sc_HelpCtrl* help) {
    // Captions up to 280 wide span 330 to 610 from the middle. The help text on the left is
    // centred at -150 and 900 wide, so it ends at 300 and leaves a gap of 30.
    const float x = 470;  // the column's centre, from the middle of the screen
    auto figura = [&](const std::string& nome, float dx, float y, Vec2 tamanho, SpriteRef sprite, Color cor) {
        UiImage* img = uiImagem(w, nome, Vec2(0.5f, 0.0f), Vec2(x + dx, y), tamanho, std::move(sprite));
        img->color = cor;
    };
    auto legenda = [&](const std::string& nome, float dx, float y, float largura, const char* pt, const char* en) {
        // Both languages are created on the same rectangle and added to their lists in the same
        // call, so entry i of one list is the translation of entry i of the other.
        help->legendasPt.emplace_back(
            uiTexto(w, nome + "Pt", Vec2(0.5f, 0.0f), Vec2(x + dx, y), Vec2(largura, 30), 18, pt));
        help->legendasEn.emplace_back(
            uiTexto(w, nome + "En", Vec2(0.5f, 0.0f), Vec2(x + dx, y), Vec2(largura, 30), 18, en));
    };
    const Color verde{0.15f, 0.72f, 0.25f}, vermelho{0.85f, 0.15f, 0.12f};
    legenda("LegendaBotao", 0, 100, 280, "Botão do semáforo", "A light's button");
    // The left button is the open one in green, the right the closed one in red. The symbol is
    // created after its disc and is smaller, 52 against 76, so the coloured ring stays visible
    // around it.
    for (const auto& [dx, aberto] : {std::pair{-65.0f, true}, std::pair{65.0f, false}}) {
        figura(aberto ? "BotaoAberto" : "BotaoFechado", dx, 158, Vec2(76, 76),
               proc::discSprite(aberto ? "AjudaAberto" : "AjudaFechado", 64, aberto ? verde : vermelho, kBorda),
               Color::white());
        figura(aberto ? "SimboloAberto" : "SimboloFechado", dx, 158, Vec2(52, 52),
               aberto ? proc::goSymbolSprite() : proc::stopSymbolSprite(), Color::white());
    }
    legenda("LegendaAberto", -65, 212, 130, "aberto: passa", "open: go");
    legenda("LegendaFechado", 65, 212, 130, "fechado: para", "closed: stop");

    legenda("LegendaBarra", 0, 268, 280, "Barra de tempo", "Countdown bar");
    figura("BarraCheia", -30, 306, Vec2(180, 20), proc::barSprite(), verde);
    // Its width is 54, or 30 percent of the full bar's 180. The shift of 63 is half the difference
    // in width, which puts both left edges at -120, so the bar appears to have drained from the
    // right.
    figura("BarraAcabando", -30 - 63, 338, Vec2(54, 20), proc::barSprite(), vermelho);
    // Its height of 322 is midway between the two bars at 306 and 338, and its left edge at 69
    // clears the full bar's right edge at 60.
    figura("BotaoBonus", 95, 322, Vec2(52, 52), proc::bonusButtonSprite(), Color::white());
    legenda("LegendaBonus", 95, 362, 130, "bônus", "bonus");

    legenda("LegendaCancela", 0, 410, 280, "Cancela", "Barrier");
    figura("CancelaBaixa", -65, 470, Vec2(96, 96), cancelaSprite("AjudaCancelaBaixa", true), Color::white());
    figura("CancelaAlta", 65, 470, Vec2(96, 96), cancelaSprite("AjudaCancelaAlta", false), Color::white());
    legenda("LegendaBaixa", -65, 526, 130, "baixa: para", "down: stop");
    legenda("LegendaAlta", 65, 526, 130, "alta: passa", "up: go");
}

void buildMenuHelp(World& w) {
    addCamera(w, Vec3(0, 0, -10), Vec3(0, 0, 0), Color{0.12f, 0.16f, 0.22f});
    UiImage* fundo = uiImagem(w, "Fundo", Vec2(0.5f, 0.0f), Vec2(0, 30), Vec2(1280, 60), nullptr);
    GameObject* bg = w.createObject("ChangeBG");
    auto* cbg = bg->addComponent<sc_ChangeBG>();
    cbg->background = fundo;
    cbg->backgrounds = imagensCidades();

    GameObject* ctrlObj = w.createObject("HelpCtrl");
    auto* help = ctrlObj->addComponent<sc_HelpCtrl>();
    // All four texts lie on the same rectangle, as do the two bonus texts below, so they are
    // readable only while one of each group shows. The controller holds them by index, the same
    // index that selects the text in helptexts.
    for (int i = 0; i < 4; ++i)
        help->txtHelps[static_cast<size_t>(i)] =
            uiTexto(w, "TxtHelp" + std::to_string(i), Vec2(0.5f, 0.0f), Vec2(-150, 290), Vec2(900, 440), 19,
                    helptexts::ajuda(i), UiText::Align::Left);
    for (int i = 0; i < 2; ++i)
        help->txtBunus[static_cast<size_t>(i)] =
            uiTexto(w, "TxtBonus" + std::to_string(i), Vec2(0.5f, 1.0f), Vec2(-150, -162), Vec2(900, 80), 19,
                    helptexts::bonus(i), UiText::Align::Left);
    figurasAjuda(w, help);

    auto* back =
        placa<sc_PlacaHelpBack>(w, "PlacaHelpBack", nullptr, Vec3(0, -4.95f, 0), kPlacaVermelha, Vec2(2.4f, 0.7f));
    back->click = proc::addSound(back->gameObject(), "click");
}

// ---- end screen ----

void buildFim(World& w) {
    addCamera(w, Vec3(0, 0, -10), Vec3(0, 0, 0), Color{0.08f, 0.08f, 0.10f});
    uiTexto(w, "Titulo", Vec2(0.5f, 0.3f), Vec2(0.0f), Vec2(900, 120), 64, "GREEN WAVE");
    GameObject* ctrlObj = w.createObject("EndGame");
    auto* fim = ctrlObj->addComponent<sc_EndGame>();
    fim->auKey = proc::addSound(ctrlObj, "key");
    // Both buttons copy this one reference, and each tests it before calling the controller, as
    // the countdown switch does in the main menu.
    const Ref<sc_EndGame> ref(fim);
    UiImage* sair = uiImagem(w, "BtExit", Vec2(0.5f, 0.65f), Vec2(-120, 0), Vec2(120, 120),
                             proc::crossSprite("Sair", 64, Color{0.85f, 0.15f, 0.15f}));
    sair->gameObject()->addComponent<UiButton>()->onClick = [ref] {
        if (ref) ref->Bt_Exit();
    };
    UiImage* jogar = uiImagem(w, "BtPlay", Vec2(0.5f, 0.65f), Vec2(120, 0), Vec2(120, 120),
                              proc::discSprite("Jogar", 64, Color{0.15f, 0.80f, 0.25f}, kBorda));
    jogar->gameObject()->addComponent<UiButton>()->onClick = [ref] {
        if (ref) ref->Bt_Play();
    };
}

}  // namespace

// Registering a scene only stores its builder under a name. The names are the keys by which scenes
// are loaded, so renaming one here means changing every place that asks for it.
void registerFrontendScenes(World& w) {
    registerFarol(w);
    w.registerScene(kCenaInicio, buildInicio);
    w.registerScene("Menu01", buildMenu01);
    w.registerScene("MenuLevels", buildMenuLevels);
    w.registerScene("MenuHelp", buildMenuHelp);
    w.registerScene("Fim", buildFim);
}
