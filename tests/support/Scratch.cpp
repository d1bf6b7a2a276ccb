/*
 * Makes uniquely named scratch files and folders under one root folder per test process. Both
 * public functions go through makeIn, which gets the root from ensureRoot; a GoogleTest
 * environment makes the root before the tests and deletes it after them.
 */
#include "support/Scratch.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace {

// A static inside a function is ready whenever it is first used, even during static
// initialisation. Empty means no root has been made.
std::string& root() {
    static std::string r;
    return r;
}

// Made on first use: the process's folder, and the one testing::TempDir() names from then on.
const std::string& ensureRoot() {
    std::string& r = root();
    // A failed attempt leaves the string empty, so the next call tries again.
    if (r.empty()) {
        std::error_code ec;
        std::string base = std::filesystem::temp_directory_path(ec).string();
        if (ec || base.empty()) base = "/tmp";
        std::string tmpl = base + "/gw-tests-XXXXXX";
        // mkdtemp writes the final name over the X's, so it needs a writable, null-terminated
        // copy.
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data())) {
            r = buf.data();
            // Open to look into (as /tmp is): some tests run the game as another user.
            chmod(r.c_str(), 0755);
            setenv("TEST_TMPDIR", r.c_str(), 1);
        }
    }
    return r;
}

// Failure is recorded without stopping the test, and the caller gets an empty path.
std::string makeIn(const std::string& stem, bool folder) {
    const std::string& r = ensureRoot();
    if (r.empty()) {
        ADD_FAILURE() << "no folder of this test process under the temporary folder";
        return {};
    }
    std::string tmpl = r + "/" + stem + "XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    bool made = false;
    if (folder) {
        made = mkdtemp(buf.data()) != nullptr;
    } else {
        // mkstemp also opens the file; only its name is needed, so the descriptor is closed at
        // once.
        const int fd = mkstemp(buf.data());
        made = fd >= 0;
        if (made) close(fd);
    }
    if (!made) {
        ADD_FAILURE() << "cannot make " << tmpl;
        return {};
    }
    return buf.data();
}

class ScratchFolder : public testing::Environment {
public:
    void SetUp() override { ensureRoot(); }
    void TearDown() override {
        if (root().empty()) return;
        std::error_code ec;
        std::filesystem::remove_all(root(), ec);
    }
};

// GoogleTest takes ownership of the environment, so it must not be deleted here.
[[maybe_unused]] testing::Environment* const kScratchFolder = testing::AddGlobalTestEnvironment(new ScratchFolder);

}  // namespace

std::string scratchDir(const std::string& stem) { return makeIn(stem, true); }

std::string scratchFile(const std::string& stem, const std::string& text) {
    const std::string p = makeIn(stem, false);
    // The temporary stream closes at the end of the statement, so the text is written out before
    // the path is returned.
    if (!p.empty()) std::ofstream(p, std::ios::binary) << text;
    return p;
}
