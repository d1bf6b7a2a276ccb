// The files of the program cache: an entry comes back as it was stored, and a file that is not
// a whole entry of this program is not handed to the driver.
#ifdef GW_HAVE_SDL

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "platform/sdl/ProgramCache.h"

namespace {

// Exercises ProgramCache on real folders under the test temp directory. The first test stores one
// entry, keeps its raw bytes as the good copy, and rewrites the file with one kind of damage after
// another, expecting each load to fail. The others cover a cache whose folder cannot be made or
// was not given, and the key function alone. The process id in the folder name keeps parallel runs
// apart; the folder is cleared but not created, so the caller or the cache must make it.
std::string freshDir(const std::string& name) {
    const std::string dir = testing::TempDir() + "/gw-programs-" + name + "-" + std::to_string(getpid());
    std::filesystem::remove_all(dir);
    return dir;
}

// Binary mode keeps the bytes exact, since the damage cases edit them by offset and length.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(ProgramCache, AnEntryComesBackAsStoredAndADamagedOneIsNotUsed) {
    const std::string dir = freshDir("entries") + "/programs";  // the folder is made on the first store
    const ProgramCache cache(dir);
    const uint64_t key = ProgramCache::keyOf("Mesa\nllvmpipe\n", "#version 330 core\nvoid main() {}");
    const std::vector<unsigned char> binary = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::string why;
    ASSERT_TRUE(cache.store(key, 0x875F, binary, why)) << why;
    uint32_t format = 0;
    std::vector<unsigned char> got;
    ASSERT_TRUE(cache.load(key, format, got));
    EXPECT_EQ(format, 0x875Fu);
    EXPECT_EQ(got, binary);
    EXPECT_FALSE(std::filesystem::exists(cache.pathOf(key) + ".tmp" + std::to_string(getpid())))
        << "no temporary file is left beside the entry";
    EXPECT_FALSE(cache.load(key + 1, format, got)) << "no entry for another program";

    const std::string whole = readAll(cache.pathOf(key));
    struct Case {
        const char* what;
        std::function<std::string(std::string)> damage;
    };
    const Case cases[] = {
        {"empty", [](std::string) { return std::string(); }},
        {"cut in the header", [](std::string s) { return s.substr(0, 10); }},
        {"cut in the binary", [](std::string s) { return s.substr(0, s.size() - 3); }},
        {"longer than its size says", [](std::string s) { return s + "xx"; }},
        {"not an entry", [](std::string s) { return std::string(s.size(), 'z'); }},
        {"another program's entry under this name",
         [](std::string s) {
             // Flipping one bit keeps the length and the binary intact, so only comparing the
             // stored key with the requested one can reject this file.
             s[8] = static_cast<char>(s[8] ^ 1);  // the key stored inside
             return s;
         }},
    };
    for (const Case& c : cases) {
        // The unnamed stream closes at the end of this statement, so the bytes are on disk before
        // the load. Each case starts from the whole entry, not from the previous damage.
        std::ofstream(cache.pathOf(key), std::ios::binary | std::ios::trunc) << c.damage(whole);
        // Still holds the binary from the good load; without clearing it, the emptiness check
        // below would fail.
        got.clear();
        EXPECT_FALSE(cache.load(key, format, got)) << c.what;
        EXPECT_TRUE(got.empty()) << c.what;
    }
    // Written again over a damaged one, the entry is whole.
    ASSERT_TRUE(cache.store(key, 0x875F, binary, why)) << why;
    ASSERT_TRUE(cache.load(key, format, got));
    EXPECT_EQ(got, binary);
    // The parent is the folder freshDir named; removing only dir would leave it behind.
    std::filesystem::remove_all(std::filesystem::path(dir).parent_path());
}

TEST(ProgramCache, AFolderThatCannotBeMadeIsSaidAndNothingIsRead) {
    const std::string base = freshDir("blocked");
    std::filesystem::create_directories(base);
    // A plain file in the middle of the path makes creating the folder fail whatever the user's
    // permissions.
    std::ofstream(base + "/file") << "a file, not a folder";
    const ProgramCache cache(base + "/file/programs");
    std::string why;
    EXPECT_FALSE(cache.store(1, 2, {1, 2, 3}, why));
    EXPECT_NE(why.find(base + "/file/programs"), std::string::npos) << why;
    uint32_t format = 0;
    std::vector<unsigned char> got;
    EXPECT_FALSE(cache.load(1, format, got));

    const ProgramCache none;
    EXPECT_FALSE(none.on());
    EXPECT_FALSE(none.store(1, 2, {1, 2, 3}, why)) << "no folder: nothing written";
    std::filesystem::remove_all(base);
}

TEST(ProgramCache, TheKeyTellsDriversAndSourcesApart) {
    const uint64_t k = ProgramCache::keyOf("Mesa\nllvmpipe (LLVM 15, 256 bits)\n4.5 Mesa 22.3.6\n", "src");
    EXPECT_EQ(k, ProgramCache::keyOf("Mesa\nllvmpipe (LLVM 15, 256 bits)\n4.5 Mesa 22.3.6\n", "src"));
    EXPECT_NE(k, ProgramCache::keyOf("Mesa\nllvmpipe (LLVM 15, 128 bits)\n4.5 Mesa 22.3.6\n", "src"));
    EXPECT_NE(k, ProgramCache::keyOf("Mesa\nllvmpipe (LLVM 15, 256 bits)\n4.5 Mesa 22.3.6\n", "src2"));
    // Both pairs join to "abc", so a key taken over the bare concatenation would be the same for
    // both; the boundary between driver and source has to count.
    EXPECT_NE(ProgramCache::keyOf("ab", "c"), ProgramCache::keyOf("a", "bc"));
}

#endif
