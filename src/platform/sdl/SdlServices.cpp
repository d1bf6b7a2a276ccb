/*
 * Wraps SDL's folders, locales, streams and log in standard C++ types, so callers never hold
 * memory that SDL has to free. The log guard swaps a stream's buffer for one that gathers
 * characters into lines and hands each finished line to SDL's log.
 */
#include "platform/sdl/SdlServices.h"

#include <SDL.h>
#include <unistd.h>

#include <cstdlib>
#include <ostream>
#include <streambuf>

#include "platform/Platform.h"

std::string sdlPrefFolder() {
    char* p = SDL_GetPrefPath("", "greenwave");
    if (!p) return {};
    std::string dir = p;
    // The path is SDL's allocation and is freed once copied. The loop below leaves a lone "/"
    // alone.
    SDL_free(p);
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

std::vector<std::string> sdlPreferredLocales() {
    std::vector<std::string> out;
    SDL_Locale* list = SDL_GetPreferredLocales();
    if (!list) return out;
    for (const SDL_Locale* l = list; l->language; ++l)
        out.push_back(std::string(l->language) + (l->country ? std::string("_") + l->country : std::string()));
    // One call frees the whole list, strings included.
    SDL_free(list);
    return out;
}

std::string sdlSystemLanguage() {
    // The first variable that is not empty wins.
    for (const char* var : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v) return languageNameFromCode(v);
    }
    const auto locales = sdlPreferredLocales();
    return locales.empty() ? systemLanguageFromEnvironment() : languageNameFromCode(locales.front());
}

bool sdlReadFile(const std::string& path, std::string& out, std::string& error) {
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw) {
        error = "cannot open the file";
        return false;
    }
    const Sint64 size = SDL_RWsize(rw);  // -1 when the stream does not know
    std::string data;
    char chunk[16384];
    size_t n = 0;
    while ((n = SDL_RWread(rw, chunk, 1, sizeof chunk)) > 0) data.append(chunk, n);
    SDL_RWclose(rw);
    // A short read counts as a failure, and `out` keeps its old contents; an unknown size cannot
    // be checked.
    if (size >= 0 && static_cast<Sint64>(data.size()) != size) {
        error = "cannot read the file";
        return false;
    }
    out = std::move(data);
    return true;
}

namespace {

// On a desktop the lines stay as the game wrote them: no "INFO:" in front.
void plainOutput(void*, int, SDL_LogPriority, const char* message) {
    std::string line = message;
    line += '\n';
    size_t done = 0;
    while (done < line.size()) {
        // Written straight to the descriptor: through a redirected std::cerr the line would come
        // back to the log. A write may take only part of it, hence the loop.
        const ssize_t n = ::write(STDERR_FILENO, line.data() + done, line.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
}

}  // namespace

struct SdlLogRedirect::Buffer : std::streambuf {
    std::string line;
    int overflow(int c) override {
        if (c == traits_type::eof()) return 0;
        if (c == '\n') {
            // The "%s" keeps percent signs in the text from being read as formats.
            SDL_LogMessage(SDL_LOG_CATEGORY_APPLICATION, SDL_LOG_PRIORITY_INFO, "%s", line.c_str());
            line.clear();
        } else {
            line += static_cast<char>(c);
        }
        return c;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        // Without the cast, byte 0xFF could pass for eof and be lost.
        for (std::streamsize i = 0; i < n; ++i) overflow(static_cast<unsigned char>(s[i]));
        return n;
    }
    // A flush does not cut a line in two.
    int sync() override { return 0; }
};

SdlLogRedirect::SdlLogRedirect(std::ostream& stream)
    : stream_(stream), old_(stream.rdbuf()), buffer_(std::make_unique<Buffer>()) {
#ifndef __ANDROID__
    SDL_LogSetOutputFunction(plainOutput, nullptr);
#endif
    stream_.rdbuf(buffer_.get());
}

SdlLogRedirect::~SdlLogRedirect() {
    // An unfinished last line is sent too, and the old buffer returns before ours is destroyed.
    stream_.flush();
    if (!buffer_->line.empty()) buffer_->overflow('\n');
    stream_.rdbuf(old_);
}
