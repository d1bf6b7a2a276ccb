// The windowed backend on a hidden window (X server or the off-screen video driver): what the
// renderer draws, how clicks and keys reach the world, and the sound channels behind the sources.
#ifdef GW_HAVE_SDL

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include "content/Procedural.h"
#include "content/SoundSynth.h"
#include "platform/Audio.h"
#include "platform/Physics.h"
#include "platform/Platform.h"
#include "platform/Prefs.h"
#include "platform/Render.h"
#include "platform/World.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlHost.h"
#include "support/GlLeaks.h"
#include "support/TestWorld.h"

namespace {

struct Tapped : Behaviour {
    int taps = 0;
    void OnMouseDown() override { ++taps; }
};

struct EscapeWatcher : Behaviour {
    int seen = 0;
    void Update() override {
        if (world().input().getKeyDown(Key::Escape)) ++seen;
    }
};

class SdlHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        GW_LEAKS_OFF();
        leaksOff = true;
        if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        SdlConfig cfg;
        cfg.hiddenWindow = true;
        cfg.fontPath = std::string(GW_SOURCE_DIR) + "/content/fonts/DejaVuSans.ttf";
        cfg.clips = proc::allClips();
        cfg.synthesize = proc::synthesizeClip;
        std::string error;
        host = SdlHost::create(cfg, error);
        if (!host) GTEST_SKIP() << "no window here: " << error;
        world = std::make_unique<World>(host->platform(), prefs, 1);
        world->setRenderer(host.get());
    }
    void TearDown() override {
        world.reset();
        host.reset();
        if (leaksOff) GW_LEAKS_ON();
    }

    // A camera looking along +z at a red box, with a lamp box to its right (+x, the screen's right).
    void buildScene() {
        World::BuildScope scope(*world);
        GameObject* cam = world->createObject("Cam");
        cam->setTag("MainCamera");
        auto* c = cam->addComponent<Camera>();
        c->background = Color(0, 0, 1);
        cam->transform().setPosition(Vec3(0, 0, -10));
        GameObject* box = world->createObject("Box");
        proc::addMesh(box, proc::MeshBuilder().box(0, Vec3(0), Vec3(2)).build(), {Color(1, 0, 0)});
        box->addComponent<BoxCollider>()->setSize(Vec3(2));
        tapped = box->addComponent<Tapped>();
        GameObject* lamp = world->createObject("Lamp");
        lamp->transform().setPosition(Vec3(5, 0, 0));
        auto* mr = proc::addMesh(lamp, proc::MeshBuilder().box(0, Vec3(0), Vec3(1)).build(), {Color(0, 0, 0)});
        mr->material().setColor("_EmissionColor", Color(0, 1, 0));
        GameObject* sign = world->createObject("Sign");
        sign->transform().setPosition(Vec3(-5, 0, 0));
        auto* sr = sign->addComponent<SpriteRenderer>();
        sr->sprite = proc::solidSprite("white", 8, 8, Color::white());
        sr->color = Color(1, 1, 0, 1);
        sr->size = Vec2(1.5f);
        sr->billboard = true;
        GameObject* panel = world->createObject("Panel");
        auto* r = panel->addComponent<UiRect>();
        r->anchor = Vec2(0, 0);
        r->offset = Vec2(100, 50);
        r->size = Vec2(200, 100);
        panel->addComponent<UiImage>()->color = Color(1, 1, 1);
        auto* t = panel->addComponent<UiText>();
        t->text = "Atenção";
        t->fontSize = 40;
        t->material.color = Color(0, 0, 0);
        GameObject* badge = world->createObject("Badge");
        auto* br = badge->addComponent<UiRect>();
        br->anchor = Vec2(0, 0);
        br->offset = Vec2(1100, 100);
        br->size = Vec2(80, 80);
        auto* bi = badge->addComponent<UiImage>();
        bi->sprite = proc::solidSprite("cyan", 4, 4, Color(0, 1, 1));
        bi->color = Color(1, 0.5f, 1);
        escape = world->createObject("Esc")->addComponent<EscapeWatcher>();
    }

    // The pixel at a point of the view given in reference (1280 x 720) coordinates, from the top left.
    const unsigned char* pixel(const std::vector<unsigned char>& px, int w, int h, float rx, float ry) {
        const int x = std::clamp(static_cast<int>(rx / 1280.0f * static_cast<float>(w)), 0, w - 1);
        const int y = std::clamp(static_cast<int>(ry / 720.0f * static_cast<float>(h)), 0, h - 1);
        return &px[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
    }

    PreferenceStore prefs{""};
    std::unique_ptr<SdlHost> host;
    std::unique_ptr<World> world;
    bool leaksOff = false;
    Tapped* tapped = nullptr;
    EscapeWatcher* escape = nullptr;
};

TEST_F(SdlHostTest, DrawsTheCamerasViewThenTheInterfaceOnTop) {
    buildScene();
    world->step(1.0f / 60.0f);
    int w = 0, h = 0;
    const auto px = host->framePixels(w, h);
    ASSERT_EQ(w * 9, h * 16) << "the view keeps the game's 16:9 shape";
    const unsigned char* centre = pixel(px, w, h, 640, 360);
    EXPECT_GT(centre[0], 80);
    EXPECT_LT(centre[2], 40) << "the red box covers the middle of the view";
    const unsigned char* corner = pixel(px, w, h, 1200, 650);
    EXPECT_GT(corner[2], 200) << "the camera's background elsewhere";
    // The lamp sits at +x: on the right half of the screen, and it glows green although its base colour is black.
    bool greenRight = false, greenLeft = false;
    for (int x = 0; x < w; ++x) {
        const unsigned char* p =
            &px[(static_cast<size_t>(h / 2) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
        const bool green = p[1] > 150 && p[0] < 100;
        (x > w / 2 ? greenRight : greenLeft) |= green;
    }
    EXPECT_TRUE(greenRight);
    EXPECT_FALSE(greenLeft);
    // The yellow sprite at -x: on the left half only, tinted by its colour.
    bool yellowLeft = false, yellowRight = false;
    for (int x = 0; x < w; ++x) {
        const unsigned char* p =
            &px[(static_cast<size_t>(h / 2) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
        const bool yellow = p[0] > 200 && p[1] > 200 && p[2] < 80;
        (x > w / 2 ? yellowRight : yellowLeft) |= yellow;
    }
    EXPECT_TRUE(yellowLeft);
    EXPECT_FALSE(yellowRight);
    // The white panel at the top left with black text in it.
    EXPECT_GT(pixel(px, w, h, 20, 10)[0], 230);
    int dark = 0;
    for (float x = 10; x < 190; x += 2)
        if (pixel(px, w, h, x, 50)[0] < 80) ++dark;
    EXPECT_GT(dark, 5) << "the text's glyphs are drawn over the panel";
    // A picture of one colour (cyan) tinted by its image's colour (half green): both show.
    const unsigned char* tinted = pixel(px, w, h, 1100, 100);
    EXPECT_LT(tinted[0], 40);
    EXPECT_GT(tinted[1], 100);
    EXPECT_LT(tinted[1], 160);
    EXPECT_GT(tinted[2], 200);
}

// A picture drawn much smaller than it is shows the mean of its pixels (its smaller levels are
// all there and right), not one of its colours nor black.
TEST_F(SdlHostTest, AFarSpriteShowsTheMeanOfItsPixels) {
    {
        World::BuildScope scope(*world);
        GameObject* cam = world->createObject("Cam");
        cam->setTag("MainCamera");
        cam->addComponent<Camera>()->background = Color(0, 0, 1);
        cam->transform().setPosition(Vec3(0, 0, -10));
        // 64 x 64 pixels of red and green squares of 4 x 4; about 7 pixels across on the screen.
        auto checker = std::make_shared<Sprite>();
        checker->width = checker->height = 64;
        checker->rgba.resize(64 * 64 * 4);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                unsigned char* p = &checker->rgba[static_cast<size_t>((y * 64 + x) * 4)];
                const bool red = ((x / 4) + (y / 4)) % 2 == 0;
                p[0] = red ? 255 : 0;
                p[1] = red ? 0 : 255;
                p[2] = 0;
                p[3] = 255;
            }
        auto* sr = world->createObject("Far")->addComponent<SpriteRenderer>();
        sr->sprite = checker;
        sr->size = Vec2(0.15f);
        sr->billboard = true;
    }
    world->step(1.0f / 60.0f);
    int w = 0, h = 0;
    const auto px = host->framePixels(w, h);
    const unsigned char* c = pixel(px, w, h, 640, 360);
    EXPECT_GT(c[0], 90);
    EXPECT_LT(c[0], 170);
    EXPECT_GT(c[1], 90);
    EXPECT_LT(c[1], 170);
    EXPECT_LT(c[2], 40) << "the sprite, not the background";
}

// Interface pictures are drawn grouped by picture where that changes nothing: wherever two
// overlap, the later one stays on top, even when an earlier one shares its picture.
TEST_F(SdlHostTest, OverlappingInterfacePicturesStayInTheOrderTheyAreDrawn) {
    {
        World::BuildScope scope(*world);
        world->createObject("Cam")->addComponent<Camera>()->background = Color(0, 0, 0);
        const SpriteRef framed = proc::solidSprite("framed", 16, 16, Color::white(), Color(0, 0, 0), 1);
        const SpriteRef other = proc::solidSprite("other", 16, 16, Color::white(), Color(0.5f, 0.5f, 0.5f), 1);
        struct Panel {
            Vec2 centre;
            SpriteRef picture;
            Color tint;
        };
        // In drawing order: a red panel, a green one over its corner, a blue one of the red one's
        // picture over the green one's corner, and a white one of that picture on its own.
        const Panel panels[] = {{Vec2(200, 150), framed, Color(1, 0, 0)},
                                {Vec2(300, 200), other, Color(0, 1, 0)},
                                {Vec2(400, 250), framed, Color(0, 0, 1)},
                                {Vec2(750, 150), framed, Color(1, 1, 1)}};
        for (const Panel& p : panels) {
            GameObject* o = world->createObject("Panel");
            auto* r = o->addComponent<UiRect>();
            r->anchor = Vec2(0, 0);
            r->offset = p.centre;
            r->size = Vec2(200, 100);
            auto* img = o->addComponent<UiImage>();
            img->sprite = p.picture;
            img->color = p.tint;
        }
    }
    world->step(1.0f / 60.0f);
    int w = 0, h = 0;
    const auto px = host->framePixels(w, h);
    struct Probe {
        float x, y;
        int r, g, b;
        const char* what;
    };
    const Probe probes[] = {{150, 120, 255, 0, 0, "the red panel alone"},
                            {250, 170, 0, 255, 0, "the green panel over the red one"},
                            {250, 240, 0, 255, 0, "the green panel alone"},
                            {350, 220, 0, 0, 255, "the blue panel over the green one"},
                            {750, 150, 255, 255, 255, "the white panel apart"}};
    for (const Probe& p : probes) {
        const unsigned char* c = pixel(px, w, h, p.x, p.y);
        EXPECT_NEAR(c[0], p.r, 8) << p.what;
        EXPECT_NEAR(c[1], p.g, 8) << p.what;
        EXPECT_NEAR(c[2], p.b, 8) << p.what;
    }
}

// A grey ground under a slanting sun, seen from above and a little behind.
void sunlitGround(World& w) {
    GameObject* cam = w.createObject("Cam");
    cam->setTag("MainCamera");
    cam->addComponent<Camera>()->fieldOfView = 60;
    cam->transform().setPosition(Vec3(0, 25, -15));
    cam->transform().lookAt(Vec3(0, 0, 0));
    GameObject* sun = w.createObject("Sun");
    sun->addComponent<Light>()->type = Light::Type::Directional;
    sun->transform().lookAt(Vec3(0.6f, -1.0f, -0.3f));
    proc::addMesh(w.createObject("Ground"), proc::MeshBuilder().quadXZ(0, Vec3(0), Vec2(60, 60)).build(),
                  {Color(0.5f, 0.5f, 0.5f)})
        ->castShadows = false;
}

// What stands still is drawn into the sun's depth once and kept; a caster of that layer that
// moves, goes or turns see-through must take its shadow with it, and one that comes later casts
// at once.
TEST_F(SdlHostTest, ShadowsFollowTheirCastersWhenTheyMoveGoOrCome) {
    // A pillar on a grey ground under a slanting sun, seen from above; each case loads it afresh.
    world->registerScene("Sombra", [](World& w) {
        sunlitGround(w);
        GameObject* pillar = w.createObject("Pillar");
        pillar->transform().setPosition(Vec3(0, 3, 0));
        proc::addMesh(pillar, proc::MeshBuilder().box(0, Vec3(0), Vec3(1, 6, 1)).build(), {Color(0.8f, 0.8f, 0.8f)});
    });
    // Where the sun ray through a point of a pillar meets the ground.
    auto shadowOf = [](const Vec3& p) { return p + Vec3(0.6f, -1.0f, -0.3f) * p.y; };
    const Vec3 here = shadowOf(Vec3(0, 3, 0)), there = shadowOf(Vec3(-4, 3, 4)), lit(-3, 0, -3);
    auto brightness = [&](const Vec3& ground) {
        int w = 0, h = 0;
        const auto px = host->framePixels(w, h);
        const Resolution screen = world->screenSize();
        const Vec3 sp = world->mainCamera()->worldToScreenPoint(ground);
        const int x =
            std::clamp(static_cast<int>(sp.x / static_cast<float>(screen.width) * static_cast<float>(w)), 0, w - 1);
        const int y = std::clamp(
            static_cast<int>((1.0f - sp.y / static_cast<float>(screen.height)) * static_cast<float>(h)), 0, h - 1);
        const unsigned char* p = &px[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
        return p[0] + p[1] + p[2];
    };
    auto shaded = [&](const Vec3& ground) { return brightness(ground) < brightness(lit) * 0.8; };

    struct Case {
        const char* name;
        std::function<void(World&, GameObject*)> change;
        bool shadowHere, shadowThere;
    };
    const Case cases[] = {
        {"left alone", [](World&, GameObject*) {}, true, false},
        {"moved", [](World&, GameObject* p) { p->transform().setPosition(Vec3(-4, 3, 4)); }, false, true},
        {"switched off", [](World&, GameObject* p) { p->setActive(false); }, false, false},
        {"destroyed", [](World& w, GameObject* p) { w.destroy(p); }, false, false},
        {"made see-through", [](World&, GameObject* p) { p->getComponent<MeshRenderer>()->material().color.a = 0.2f; },
         false, false},
        {"joined by another",
         [](World& w, GameObject*) {
             GameObject* o = w.createObject("Another");
             o->transform().setPosition(Vec3(-4, 3, 4));
             proc::addMesh(o, proc::MeshBuilder().box(0, Vec3(0), Vec3(1, 6, 1)).build(), {Color(0.8f, 0.8f, 0.8f)});
         },
         true, true},
    };
    auto run = [&](int frames) {
        for (int i = 0; i < frames; ++i) world->step(1.0f / 60.0f);
    };
    for (const Case& c : cases) {
        world->loadSceneNow("Sombra");
        run(4);  // the view settles, then stays
        ASSERT_TRUE(shaded(here)) << c.name << ": the pillar's shadow before the change";
        ASSERT_FALSE(shaded(there)) << c.name;
        c.change(*world, world->find("Pillar"));
        world->step(1.0f / 60.0f);
        EXPECT_EQ(shaded(here), c.shadowHere) << c.name;
        EXPECT_EQ(shaded(there), c.shadowThere) << c.name;
    }
}

// Moves its object along +x by `step` every frame.
struct Mover : Behaviour {
    float step = 0.15f;
    void Update() override { transform().setPosition(transform().position() + Vec3(step, 0, 0)); }
};

// What stands still is drawn once into a kept picture and copied under every frame; a moving
// caster's shadow is laid on it afresh each frame. Whatever happens, a frame over the kept
// picture must look like the same frame drawn from scratch.
TEST_F(SdlHostTest, AFrameOverTheKeptPictureLooksLikeOneDrawnAfresh) {
    // A ground with a painted mark, a low wall and a pillar under a slanting sun, a box driving
    // past them, a lamp.
    world->registerScene("Kept", [](World& w) {
        sunlitGround(w);
        auto box = [&w](const char* name, const Vec3& at, const Vec3& size, const Color& c) {
            GameObject* o = w.createObject(name);
            o->transform().setPosition(at);
            return proc::addMesh(o, proc::MeshBuilder().box(0, Vec3(0), size).build(), {c});
        };
        box("Wall", Vec3(0, 0.4f, -0.2f), Vec3(8, 0.8f, 0.6f), Color(0.9f, 0.9f, 0.85f));
        box("Pillar", Vec3(-8, 3, -3), Vec3(1, 6, 1), Color(0.8f, 0.8f, 0.8f));
        box("Lamp", Vec3(6, 1, -4), Vec3(1.5f, 2, 1.5f), Color(0.2f, 0.2f, 0.2f));
        box("Mark", Vec3(-4, 0.02f, -5), Vec3(3, 0.02f, 3), Color(0.9f, 0.8f, 0.1f))->castShadows = false;
    });
    auto drive = [](World& w) {
        GameObject* car = w.createObject("Car");
        car->transform().setPosition(Vec3(-5, 1.25f, 2));
        proc::addMesh(car, proc::MeshBuilder().box(0, Vec3(0), Vec3(2, 2.4f, 3)).build(), {Color(0.2f, 0.4f, 0.9f)});
        car->addComponent<Mover>();
    };
    struct Case {
        const char* name;
        std::function<void(World&)> before;  // while the view settles
        std::function<void(World&)> change;  // then, in one frame
        bool keptThen;                       // that frame is drawn over the kept picture
    };
    const Case cases[] = {
        {"left alone", nullptr, [](World&) {}, true},
        {"a car drives in, its shadow over the ground and the wall", nullptr, drive, true},
        {"a car drives along", drive, [](World&) {}, true},
        {"a car drives past a see-through pane",
         [&drive](World& w) {
             drive(w);
             GameObject* pane = w.createObject("Pane");
             pane->transform().setPosition(Vec3(3, 1.5f, -2));
             proc::addMesh(pane, proc::MeshBuilder().box(0, Vec3(0), Vec3(4, 3, 0.2f)).build(),
                           {Color(0.9f, 0.2f, 0.2f, 0.5f)});
         },
         [](World&) {}, true},
        {"a lamp turns green", nullptr,
         [](World& w) {
             w.find("Lamp")->getComponent<MeshRenderer>()->material().setColor("_EmissionColor", Color(0, 1, 0));
         },
         true},
        {"a mark on the ground is switched off", nullptr, [](World& w) { w.find("Mark")->setActive(false); }, true},
        {"the wall is switched off", nullptr, [](World& w) { w.find("Wall")->setActive(false); }, true},
        {"the pillar moves, its shadow with it", nullptr,
         [](World& w) { w.find("Pillar")->transform().setPosition(Vec3(-3, 3, -5)); }, true},
        {"the camera moves", drive, [](World& w) { w.mainCamera()->transform().setPosition(Vec3(1, 25, -15)); }, false},
        // Out of sight below the view and up past the eye, its shadow falling ahead across the ground.
        {"a tall mover reaching behind the eye casts into the view",
         [](World& w) {
             w.find("Sun")->transform().lookAt(Vec3(0.3f, -1.0f, 0.6f));
             GameObject* mast = w.createObject("Mast");
             mast->transform().setPosition(Vec3(-2, 16, -18));
             proc::addMesh(mast, proc::MeshBuilder().box(0, Vec3(0), Vec3(1, 32, 1)).build(),
                           {Color(0.3f, 0.3f, 0.3f)});
             mast->addComponent<Mover>();
         },
         [](World&) {}, true},
    };
    auto differing = [](const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
        int n = 0;
        for (size_t i = 0; i + 3 < a.size() && a.size() == b.size(); i += 4)
            for (size_t c = 0; c < 3; ++c)
                if (std::abs(int(a[i + c]) - int(b[i + c])) > 8) {
                    ++n;
                    break;
                }
        return a.size() == b.size() ? n : -1;
    };
    // With shadows, and without (the picture then has no moving shadows to take).
    for (const bool shadows : {true, false}) {
        QualitySettings q = world->quality();
        q.shadows = shadows;
        host->platform().applyQuality(q);
        const char* with = shadows ? "with shadows" : "without shadows";
        for (const Case& c : cases) {
            world->loadSceneNow("Kept");
            if (c.before) c.before(*world);
            for (int i = 0; i < 4; ++i) world->step(1.0f / 60.0f);  // the view settles, then stays
            c.change(*world);
            for (int i = 0; i < 3; ++i) {
                world->step(1.0f / 60.0f);
                if (i == 0) {
                    EXPECT_EQ(host->lastFrameOverKept(), c.keptThen) << c.name << ", " << with;
                }
                int w = 0, h = 0;
                const auto kept = host->framePixels(w, h);
                host->setKeepStill(false);
                host->render(*world);
                const auto fresh = host->framePixels(w, h);
                host->setKeepStill(true);
                // A few pixels where two surfaces meet at the same depth may show the other one.
                EXPECT_LE(differing(kept, fresh), 20) << c.name << ", " << with << ", frame " << i;
            }
        }
    }
}

// Programs read back from the program cache draw what freshly compiled ones draw; an entry the
// driver cannot take (damaged, cut short) is compiled again and written over.
TEST_F(SdlHostTest, ProgramsFromTheCacheDrawWhatCompiledOnesDraw) {
    world.reset();
    host.reset();
    const std::string dir = testing::TempDir() + "/gw-host-programs-" + std::to_string(getpid());
    std::filesystem::remove_all(dir);
    struct Run {
        bool opened = false;
        int fromCache = 0;
        std::vector<unsigned char> px;
    };
    // A pillar and a moving car under a slanting sun (kept picture, shadows and their retouch), a
    // sprite and a text over them.
    auto run = [this](const std::string& cacheDir) {
        Run r;
        SdlConfig cfg;
        cfg.hiddenWindow = true;
        cfg.fontPath = std::string(GW_SOURCE_DIR) + "/content/fonts/DejaVuSans.ttf";
        cfg.programCacheDir = cacheDir;
        std::string error;
        host = SdlHost::create(cfg, error);
        if (!host) return r;
        world = std::make_unique<World>(host->platform(), prefs, 1);
        world->setRenderer(host.get());
        world->registerScene("Programs", [](World& w) {
            sunlitGround(w);
            GameObject* pillar = w.createObject("Pillar");
            pillar->transform().setPosition(Vec3(-6, 3, -3));
            proc::addMesh(pillar, proc::MeshBuilder().box(0, Vec3(0), Vec3(1, 6, 1)).build(),
                          {Color(0.8f, 0.8f, 0.8f)});
            GameObject* car = w.createObject("Car");
            car->transform().setPosition(Vec3(-5, 1.25f, 2));
            proc::addMesh(car, proc::MeshBuilder().box(0, Vec3(0), Vec3(2, 2.4f, 3)).build(),
                          {Color(0.2f, 0.4f, 0.9f)});
            car->addComponent<Mover>();
            GameObject* sign = w.createObject("Sign");
            sign->transform().setPosition(Vec3(5, 2, 0));
            auto* sr = sign->addComponent<SpriteRenderer>();
            sr->sprite = proc::solidSprite("white", 8, 8, Color::white());
            sr->color = Color(1, 1, 0, 1);
            sr->size = Vec2(3);
            sr->billboard = true;
            GameObject* label = w.createObject("Label");
            auto* rect = label->addComponent<UiRect>();
            rect->anchor = Vec2(0, 0);
            rect->offset = Vec2(150, 40);
            rect->size = Vec2(300, 80);
            auto* t = label->addComponent<UiText>();
            t->text = "Atenção";
            t->fontSize = 40;
            t->material.color = Color(0, 0, 0);
        });
        world->loadSceneNow("Programs");
        for (int i = 0; i < 6; ++i) world->step(1.0f / 60.0f);
        int w = 0, h = 0;
        r.px = host->framePixels(w, h);
        r.fromCache = host->programsFromCache();
        r.opened = true;
        world.reset();
        host.reset();
        return r;
    };
    auto entries = [&dir] {
        std::vector<std::filesystem::path> out;
        for (const auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path());
        std::sort(out.begin(), out.end());
        return out;
    };
    auto differing = [](const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
        if (a.size() != b.size()) return -1;
        int n = 0;
        for (size_t i = 0; i < a.size(); i += 4) n += std::memcmp(&a[i], &b[i], 4) != 0;
        return n;
    };

    const Run compiled = run("");
    if (!compiled.opened) GTEST_SKIP() << "no window here";
    EXPECT_EQ(compiled.fromCache, 0);
    const Run first = run(dir);
    ASSERT_TRUE(first.opened);
    EXPECT_EQ(first.fromCache, 0) << "an empty cache gives nothing";
    if (!std::filesystem::exists(dir)) GTEST_SKIP() << "this driver gives no program binaries";
    const auto files = entries();
    ASSERT_GE(files.size(), 2u);
    EXPECT_EQ(differing(first.px, compiled.px), 0);

    const Run cached = run(dir);
    EXPECT_EQ(cached.fromCache, static_cast<int>(files.size())) << "every program from the cache";
    EXPECT_EQ(differing(cached.px, compiled.px), 0) << "the same picture";

    // One entry overwritten with other bytes, one cut short: both are compiled and written again.
    const auto size = std::filesystem::file_size(files[0]);
    std::ofstream(files[0], std::ios::binary | std::ios::trunc) << std::string(size, 'x');
    std::filesystem::resize_file(files[1], std::filesystem::file_size(files[1]) / 2);
    const Run mended = run(dir);
    EXPECT_EQ(mended.fromCache, static_cast<int>(files.size()) - 2);
    EXPECT_EQ(differing(mended.px, compiled.px), 0);
    const Run again = run(dir);
    EXPECT_EQ(again.fromCache, static_cast<int>(files.size())) << "the damaged entries were written again";
    EXPECT_EQ(entries(), files) << "no other files left in the folder";
    std::filesystem::remove_all(dir);
}

TEST_F(SdlHostTest, ClickOnAColliderIsATapAndEscapeIsTheBackKey) {
    buildScene();
    world->step(1.0f / 60.0f);
    int ww = 0, wh = 0;
    SDL_Window* win = SDL_GL_GetCurrentWindow();
    ASSERT_NE(win, nullptr);
    SDL_GetWindowSize(win, &ww, &wh);
    struct Case {
        float fx, fy;
        int taps;
    };
    const Case cases[] = {{0.5f, 0.5f, 1}, {0.1f, 0.9f, 1}, {0.5f, 0.52f, 2}};
    for (const Case& c : cases) {
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = static_cast<int>(c.fx * static_cast<float>(ww));
        e.button.y = static_cast<int>(c.fy * static_cast<float>(wh));
        e.button.windowID = SDL_GetWindowID(win);
        SDL_PushEvent(&e);
        ASSERT_TRUE(host->pollEvents(*world));
        world->step(1.0f / 60.0f);
        EXPECT_EQ(tapped->taps, c.taps) << "click at " << c.fx << "," << c.fy;
    }
    SDL_Event k{};
    k.type = SDL_KEYDOWN;
    k.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&k);
    ASSERT_TRUE(host->pollEvents(*world));
    world->step(1.0f / 60.0f);
    EXPECT_EQ(escape->seen, 1);
    SDL_Event q{};
    q.type = SDL_QUIT;
    SDL_PushEvent(&q);
    EXPECT_FALSE(host->pollEvents(*world)) << "closing the window ends the run";
}

TEST_F(SdlHostTest, SourcesDriveMixerChannels) {
    if (Mix_QuerySpec(nullptr, nullptr, nullptr) == 0) GTEST_SKIP() << "no sound device";
    GameObject* o = world->createObject("Speaker");
    AudioSource* loopSrc = proc::addSound(o, "siren_police", true);
    AudioSource* oneShot = proc::addSound(o, "click");
    auto& audio = static_cast<SdlAudio&>(host->platform().audio());
    loopSrc->play();
    const int ch = audio.channelOf(*loopSrc);
    ASSERT_GE(ch, 0);
    EXPECT_TRUE(Mix_Playing(ch));
    loopSrc->pause();
    EXPECT_TRUE(Mix_Paused(ch));
    loopSrc->unPause();
    EXPECT_FALSE(Mix_Paused(ch));
    loopSrc->setVolume(0.5f);
    EXPECT_EQ(Mix_Volume(ch, -1), MIX_MAX_VOLUME / 2);
    oneShot->play();
    EXPECT_NE(audio.channelOf(*oneShot), ch) << "two sources sound at once";
    loopSrc->stop();
    EXPECT_EQ(audio.channelOf(*loopSrc), -1);
    EXPECT_FALSE(Mix_Playing(ch));
    oneShot->play();
    const int ch2 = audio.channelOf(*oneShot);
    world->destroy(o);
    world->step(1.0f / 60.0f);
    EXPECT_FALSE(Mix_Playing(ch2)) << "a destroyed source falls silent";
}

TEST_F(SdlHostTest, AnyWindowShapeShowsTheWhole16By9ViewBetweenBarsAndClicksOnBarsDoNothing) {
    buildScene();
    SDL_Window* win = SDL_GL_GetCurrentWindow();
    ASSERT_NE(win, nullptr);
    struct Case {
        int w, h;
        SdlHost::Viewport view;
    };
    const Case cases[] = {
        {1280, 720, {0, 0, 1280, 720}},
        {1000, 1000, {0, 218, 1000, 563}},  // bars above and below
        {2000, 720, {360, 0, 1280, 720}},   // bars left and right
    };
    for (const Case& c : cases) {
        SDL_SetWindowSize(win, c.w, c.h);
        int dw = 0, dh = 0;
        SDL_GL_GetDrawableSize(win, &dw, &dh);
        if (dw != c.w || dh != c.h) GTEST_SKIP() << "this video driver does not resize hidden windows";
        const SdlHost::Viewport v = host->viewport();
        EXPECT_EQ(v.x, c.view.x) << c.w << "x" << c.h;
        EXPECT_EQ(v.y, c.view.y) << c.w << "x" << c.h;
        EXPECT_EQ(v.width, c.view.width) << c.w << "x" << c.h;
        EXPECT_EQ(v.height, c.view.height) << c.w << "x" << c.h;
        EXPECT_EQ(host->platform().screenSize(), (Resolution{c.view.width, c.view.height}));
        // The box in the middle of the view is hit; a click on a bar (or the view's very corner
        // when there are none) is not.
        const int before = tapped->taps;
        for (auto [x, y] :
             {std::pair{c.w / 2, c.h / 2}, std::pair{std::max(0, c.view.x - 1), std::max(0, c.view.y - 1)}}) {
            SDL_Event e{};
            e.type = SDL_MOUSEBUTTONDOWN;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
            e.button.windowID = SDL_GetWindowID(win);
            SDL_PushEvent(&e);
            ASSERT_TRUE(host->pollEvents(*world));
            world->step(1.0f / 60.0f);
        }
        EXPECT_EQ(tapped->taps, before + 1) << c.w << "x" << c.h;
    }
}

TEST_F(SdlHostTest, OpenURLHandsTheAddressToTheOpenerAsOneArgumentWithoutAShell) {
    // A stand-in opener on PATH records the arguments it gets, one a line.
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("gw-open-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path log = dir / "args.txt";
    const fs::path marker = dir / "shell-ran";
    {
        std::ofstream f(dir / "xdg-open");
        f << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << log.string() << "'; done\n";
    }
    fs::permissions(dir / "xdg-open", fs::perms::owner_all);
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (dir.string() + ":" + oldPath).c_str(), 1);
    const std::string uri = "market://search?q=pub:Tarvelo; touch " + marker.string() + " $(id)";
    host->platform().openURL(uri);
    host->platform().openURL("--help");  // would be read as an option: refused
    setenv("PATH", oldPath.c_str(), 1);
    std::string got;
    for (int i = 0; i < 200 && got.empty(); ++i) {  // the opener runs on its own; wait for its record
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::ifstream in(log);
        std::stringstream ss;
        ss << in.rdbuf();
        if (ss.str().find('\n') != std::string::npos) got = ss.str();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::ifstream in(log);
    std::stringstream all;
    all << in.rdbuf();
    EXPECT_EQ(all.str(), uri + "\n");
    EXPECT_FALSE(fs::exists(marker)) << "no shell read the address";
    fs::remove_all(dir);
}

// A damaged font stops the window with a line naming the font, never a crash in the rasteriser.
// Clips are made on a worker thread from start-up on; a clip played before the worker has got to
// it is made right there. Either way each clip is made once and sounds as its synthesiser says.
TEST(SdlAudioClips, EachClipIsMadeOnceByWhicheverThreadGetsToItFirst) {
    GW_LEAKS_OFF();
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    std::mutex m;
    std::map<std::string, int> made;
    const std::vector<AudioClip> clips = {{"slow", 0.05f}, {"next", 0.05f}, {"late", 0.05f}};
    auto level = [](const std::string& name) { return name == "slow" ? 0.2f : name == "next" ? 0.4f : 0.6f; };
    auto synth = [&](const AudioClip& c, int rate) {
        if (c.name == "slow") gate.wait();  // holds the worker on its first clip
        {
            std::lock_guard<std::mutex> lock(m);
            ++made[c.name];
        }
        return std::vector<float>(static_cast<size_t>(c.length * static_cast<float>(rate)), level(c.name));
    };
    {
        SdlAudio audio;
        std::string error;
        if (!audio.open(clips, synth, error)) {
            release.set_value();
            GW_LEAKS_ON();
            GTEST_SKIP() << "no sound device: " << error;
        }
        TestWorld tw;
        GameObject* o = tw.world.createObject("Speaker");
        auto sourceOf = [&](const AudioClip& c) {
            auto* s = o->addComponent<AudioSource>();
            s->clip = std::make_shared<AudioClip>(c);
            return s;
        };
        auto expectSamples = [&](const AudioSource& s, const std::string& name) {
            const int ch = audio.channelOf(s);
            ASSERT_GE(ch, 0) << name;
            const Mix_Chunk* chunk = Mix_GetChunk(ch);
            ASSERT_NE(chunk, nullptr) << name;
            const auto* samples = reinterpret_cast<const int16_t*>(chunk->abuf);
            const size_t n = chunk->alen / sizeof(int16_t);
            ASSERT_GT(n, 0u) << name;
            const auto want = static_cast<int16_t>(std::lround(level(name) * 32000.0f));
            EXPECT_EQ(samples[0], want) << name;
            EXPECT_EQ(samples[n - 1], want) << name;
        };
        AudioSource* late = sourceOf(clips[2]);
        audio.play(*late);  // the worker is held on "slow": made here
        expectSamples(*late, "late");
        release.set_value();
        AudioSource* slow = sourceOf(clips[0]);
        AudioSource* next = sourceOf(clips[1]);
        audio.play(*slow);
        audio.play(*next);
        expectSamples(*slow, "slow");
        expectSamples(*next, "next");
    }
    GW_LEAKS_ON();
    EXPECT_EQ(made, (std::map<std::string, int>{{"late", 1}, {"next", 1}, {"slow", 1}}));
}

TEST(SdlHostFont, ADamagedFontGivesAClearErrorInsteadOfACrash) {
    GW_LEAKS_OFF();
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const std::string font = std::string(GW_SOURCE_DIR) + "/content/fonts/DejaVuSans.ttf";
    std::ifstream in(font, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string broken = testing::TempDir() + "/gw-broken-font-" + std::to_string(getpid()) + ".ttf";
    std::ofstream(broken, std::ios::binary) << bytes.substr(0, 20000);
    SdlConfig cfg;
    cfg.hiddenWindow = true;
    cfg.fontPath = broken;
    std::string error;
    auto host = SdlHost::create(cfg, error);
    EXPECT_FALSE(host);
    GW_LEAKS_ON();
    if (error.find("font") == std::string::npos) GTEST_SKIP() << "no window here: " << error;
    EXPECT_NE(error.find(broken), std::string::npos) << error;
    std::remove(broken.c_str());
}

}  // namespace

TEST(WindowSize, TheWindowOpensAtASizeThatFitsTheDisplay) {
    struct Case {
        Resolution usable, expected;
    };
    const Case cases[] = {
        {{1920, 1040}, {1280, 720}},                         // room to spare: the game's own size
        {{1280, 720}, {1280, 720}},                          // exactly the size (a virtual screen)
        {{800, 480}, {752, 423}},                            // a small screen: 16:9 within 95% of it
        {{1024, 600}, {960, 540}},   {{0, 0}, {1280, 720}},  // nothing known of the display
    };
    for (const Case& c : cases) {
        const Resolution r = fitWindowToDisplay(Resolution{1280, 720}, c.usable);
        EXPECT_EQ(r, c.expected) << c.usable.width << "x" << c.usable.height << " gave " << r.width << "x" << r.height;
        if (c.usable.width > 0) {
            EXPECT_TRUE(r.width <= c.usable.width && r.height <= c.usable.height);
            EXPECT_EQ(r.width * 9, r.height * 16) << "the game's shape is kept";
        }
    }
}

#endif
