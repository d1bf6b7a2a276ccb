// The platform of a run without a window: a fixed screen, the language from the locale or a flag,
// silent sound, no advert network, and URLs that are only recorded.
#pragma once

#include <string>
#include <vector>

#include "platform/Audio.h"
#include "platform/Platform.h"

class HeadlessPlatform : public Platform {
public:
    explicit HeadlessPlatform(std::string language = systemLanguageFromEnvironment())
        : language_(std::move(language)) {}

    void openURL(const std::string& uri) override { openedURLs.push_back(uri); }
    std::string systemLanguage() const override { return language_; }
    void setSystemLanguage(std::string l) { language_ = std::move(l); }
    Resolution screenSize() const override { return screen_; }
    std::vector<Resolution> resolutions() const override { return resolutions_; }
    void setResolution(int w, int h, bool fullscreen) override {
        screen_ = {w, h};
        fullscreen_ = fullscreen;
    }
    bool fullscreen() const override { return fullscreen_; }
    void applyQuality(const QualitySettings& q) override { appliedQuality = q; }
    AudioDevice& audio() override { return audio_; }
    AdService& ads() override { return ads_; }

    void setScreen(Resolution r, std::vector<Resolution> list = {}) {
        screen_ = r;
        resolutions_ = std::move(list);
    }

    std::vector<std::string> openedURLs;
    QualitySettings appliedQuality;

private:
    std::string language_;
    Resolution screen_{1280, 720};
    std::vector<Resolution> resolutions_{{1280, 720}};
    bool fullscreen_ = false;
    AudioDevice audio_;
    NoAdService ads_;
};
