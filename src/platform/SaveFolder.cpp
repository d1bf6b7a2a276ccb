/*
 * Chooses the folders for progress and cache from environment variables and the account database.
 * currentSaveEnvironment() collects the raw values, and the two resolve functions decide from that
 * struct alone, so they can be tried with made-up values. Nothing here creates a folder or checks
 * that it exists.
 */
#include "platform/SaveFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace {

bool absolute(const std::string& p) { return !p.empty() && p[0] == '/'; }

}  // namespace

SaveEnvironment currentSaveEnvironment() {
    SaveEnvironment e;
    if (const char* v = std::getenv("XDG_DATA_HOME")) e.xdgDataHome = v;
    if (const char* v = std::getenv("HOME")) e.home = v;
    if (const char* v = std::getenv("XDG_CACHE_HOME")) e.xdgCacheHome = v;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // The strings of pw lie in this buffer, so pw_dir is copied out before the function returns.
    // sysconf gives -1 when there is no fixed limit, hence the fallback size.
    std::vector<char> buf(static_cast<size_t>(size > 0 ? size : 16384));
    passwd pw{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir)
        e.accountHome = found->pw_dir;
    return e;
}

SaveFolder resolveSaveFolder(const SaveEnvironment& e) {
    SaveFolder f;
    std::string why;
    if (absolute(e.xdgDataHome)) {
        f.dir = e.xdgDataHome + "/greenwave";
        return f;
    }
    if (!e.xdgDataHome.empty())
        why = "XDG_DATA_HOME is not an absolute path ('" + e.xdgDataHome + "'), so it is ignored";
    if (absolute(e.home)) {
        f.dir = e.home + "/.local/share/greenwave";
        // `why` has text here only when a relative XDG_DATA_HOME was passed over; just then a note
        // is written.
        f.usual = why.empty();
        if (!f.usual) f.note = why + "; progress is saved in " + f.dir;
        return f;
    }
    const std::string homeWhy = e.home.empty() ? "HOME is not set" : "HOME is not an absolute path ('" + e.home + "')";
    why = why.empty() ? homeWhy : why + "; " + homeWhy;
    f.usual = false;
    // An account home of "/" counts as having none.
    if (absolute(e.accountHome) && e.accountHome != "/") {
        f.dir = e.accountHome + "/.local/share/greenwave";
        f.note = why + "; progress is saved in " + f.dir + " (the account's home)";
        return f;
    }
    f.note = why + " and the account has no home folder; progress is kept only until the game closes";
    return f;
}

std::string resolveCacheFolder(const SaveEnvironment& e) {
    if (absolute(e.xdgCacheHome)) return e.xdgCacheHome + "/greenwave";
    if (absolute(e.home)) return e.home + "/.cache/greenwave";
    if (absolute(e.accountHome) && e.accountHome != "/") return e.accountHome + "/.cache/greenwave";
    return {};
}
