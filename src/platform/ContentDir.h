// Where the game's content (city files, the font) lives at run time, and how it is read.
// The folder is chosen once at start-up; files are read through a reader the windowed backend
// may replace (SDL's file streams also read inside an Android package).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct ContentSearch {
    std::string flagDir;        // --content DIR (empty: not given)
    std::string envDir;         // GREENWAVE_CONTENT (empty: not set)
    std::string executableDir;  // the folder of the running program (empty: unknown)
    std::string sourceDir;      // the source tree's content folder of a development build
    bool package = false;       // a phone build: the content is the app package's own files,
                                // read by relative names ("cities/index.txt"), and looked at first
};

struct ContentChoice {
    std::string dir;
    std::string from;  // "--content", "GREENWAVE_CONTENT", "package", "install", "source tree"
};

// The first usable folder of: the package (when search.package; its folder is ""), --content, GREENWAVE_CONTENT, <executableDir>/../share/greenwave,
// the source tree. A folder is usable when it holds a "cities" folder (or, read through the
// content reader, a "cities/index.txt"). A folder named by the
// player (flag or environment) that is not usable is an error, not a reason to look elsewhere.
// On failure returns nothing and one line naming what was tried.
std::optional<ContentChoice> findContentDir(const ContentSearch& search, std::string& error);

// The folder of the running program, or empty when the system does not say.
std::string executableDir();

// The content folder in use (the source tree's until the runner chooses one).
const std::string& contentDir();
void setContentDir(std::string dir);
// A file or folder of the content folder DIR: "DIR/NAME", or NAME alone inside a package ("").
std::string contentPath(const std::string& dir, const std::string& name);

// Reads a whole content file; false and a short reason when it cannot.
using ContentReader = std::function<bool(const std::string& path, std::string& out, std::string& error)>;
bool readContentFile(const std::string& path, std::string& out, std::string& error);
// Replaces the reader (an empty function restores the plain file reader).
void setContentReader(ContentReader reader);
