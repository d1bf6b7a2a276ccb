/*
 * Picks the folder that holds the game's content and reads files from it. findContentDir only
 * searches and returns its choice; contentDir() gives that folder once the caller has passed it to
 * setContentDir. The folder and the reader are state shared by the whole process. The search
 * itself reads through the current reader, so a replacement has to be set before findContentDir
 * runs to have a say in it.
 */
#include "platform/ContentDir.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// A folder holds the game's content when it has a "cities" folder, or (inside a package, where
// folders cannot be seen) when the city index reads.
bool usable(const std::string& dir) {
    // contentPath would turn an empty name into a relative path, which is the package's case and
    // is tested by packageUsable.
    if (dir.empty()) return false;
    std::error_code ec;
    if (fs::is_directory(fs::path(dir) / "cities", ec)) return true;
    std::string text, error;
    return readContentFile(contentPath(dir, "cities/index.txt"), text, error);
}

// The package's own files have no folder: only the reader can tell whether its index is there.
bool packageUsable() {
    std::string text, error;
    return readContentFile(contentPath("", "cities/index.txt"), text, error);
}

// A static inside a function is built at its first use, so code that runs before main may call
// this too.
std::string& currentDir() {
#ifdef GW_CONTENT_DIR
    static std::string dir = GW_CONTENT_DIR;
#else
    static std::string dir;
#endif
    return dir;
}

ContentReader& currentReader() {
    static ContentReader reader;
    return reader;
}

bool readPlainFile(const std::string& path, std::string& out, std::string& error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        error = "cannot open the file";
        return false;
    }
    std::stringstream ss;
    // An empty file sets the fail bit of ss, not of f, and so counts as read, with an empty text.
    ss << f.rdbuf();
    if (f.bad()) {
        error = "cannot read the file";
        return false;
    }
    out = ss.str();
    return true;
}

}  // namespace

std::optional<ContentChoice> findContentDir(const ContentSearch& s, std::string& error) {
    if (s.package && packageUsable()) return ContentChoice{"", "package"};
    if (!s.flagDir.empty()) {
        if (usable(s.flagDir)) return ContentChoice{s.flagDir, "--content"};
        error = "--content " + s.flagDir + ": no game content there (no 'cities' folder)";
        return std::nullopt;
    }
    if (!s.envDir.empty()) {
        if (usable(s.envDir)) return ContentChoice{s.envDir, "GREENWAVE_CONTENT"};
        error = "GREENWAVE_CONTENT=" + s.envDir + ": no game content there (no 'cities' folder)";
        return std::nullopt;
    }
    std::string tried;
    if (!s.executableDir.empty()) {
        // The ".." is folded by text alone: /opt/game/bin gives /opt/game/share/greenwave, which
        // also keeps the error line readable.
        const std::string installed =
            (fs::path(s.executableDir) / ".." / "share" / "greenwave").lexically_normal().string();
        if (usable(installed)) return ContentChoice{installed, "install"};
        tried = installed;
    }
    if (usable(s.sourceDir)) return ContentChoice{s.sourceDir, "source tree"};
    if (!s.sourceDir.empty()) tried += (tried.empty() ? "" : ", ") + s.sourceDir;
    error = "no game content found (looked in " + (tried.empty() ? std::string("no folder") : tried) +
            "); name the folder with --content DIR or GREENWAVE_CONTENT";
    return std::nullopt;
}

std::string executableDir() {
    std::error_code ec;
    // Where this link cannot be read the result is empty, and findContentDir then leaves out the
    // installed folder.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return {};
    return exe.parent_path().string();
}

const std::string& contentDir() { return currentDir(); }
void setContentDir(std::string dir) { currentDir() = std::move(dir); }

std::string contentPath(const std::string& dir, const std::string& name) {
    return dir.empty() ? name : dir + "/" + name;
}

bool readContentFile(const std::string& path, std::string& out, std::string& error) {
    if (currentReader()) return currentReader()(path, out, error);
    return readPlainFile(path, out, error);
}

void setContentReader(ContentReader reader) { currentReader() = std::move(reader); }
