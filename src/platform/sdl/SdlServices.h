// What SDL gives the game on every platform it runs on (Linux, Android, ...): the save folder,
// the preferred languages, content files read through SDL's streams (inside an Android package
// too) and the log, which goes to stderr on a desktop and to the system log on a phone.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

// SDL_GetPrefPath's folder for the game, without the final '/'; empty when SDL cannot give one.
std::string sdlPrefFolder();
// The user's preferred locales, best first ("pt_BR", "en", ...).
std::vector<std::string> sdlPreferredLocales();
// The system language's English name: LANGUAGE, LC_ALL, LC_MESSAGES or LANG when one is set
// (a desktop user's choice wins), else SDL's preferred locales.
std::string sdlSystemLanguage();
// Reads a whole file through SDL_RWops.
bool sdlReadFile(const std::string& path, std::string& out, std::string& error);

// Routes every line written to `stream` (std::cerr) through SDL_Log until the guard goes; on a
// desktop SDL's output then writes the line to stderr unchanged.
class SdlLogRedirect {
public:
    explicit SdlLogRedirect(std::ostream& stream);
    ~SdlLogRedirect();
    SdlLogRedirect(const SdlLogRedirect&) = delete;
    SdlLogRedirect& operator=(const SdlLogRedirect&) = delete;

private:
    struct Buffer;
    std::ostream& stream_;
    std::streambuf* old_;
    std::unique_ptr<Buffer> buffer_;
};
