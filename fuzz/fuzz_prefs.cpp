// Fuzzes the save: any bytes on disk load (keeping every good line and saying why when some are
// bad), save and load back equal, and the text the game writes reads back unchanged.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "platform/Prefs.h"

namespace {

const std::string& folder() {
    static const std::string dir = [] {
        // A memory-backed folder where there is one: every save flushes to disk.
        char shm[] = "/dev/shm/gwfuzzprefsXXXXXX";
        if (const char* d = mkdtemp(shm)) return std::string(d);
        char tmpl[] = "/tmp/gwfuzzprefsXXXXXX";
        return std::string(mkdtemp(tmpl));
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const PreferenceStore::Lines lines = PreferenceStore::parseLines(text);
    std::string error;
    const auto strict = PreferenceStore::parse(text, &error);
    if (strict.has_value() == !lines.badLines.empty()) std::abort();
    if (!strict && error.empty()) std::abort();  // a rejected file must say why
    const std::string written = PreferenceStore::format(lines.values);
    const auto reread = PreferenceStore::parse(written, nullptr);
    if (!reread || *reread != lines.values) std::abort();  // the game must read back what it wrote

    // The same through the file: load, save, load again.
    const std::string path = folder() + "/prefs.txt";
    std::remove((path + ".corrupt").c_str());
    { std::ofstream(path, std::ios::binary | std::ios::trunc) << text; }
    std::streambuf* quiet = std::cerr.rdbuf(nullptr);
    std::map<std::string, int> first;
    {
        PreferenceStore a(path);
        a.load();
        first = a.values();
        if (first != lines.values && !text.empty()) std::abort();  // every good line kept
        a.setInt("LevelOpen", a.getInt("LevelOpen", 1));
        first = a.values();
        if (!a.save()) std::abort();
    }
    PreferenceStore b(path);
    b.load();
    std::cerr.rdbuf(quiet);
    if (b.values() != first || b.notice() != PreferenceStore::Notice::None) std::abort();
    return 0;
}
