// Fuzzes the font check in front of the rasteriser: any bytes the check lets through must load,
// measure and bake a small atlas of the game's glyphs as the window's font atlas does, without a
// read outside the data (the sanitizers see the rasteriser's code: it is compiled in here).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#define STB_RECT_PACK_IMPLEMENTATION
#include <stb_rect_pack.h>
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#include "platform/FontFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly `size` bytes, so that any read past the end is caught.
    std::vector<unsigned char> font(data, data + size);
    std::string why;
    if (!checkTrueTypeFont(font.data(), font.size(), why)) {
        if (why.empty()) __builtin_trap();  // a refusal must say why
        return 0;
    }
    stbtt_fontinfo info;
    if (!stbtt_InitFont(&info, font.data(), 0)) return 0;
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    const float scale = stbtt_ScaleForPixelHeight(&info, 13.0f);
    (void)scale;
    // The ranges the atlas bakes: ASCII, Latin-1 and a few marks, at one small size.
    static const int kExtras[] = {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2026, 0x20AC, 0xFFFD};
    std::vector<stbtt_packedchar> chars(95 + 96 + 10);
    std::vector<unsigned char> pixels(256 * 256);
    stbtt_pack_context pc;
    if (!stbtt_PackBegin(&pc, pixels.data(), 256, 256, 0, 1, nullptr)) return 0;
    stbtt_pack_range ranges[3] = {};
    ranges[0] = {13.0f, 32, nullptr, 95, chars.data(), 0, 0};
    ranges[1] = {13.0f, 160, nullptr, 96, chars.data() + 95, 0, 0};
    std::vector<int> extras(kExtras, kExtras + 10);
    ranges[2] = {13.0f, 0, extras.data(), 10, chars.data() + 191, 0, 0};
    stbtt_PackFontRanges(&pc, font.data(), 0, ranges, 3);
    stbtt_PackEnd(&pc);
    float x = 0, y = 0;
    stbtt_aligned_quad q;
    for (int i = 0; i < static_cast<int>(chars.size()); ++i)
        stbtt_GetPackedQuad(chars.data(), 256, 256, i, &x, &y, &q, 0);
    return 0;
}
