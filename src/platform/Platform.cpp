/*
 * Turns a locale string into an English language name by cutting out its lowercased language part
 * and looking it up, with the environment supplying the string.
 */
#include "platform/Platform.h"

#include <cctype>
#include <cstdlib>

std::string languageNameFromCode(const std::string& code) {
    std::string lang;
    for (char c : code) {
        // A list such as "de:en" stops at the colon, so just "de" counts.
        if (c == '_' || c == '.' || c == '-' || c == '@' || c == ':') break;
        // tolower is undefined for negative char values, hence the cast.
        lang += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    struct Entry {
        const char* code;
        const char* name;
    };
    static const Entry table[] = {
        {"pt", "Portuguese"}, {"en", "English"}, {"es", "Spanish"}, {"fr", "French"},   {"de", "German"},
        {"it", "Italian"},    {"nl", "Dutch"},   {"ru", "Russian"}, {"ja", "Japanese"}, {"zh", "Chinese"},
        {"ko", "Korean"},     {"pl", "Polish"},  {"tr", "Turkish"}, {"sv", "Swedish"},  {"ar", "Arabic"},
    };
    for (const auto& e : table)
        if (lang == e.code) return e.name;
    if (lang == "c" || lang == "posix") return "English";
    return "Unknown";
}

std::string systemLanguageFromEnvironment() {
    for (const char* var : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        // An empty variable counts as unset; the first non-empty one decides, even when it yields
        // "Unknown".
        if (v && *v) return languageNameFromCode(v);
    }
    return "English";
}
