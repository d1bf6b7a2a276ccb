/*
 * Feeds tables of made-up environments to resolveSaveFolder and resolveCacheFolder and compares
 * the answers with each row. Save rows also check whether the place counts as usual and what the
 * note tells the player, while cache rows check the path alone.
 */
#include <gtest/gtest.h>

#include "platform/SaveFolder.h"

TEST(SaveFolder, TheUsualPlacesAndWhatOddEnvironmentsGet) {
    struct Case {
        const char* what;
        SaveEnvironment env;
        const char* dir;
        bool usual;
        const char* noteMentions;
    };
    // A relative path is passed over as if unset: with "data" as XDG_DATA_HOME, HOME decides and
    // gives /home/ana/.local/share/greenwave. That fallback is not usual, though the same folder
    // is when XDG_DATA_HOME is merely missing. A home of / is refused rather than turned into
    // /.local/share/greenwave.
    const Case cases[] = {
        {"XDG_DATA_HOME", {"/x/data", "/home/ana", "/home/ana", ""}, "/x/data/greenwave", true, ""},
        {"HOME only", {"", "/home/ana", "/home/ana", ""}, "/home/ana/.local/share/greenwave", true, ""},
        {"relative XDG_DATA_HOME is ignored",
         {"data", "/home/ana", "/home/ana", ""},
         "/home/ana/.local/share/greenwave",
         false,
         "XDG_DATA_HOME"},
        {"no HOME: the account's home",
         {"", "", "/home/ana", ""},
         "/home/ana/.local/share/greenwave",
         false,
         "HOME is not set"},
        {"relative HOME",
         {"", "ana", "/home/ana", ""},
         "/home/ana/.local/share/greenwave",
         false,
         "HOME is not an absolute"},
        {"nothing at all: memory only", {"", "", "", ""}, "", false, "until the game closes"},
        {"an account whose home is /", {"", "", "/", ""}, "", false, "until the game closes"},
        {"relative XDG and no HOME",
         {"data", "", "/home/ana", ""},
         "/home/ana/.local/share/greenwave",
         false,
         "HOME is not set"},
    };
    for (const Case& c : cases) {
        const SaveFolder f = resolveSaveFolder(c.env);
        EXPECT_EQ(f.dir, c.dir) << c.what;
        EXPECT_EQ(f.usual, c.usual) << c.what;
        EXPECT_EQ(f.note.empty(), c.usual)
            << c.what << ": the player is told exactly when the place is not the usual one";
        // When XDG_DATA_HOME is relative and HOME is missing too, the row wants the note to speak
        // of HOME.
        EXPECT_NE(f.note.find(c.noteMentions), std::string::npos) << c.what << ": " << f.note;
        // Memory-only rows have no folder to name, so they are held to their phrase alone.
        if (!c.usual && !f.dir.empty()) {
            EXPECT_NE(f.note.find(f.dir), std::string::npos) << c.what << ": says where";
        }
    }
}

TEST(SaveFolder, TheCacheFolderFollowsTheSameRules) {
    struct Case {
        const char* what;
        SaveEnvironment env;  // data home, home, account's home, cache home
        const char* dir;
    };
    // The first row sets both a data home and a cache home, so reading the wrong one would show as
    // /x/data.
    const Case cases[] = {
        {"XDG_CACHE_HOME", {"/x/data", "/home/ana", "/home/ana", "/x/cache"}, "/x/cache/greenwave"},
        {"HOME only", {"", "/home/ana", "/home/ana", ""}, "/home/ana/.cache/greenwave"},
        {"relative XDG_CACHE_HOME is ignored", {"", "/home/ana", "/home/ana", "cache"}, "/home/ana/.cache/greenwave"},
        {"no HOME: the account's home", {"", "", "/home/ana", ""}, "/home/ana/.cache/greenwave"},
        {"relative HOME", {"", "ana", "/home/ana", ""}, "/home/ana/.cache/greenwave"},
        {"nothing at all: no cache", {"", "", "", ""}, ""},
        {"an account whose home is /", {"", "", "/", ""}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(resolveCacheFolder(c.env), c.dir) << c.what;
}
