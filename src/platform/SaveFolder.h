// Where the saved progress lives. On Linux: $XDG_DATA_HOME/greenwave, else
// ~/.local/share/greenwave, the folder SDL_GetPrefPath gives too. What a plain environment lookup
// gets wrong is mended here: a relative XDG_DATA_HOME is ignored (the XDG rule), and without
// HOME the account's home comes from the password database. Any other place is said.
#pragma once

#include <string>

struct SaveEnvironment {
    std::string xdgDataHome;   // $XDG_DATA_HOME, empty when unset
    std::string home;          // $HOME, empty when unset
    std::string accountHome;   // the password database's home of this user, empty when unknown
    std::string xdgCacheHome;  // $XDG_CACHE_HOME, empty when unset
};

struct SaveFolder {
    std::string dir;    // empty: no folder at all (progress is kept for this session only)
    bool usual = true;  // false: the player should be told where the save goes (note)
    std::string note;   // one line, when !usual
};

// The environment of this process (getenv and getpwuid_r).
SaveEnvironment currentSaveEnvironment();
SaveFolder resolveSaveFolder(const SaveEnvironment& env);
// The game's cache folder (what can be made again, such as compiled shaders): $XDG_CACHE_HOME/greenwave,
// else ~/.cache/greenwave, by the same rules as the save folder; empty when there is no home.
std::string resolveCacheFolder(const SaveEnvironment& env);
