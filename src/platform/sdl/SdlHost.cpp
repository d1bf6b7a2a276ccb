/*
 * Runs the game's window through SDL and OpenGL; one object is both the runner's host and the
 * game's platform. Start-up goes through video, gamepads, window and GL context, then the
 * renderer, which needs that context, and last sound, whose failure is not fatal. After that, SDL
 * events become world input, and the picture is drawn at the view's size, scaled into the
 * letterboxed part of the window where needed, and swapped. Drawing and the mapping of taps share
 * one letterbox computation, so they agree on where the picture lies.
 */
#include "platform/sdl/SdlHost.h"

#include <SDL.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <numeric>

#include "platform/Audio.h"
#include "platform/Platform.h"
#include "platform/World.h"
#include "platform/sdl/GlRenderer.h"
#include "platform/sdl/SdlAudio.h"

namespace {

// The view keeps the game's 16:9 picture whole on every window shape, with black bars.
constexpr float kAspect = 16.0f / 9.0f;

}  // namespace

Resolution fitWindowToDisplay(Resolution wanted, Resolution usable) {
    // An unknown usable area or an empty wanted size comes back unchanged; zeros would otherwise
    // reach the divisions below.
    if (usable.width <= 0 || usable.height <= 0 || wanted.width <= 0 || wanted.height <= 0) return wanted;
    if (wanted.width <= usable.width && wanted.height <= usable.height) return wanted;
    // Whole steps of the wanted shape (16 x 9 for 1280 x 720), so that it is kept exactly.
    const int g = std::gcd(wanted.width, wanted.height);
    const int stepW = wanted.width / g, stepH = wanted.height / g;
    const double room = 0.95;
    // The tighter side decides, rounded down. Wanted 1280 x 720 on a usable 1200 x 700 has steps
    // of 16 x 9: 1200 * 0.95 / 16 gives 71.25 and 700 * 0.95 / 9 gives 73.9, so 71 steps make 1136
    // x 639. At least one step remains, so the size never falls to zero.
    const int steps =
        std::max(1, static_cast<int>(std::min(usable.width * room / stepW, usable.height * room / stepH)));
    return Resolution{steps * stepW, steps * stepH};
}

namespace {

class SdlHostImpl final : public SdlHost, public Platform {
public:
    // The order matters: the renderer goes while its GL context still exists, then the context,
    // then the window it was made for, and the video subsystem after them. This also runs after an
    // init that stopped half way, hence the null checks.
    ~SdlHostImpl() override {
        renderer_.reset();
        if (context_) SDL_GL_DeleteContext(context_);
        if (window_) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // On false, `error` holds the reason and the object may be half built; create() then drops it,
    // and the destructor releases what was opened.
    bool init(const SdlConfig& cfg, std::string& error) {
        cfg_ = cfg;
        // Android's Back arrives as a key (mapped to Escape below) instead of closing the app;
        // touches come as finger events only, so one touch is one tap, not also a mouse click.
        SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error = noDisplay() ? "no display; use --headless" : SDL_GetError();
            return false;
        }
        // With no display SDL falls back on a driver that draws nowhere: a game nobody can see.
        // Asked for by name (SDL_VIDEODRIVER), that driver is fine (tests, GLES checks).
        const char* driver = SDL_GetCurrentVideoDriver();
        const char* asked = SDL_getenv("SDL_VIDEODRIVER");
        // SDL_VIDEODRIVER=dummy lets the "dummy" driver through; the same driver with the variable
        // unset, or naming another one, is refused.
        if (driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0) &&
            !(asked && SDL_strcasecmp(asked, driver) == 0)) {
            error = "no display; use --headless";
            return false;
        }
        // Gamepads: A taps what has the focus, B is back (Escape), the pad moves the focus.
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
            // SDL reports buttons only for controllers that are open. These are the ones already
            // plugged in; later ones are opened by pollEvents. Having no gamepad support is not an
            // error.
            for (int i = 0; i < SDL_NumJoysticks(); ++i)
                if (SDL_IsGameController(i)) SDL_GameControllerOpen(i);
        }
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        flags |= cfg.hiddenWindow ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
        if (cfg.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        int width = std::max(1, cfg.width), height = std::max(1, cfg.height);
        // Fullscreen takes the desktop's size, so only a window is fitted. When SDL cannot tell
        // the usable area, the configured size stays.
        if (!cfg.fullscreen) {
            SDL_Rect usable;
            if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
                const Resolution r = fitWindowToDisplay(Resolution{width, height}, Resolution{usable.w, usable.h});
                width = r.width;
                height = r.height;
            }
        }
        bool es = false;
        // The first attempt asks for desktop OpenGL 3.3 core, the second for OpenGL ES 3.0; with
        // cfg.gles both ask for ES. The attributes have to be set before the window is created,
        // because the window's pixel format depends on them, so a failed context means a new
        // window too.
        for (int attempt = 0; attempt < 2 && !context_; ++attempt) {
            es = attempt == 1 || cfg.gles;
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                                es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
            SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
            SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
            if (window_) SDL_DestroyWindow(window_);
            window_ =
                SDL_CreateWindow("Green Wave", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
            if (!window_) {
                error = SDL_GetError();
                return false;
            }
            context_ = SDL_GL_CreateContext(window_);
        }
        if (!context_) {
            error = std::string("no OpenGL 3.3 or OpenGL ES 3.0 context: ") + SDL_GetError();
            return false;
        }
        fullscreen_ = cfg.fullscreen;
        SDL_GL_SetSwapInterval(1);  // may be unsupported (X11 without vsync): then frames just run free
        // SDL_GL_CreateContext has made the context current, which the renderer's GL calls rely
        // on.
        renderer_ = std::make_unique<GlRenderer>();
        std::string fontPath = cfg.fontPath;
        if (fontPath.empty()) fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
        if (!renderer_->init(fontPath, es, error, cfg.programCacheDir)) return false;
        renderer_->applyQuality(quality_);
        if (es) {
            const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
            std::cerr << "greenwave: drawing through OpenGL ES 3.0 (" << (version ? version : "?") << ")\n";
        }

        std::string audioError;
        if (!audio_.open(cfg.clips, cfg.synthesize, audioError))
            std::cerr << "greenwave: no sound (" << audioError << "); playing silently\n";
        // Starting point for frameSeconds(), set once the slow loading is over.
        last_ = SDL_GetPerformanceCounter();
        return true;
    }

    // ---- SdlHost ----
    Platform& platform() override { return *this; }

    // Empties SDL's queue on each call. The world only gets its input queued here, while the focus
    // and background handlers run at once, inside this call. Once closed_ is set it stays set, so
    // later calls return false too.
    bool pollEvents(World& w) override {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT: closed_ = true; break;
                case SDL_WINDOWEVENT:
                    if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && focusLost_) focusLost_();
                    break;
                // A phone tells both; the handler is safe to run twice (a paused game stays paused).
                case SDL_APP_WILLENTERBACKGROUND:
                case SDL_APP_DIDENTERBACKGROUND:
                    if (background_) background_();
                    break;
                // The system is ending the app (a phone short of memory): save as for the
                // background, then leave the loop.
                case SDL_APP_TERMINATING:
                    if (background_) background_();
                    closed_ = true;
                    break;
                case SDL_KEYDOWN: {
                    // A held key repeats only for Tab and the arrows, which move the focus; a held
                    // Enter or Escape counts once.
                    if (e.key.repeat && e.key.keysym.sym != SDLK_TAB && !arrowKey(e.key.keysym.sym)) break;
                    const SDL_Keycode k = e.key.keysym.sym;
                    // F11 is dealt with here and is not passed on to the world.
                    if (k == SDLK_F11) {
                        if (!e.key.repeat) setFullscreen(!fullscreen_);
                    } else if (const Key key = keyOf(k, (e.key.keysym.mod & KMOD_SHIFT) != 0); key != Key::Unknown) {
                        queueKey(w, key);
                    }
                    break;
                }
                case SDL_CONTROLLERDEVICEADDED:
                    // For this event `which` is a device index, the number SDL_GameControllerOpen
                    // takes, not an instance id.
                    if (SDL_IsGameController(e.cdevice.which)) SDL_GameControllerOpen(e.cdevice.which);
                    break;
                // Buttons are turned into the same keys as the keyboard's, so the world needs no
                // gamepad input of its own.
                case SDL_CONTROLLERBUTTONDOWN:
                    switch (e.cbutton.button) {
                        case SDL_CONTROLLER_BUTTON_A: queueKey(w, Key::Enter); break;
                        case SDL_CONTROLLER_BUTTON_B:
                        case SDL_CONTROLLER_BUTTON_BACK: queueKey(w, Key::Escape); break;
                        case SDL_CONTROLLER_BUTTON_DPAD_UP: queueKey(w, Key::Up); break;
                        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: queueKey(w, Key::Down); break;
                        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: queueKey(w, Key::Left); break;
                        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: queueKey(w, Key::Right); break;
                        default: break;
                    }
                    break;
                case SDL_FINGERDOWN: {
                    // Finger positions are 0..1 of the window.
                    int ww = 0, wh = 0;
                    // A touch at x = 0.5 in a window 1280 wide becomes 640, the same window
                    // coordinates as a mouse click, so both share queuePress.
                    SDL_GetWindowSize(window_, &ww, &wh);
                    queuePress(w, static_cast<int>(e.tfinger.x * static_cast<float>(ww)),
                               static_cast<int>(e.tfinger.y * static_cast<float>(wh)));
                    break;
                }
                case SDL_MOUSEBUTTONDOWN:
                    // Clicks that SDL makes up from touches are left out here as well, since the
                    // finger event has already queued the press.
                    if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
                        queuePress(w, e.button.x, e.button.y);
                    break;
                default: break;
            }
        }
        return !closed_;
    }

    // Measures from the previous call, so it should be called once per frame; a second call would
    // take away part of the next frame's time.
    float frameSeconds() override {
        const Uint64 now = SDL_GetPerformanceCounter();
        const double dt = static_cast<double>(now - last_) / static_cast<double>(SDL_GetPerformanceFrequency());
        last_ = now;
        if (first_) {
            first_ = false;
            // There is no earlier frame to measure from, so the first one counts as a sixtieth of
            // a second.
            return 1.0f / 60.0f;
        }
        // A stall of 2 seconds counts as 0.1, so the game does not leap ahead after it; the lower
        // bound keeps the step above zero.
        return static_cast<float>(std::clamp(dt, 0.0005, 0.1));
    }

    bool screenshotDone() const override { return shotDone_; }
    void setRunSeconds(double seconds) override { runSeconds_ = seconds; }
    std::string screenshotError() const override { return shotError_; }
    void setFocusLostHandler(std::function<void()> handler) override { focusLost_ = std::move(handler); }
    void setBackgroundHandler(std::function<void()> handler) override { background_ = std::move(handler); }

    // Result in drawable pixels, with y counted from the top. The larger side that fits is filled
    // and the rest is split into two bars: 1920 x 1200 at 16:9 gives 1920 x 1080 at y = 60, and
    // 2400 x 1080 gives 1920 x 1080 at x = 240.
    Viewport viewport() const override {
        int dw = 0, dh = 0;
        SDL_GL_GetDrawableSize(window_, &dw, &dh);
        // A drawable of size zero would otherwise lead to a division by zero here and in
        // windowToView.
        dw = std::max(1, dw);
        dh = std::max(1, dh);
        const float aspect =
            fixed_ ? static_cast<float>(fixedRes_.width) / static_cast<float>(fixedRes_.height) : kAspect;
        Viewport v;
        if (static_cast<float>(dw) / static_cast<float>(dh) > aspect) {
            v.height = dh;
            v.width = std::max(1, static_cast<int>(std::lround(static_cast<float>(dh) * aspect)));
        } else {
            v.width = dw;
            v.height = std::max(1, static_cast<int>(std::lround(static_cast<float>(dw) / aspect)));
        }
        v.x = (dw - v.width) / 2;
        v.y = (dh - v.height) / 2;
        return v;
    }

    // The size is that of the renderer's picture, which differs from the window's when a fixed
    // resolution is set.
    std::vector<unsigned char> framePixels(int& width, int& height) const override {
        width = renderer_->viewWidth();
        height = renderer_->viewHeight();
        return renderer_->readPixels();
    }

    int lastDrawCalls() const override { return renderer_->stats().drawCalls; }
    int programsFromCache() const override { return renderer_->programsFromCache(); }
    void setKeepStill(bool on) override { renderer_->setKeepStill(on); }
    bool lastFrameOverKept() const override { return renderer_->stats().overKept; }

    void showError(const std::string& message) override {
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Green Wave", message.c_str(), window_);
    }

    // ---- Renderer ----
    void render(World& w) override {
        const Resolution view = screenSize();
        const Viewport v = viewport();
        int dw = 0, dh = 0;
        SDL_GL_GetDrawableSize(window_, &dw, &dh);
        // When the view fills the window exactly, draw straight into it: no copy of the picture.
        // Hidden test windows keep the off-screen picture so that it can be read after the swap.
        const bool direct = !cfg_.hiddenWindow && !renderer_->multisampled() && view.width == dw && view.height == dh &&
                            v.width == dw && v.height == dh;
        // `direct` is a request; drewDirect() tells below whether the picture still has to be
        // copied to the window.
        renderer_->render(w, view.width, view.height, direct);
        if (!renderer_->drewDirect()) {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glViewport(0, 0, dw, dh);
            // The scissor test would clip both the clear and the blit.
            glDisable(GL_SCISSOR_TEST);
            if (v.x != 0 || v.y != 0 || v.width != dw || v.height != dh) {  // bars beside the view
                glClearColor(0, 0, 0, 1);
                glClear(GL_COLOR_BUFFER_BIT);
            }
            // Read from the renderer's picture, write to the window: the two bindings have to
            // differ for the blit to copy between them.
            glBindFramebuffer(GL_READ_FRAMEBUFFER, renderer_->viewFramebuffer());
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            // GL's window origin is the bottom left; the letterbox is symmetric so y flips cleanly.
            glBlitFramebuffer(0, 0, view.width, view.height, v.x, dh - v.y - v.height, v.x + v.width, dh - v.y,
                              GL_COLOR_BUFFER_BIT,
                              (view.width == v.width && view.height == v.height) ? GL_NEAREST : GL_LINEAR);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }
        // Taken before the swap, after which the back buffer's contents are undefined. The 1e-9
        // forgives rounding in summed frame times. With screenshotAt left at -1 the first frame is
        // written.
        if (!shotDone_ && !cfg_.screenshotFile.empty() && runSeconds_ + 1e-9 >= cfg_.screenshotAt) writeScreenshot();
        SDL_GL_SwapWindow(window_);
    }

    // ---- Platform ----
    void openURL(const std::string& uri) override {
        // SDL hands the address to the system's opener as one argument, never through a shell.
        if (uri.empty() || uri[0] == '-') return;
        // Empty addresses have been dropped above, as have those starting with '-', which an
        // opener could take for an option. A failure is only logged.
        if (SDL_OpenURL(uri.c_str()) != 0)
            std::cerr << "greenwave: cannot open " << uri << ": " << SDL_GetError() << "\n";
    }
    std::string systemLanguage() const override { return cfg_.language; }
    // The size the game draws at, not the window's. viewport() reads fixedRes_ itself instead of
    // calling this, as the two would otherwise call each other without end.
    Resolution screenSize() const override {
        if (fixed_) return fixedRes_;
        const Viewport v = viewport();
        return Resolution{v.width, v.height};
    }
    std::vector<Resolution> resolutions() const override {
        std::vector<Resolution> out;
        // A failed display lookup gives -1, which becomes the first display. If the modes cannot
        // be counted, n is negative and the list stays empty.
        const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
        const int n = SDL_GetNumDisplayModes(display);
        for (int i = 0; i < n; ++i) {
            SDL_DisplayMode m;
            if (SDL_GetDisplayMode(display, i, &m) != 0) continue;
            const Resolution r{m.w, m.h};
            // SDL lists a size once for each refresh rate and pixel format; only its first
            // appearance is kept.
            if (std::find(out.begin(), out.end(), r) == out.end()) out.push_back(r);
        }
        return out;
    }
    void setResolution(int width, int height, bool fullscreen) override {
        // The picture is drawn at this size and scaled to the window.
        if (width > 0 && height > 0) {
            // From here on the view keeps this size and shape whatever the window does. A size
            // that is not positive skips this and changes only the fullscreen state.
            fixed_ = true;
            fixedRes_ = Resolution{width, height};
        }
        setFullscreen(fullscreen);
    }
    bool fullscreen() const override { return fullscreen_; }
    // Needs the renderer, so it may be called only after init has succeeded. A vSyncCount above 1
    // still waits for a single refresh.
    void applyQuality(const QualitySettings& q) override {
        quality_ = q;
        SDL_GL_SetSwapInterval(q.vSyncCount > 0 ? 1 : 0);
        renderer_->applyQuality(q);
    }
    AudioDevice& audio() override { return audio_; }
    AdService& ads() override { return ads_; }

private:
    // A variable that is set but empty counts as missing.
    static bool noDisplay() {
        const char* x = SDL_getenv("DISPLAY");
        const char* wl = SDL_getenv("WAYLAND_DISPLAY");
        return !(x && *x) && !(wl && *wl);
    }

    static bool arrowKey(SDL_Keycode k) { return k == SDLK_UP || k == SDLK_DOWN || k == SDLK_LEFT || k == SDLK_RIGHT; }

    // Shift matters only for Tab. Keys that give Unknown are not queued.
    static Key keyOf(SDL_Keycode k, bool shift) {
        switch (k) {
            case SDLK_ESCAPE:
            case SDLK_AC_BACK: return Key::Escape;
            case SDLK_UP: return Key::Up;
            case SDLK_DOWN: return Key::Down;
            case SDLK_LEFT: return Key::Left;
            case SDLK_RIGHT: return Key::Right;
            case SDLK_TAB: return shift ? Key::BackTab : Key::Tab;
            case SDLK_RETURN:
            case SDLK_KP_ENTER:
            case SDLK_SPACE: return Key::Enter;
            default: return Key::Unknown;
        }
    }

    static void queueKey(World& w, Key k) { w.queueInput(InputEvent::keyDown(k)); }

    // Takes window coordinates; a press on the black bars is dropped.
    void queuePress(World& w, int wx, int wy) {
        Vec2 p;
        if (!windowToView(wx, wy, p)) return;
        w.queueInput(InputEvent::pressAt(p));
    }

    void setFullscreen(bool on) {
        // fullscreen_ follows only a switch that SDL accepted, so F11 always toggles from the real
        // state.
        if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) fullscreen_ = on;
    }

    // Goes from window units to drawable pixels, which differ on high-DPI screens, then to view
    // pixels. With a 1000 x 800 window, a 2000 x 1600 drawable and a fixed 1280 x 720, the view is
    // 2000 x 1125 at y = 237; the point (500, 400) becomes pixel (1000, 800) and then about (640,
    // 360).
    bool windowToView(int wx, int wy, Vec2& out) const {
        int ww = 0, wh = 0, dw = 0, dh = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        SDL_GL_GetDrawableSize(window_, &dw, &dh);
        if (ww <= 0 || wh <= 0) return false;
        const float px = static_cast<float>(wx) * static_cast<float>(dw) / static_cast<float>(ww);
        const float py = static_cast<float>(wy) * static_cast<float>(dh) / static_cast<float>(wh);
        const Viewport v = viewport();
        // The right and bottom edges are excluded, so neighbouring bar pixels do not count as the
        // view.
        if (px < static_cast<float>(v.x) || py < static_cast<float>(v.y) || px >= static_cast<float>(v.x + v.width) ||
            py >= static_cast<float>(v.y + v.height))
            return false;  // on the black bars
        const Resolution view = screenSize();
        out = Vec2((px - static_cast<float>(v.x)) * static_cast<float>(view.width) / static_cast<float>(v.width),
                   (py - static_cast<float>(v.y)) * static_cast<float>(view.height) / static_cast<float>(v.height));
        return true;
    }

    void writeScreenshot() {
        // Set before the attempt, so a failed write is reported once and not tried again on each
        // frame.
        shotDone_ = true;
        int w = 0, h = 0;
        const auto px = framePixels(w, h);
        if (px.empty() || !stbi_write_png(cfg_.screenshotFile.c_str(), w, h, 4, px.data(), w * 4))
            shotError_ = "cannot write '" + cfg_.screenshotFile + "'";
    }

    SdlConfig cfg_;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    // Holds GL objects, so the destructor resets it by hand before deleting the context.
    std::unique_ptr<GlRenderer> renderer_;
    SdlAudio audio_;
    NoAdService ads_;
    QualitySettings quality_;
    std::function<void()> focusLost_;
    std::function<void()> background_;
    bool closed_ = false;
    bool fullscreen_ = false;
    // Set by the first valid setResolution and not cleared again; until then the view follows the
    // window at 16:9.
    bool fixed_ = false;
    Resolution fixedRes_;
    Uint64 last_ = 0;
    bool first_ = true;
    bool shotDone_ = false;
    double runSeconds_ = 0;
    std::string shotError_;
};

}  // namespace

std::unique_ptr<SdlHost> SdlHost::create(const SdlConfig& config, std::string& error) {
    auto host = std::make_unique<SdlHostImpl>();
    // Returning here destroys the host, which closes whatever init had opened.
    if (!host->init(config, error)) return nullptr;
    return host;
}
