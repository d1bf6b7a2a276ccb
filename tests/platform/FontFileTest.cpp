// The font check in front of the rasteriser: the shipped font passes, damaged ones are refused
// with a reason (the rasteriser itself would read outside the data and crash the window).
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "platform/FontFile.h"

namespace {

std::vector<unsigned char> readAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Writes the high byte first, as TrueType stores its numbers: 0x00010000 becomes 00 01 00 00. The
// four bytes from at must already exist.
void put32(std::vector<unsigned char>& d, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) d[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(v >> (24 - 8 * i));
}

// The directory entry of a table, by tag.
std::size_t entryOf(const std::vector<unsigned char>& d, const char* tag) {
    // The table count is a big-endian pair: bytes 00 13 in hex give 19 entries of 16 bytes each,
    // the first at byte 12.
    const std::size_t n = static_cast<std::size_t>(d[4] << 8 | d[5]);
    for (std::size_t i = 0; i < n; ++i)
        if (std::memcmp(d.data() + 12 + 16 * i, tag, 4) == 0) return 12 + 16 * i;
    // Real entries start at 12, so 0 means the tag is absent.
    return 0;
}

}  // namespace

TEST(FontFile, TheShippedFontAndTheFuzzSeedPass) {
    for (const char* p : {"/content/fonts/DejaVuSans.ttf", "/fuzz/corpus/font/tiny.ttf"}) {
        const auto font = readAll(std::string(GW_SOURCE_DIR) + p);
        // An unreadable path also gives an empty vector, so this tells a missing file from a
        // refused font.
        ASSERT_FALSE(font.empty()) << p;
        std::string why;
        EXPECT_TRUE(checkTrueTypeFont(font.data(), font.size(), why)) << p << ": " << why;
    }
}

TEST(FontFile, DamagedFontsAreRefusedWithAReason) {
    const auto good = readAll(std::string(GW_SOURCE_DIR) + "/content/fonts/DejaVuSans.ttf");
    // The 20 KB case below copies up to begin() + 20000, which must lie inside the file.
    ASSERT_GT(good.size(), 20000u);
    std::mt19937 rng(16);
    std::vector<unsigned char> noise(20000);
    for (auto& b : noise) b = static_cast<unsigned char>(rng());
    // Patches one field of a table's entry in a copy: 8 is the table's offset, 12 its length. The
    // tag must exist, or the write would land in the header.
    auto withTable = [&](const char* tag, std::size_t field, uint32_t v) {
        auto d = good;
        put32(d, entryOf(d, tag) + field, v);
        return d;
    };
    struct Case {
        const char* what;
        std::vector<unsigned char> data;
    };
    // The length 0xFFFFFFF0 also wraps in 32-bit sums: with an offset of 0x100 the end would come
    // out as 0xF0, inside the file.
    const std::vector<Case> cases = {
        {"empty", {}},
        {"random bytes", noise},
        {"random bytes behind a TrueType tag",
         [&] {
             auto d = noise;
             put32(d, 0, 0x00010000);
             return d;
         }()},
        {"the first 20 KB", std::vector<unsigned char>(good.begin(), good.begin() + 20000)},
        {"a table past the end", withTable("glyf", 8, static_cast<uint32_t>(good.size()))},
        {"a table longer than the file", withTable("cmap", 12, 0xFFFFFFF0u)},
        {"no character map",
         [&] {
             // Only the tag changes, so the table count, offsets and lengths stay as they were.
             auto d = good;
             std::memcpy(d.data() + entryOf(d, "cmap"), "xxxx", 4);
             return d;
         }()},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_FALSE(checkTrueTypeFont(c.data.data(), c.data.size(), why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
    }
}
