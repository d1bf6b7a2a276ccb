// What the host system gives the game besides the scene: screen, language, URLs, adverts, sound,
// quality settings. The headless and SDL backends implement it.
#pragma once

#include <string>
#include <vector>

#include "platform/Audio.h"
#include "platform/Screen.h"

// The advert network. The game never waits for an answer.
class AdService {
public:
    virtual ~AdService() = default;
    virtual void initialize(const std::string& gameId, bool testMode) = 0;
    // Asks for an advert of the placement; answers whether one will show.
    virtual bool show(const std::string& placement) = 0;
};

// No advert network is reachable: every request answers "no advert" at once.
class NoAdService : public AdService {
public:
    void initialize(const std::string&, bool) override {}
    bool show(const std::string&) override { return false; }
};

class Platform {
public:
    virtual ~Platform() = default;
    virtual void openURL(const std::string& uri) = 0;
    // The system language's English name ("Portuguese", "English", ..., "Unknown").
    virtual std::string systemLanguage() const = 0;
    virtual Resolution screenSize() const = 0;
    virtual std::vector<Resolution> resolutions() const = 0;
    virtual void setResolution(int width, int height, bool fullscreen) = 0;
    virtual bool fullscreen() const { return false; }
    virtual void applyQuality(const QualitySettings&) {}
    virtual AudioDevice& audio() = 0;
    virtual AdService& ads() = 0;
};

// The English name of a language from a locale code such as "pt_BR.UTF-8" or "en".
std::string languageNameFromCode(const std::string& code);
// The system language from LANGUAGE, LC_ALL, LC_MESSAGES and LANG, in that order.
std::string systemLanguageFromEnvironment();
