// The windowed backend: an SDL2 window with an OpenGL renderer, SDL_mixer sound and mouse, touch,
// keyboard and gamepad input. The runner creates it, hands its Platform to the World and drives frames.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Audio.h"
#include "platform/Platform.h"
#include "platform/World.h"

struct SdlConfig {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    std::string language;        // system language name ("Portuguese", "English", ...)
    std::string fontPath;        // DejaVu Sans shipped under content/
    std::string screenshotFile;  // write a PNG of the frame at screenshotAt seconds, then stop
    double screenshotAt = -1;
    bool hiddenWindow = false;
    bool gles = false;  // OpenGL ES 3.0 only (the phones' path), no desktop OpenGL     // for tests: no visible window
    // Where linked GL programs are kept between runs (the game's cache folder + "/programs");
    // empty: every start compiles them.
    std::string programCacheDir;
    // The game's sound clips, synthesised once at start-up (mono samples in -1..1).
    std::vector<AudioClip> clips;
    std::function<std::vector<float>(const AudioClip&, int sampleRate)> synthesize;
};

// The window's size for a display whose usable area is `usable`: the wanted size when it fits,
// else the largest 16:9 size within 95% of the usable area (room for the window's frame).
Resolution fitWindowToDisplay(Resolution wanted, Resolution usable);

class SdlHost : public Renderer {
public:
    // Opens the window and the GL context (and sound, silently skipped when no device opens).
    // Returns nothing and a one-line reason when the window cannot be opened.
    static std::unique_ptr<SdlHost> create(const SdlConfig& config, std::string& error);

    virtual Platform& platform() = 0;
    // Moves window events into the world's input queue; false once the window was closed.
    virtual bool pollEvents(World& w) = 0;
    // Real seconds since the previous call (clamped to a sane range).
    virtual float frameSeconds() = 0;
    // The screenshot has been written (or failed: see screenshotError()).
    virtual bool screenshotDone() const = 0;
    virtual std::string screenshotError() const = 0;
    // The run's real seconds so far, the clock --at is read on (the world's own clock goes back
    // when a replay begins its game again).
    virtual void setRunSeconds(double seconds) = 0;
    // Called when the window loses focus (the game pauses, as a phone app does in the background).
    virtual void setFocusLostHandler(std::function<void()> handler) = 0;
    // Called when the app is about to go, and when it has gone, to the background (a phone's
    // home key).
    virtual void setBackgroundHandler(std::function<void()> handler) = 0;

    // A message box over the window for a fault that stops the game before it starts.
    virtual void showError(const std::string& message) = 0;

    // Where the game's view sits in the window's drawable area (letterboxed to its aspect).
    struct Viewport {
        int x = 0, y = 0, width = 0, height = 0;
    };
    virtual Viewport viewport() const = 0;
    // The last frame's pixels (RGBA, top row first) and its size, for tests and screenshots.
    virtual std::vector<unsigned char> framePixels(int& width, int& height) const = 0;
    // Draw calls and mesh instances of the last frame.
    virtual int lastDrawCalls() const = 0;
    // How many of the renderer's programs came from the program cache at start-up.
    virtual int programsFromCache() const = 0;
    // Off: every frame draws every mesh anew (what a frame over the kept picture of what stands
    // still must look like); the kept picture waits, unchanged, until this is on again.
    virtual void setKeepStill(bool on) = 0;
    // The last frame was drawn over the kept picture.
    virtual bool lastFrameOverKept() const = 0;
};
