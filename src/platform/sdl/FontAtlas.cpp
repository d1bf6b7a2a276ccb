/*
 * Decodes UTF-8 and turns one TrueType font into GL glyph textures, metrics and quads. load has to
 * succeed before face is called, because baking reads the font bytes and the parsed font that load
 * stores. face bakes a size on first use and keeps it; width and glyph then only read the Face
 * they are given. face and indexOf share one slot order (ASCII, Latin-1, extras), so a change to
 * one needs the same change in the other. Baking and the destructor call GL and need its context
 * current.
 */
#include "platform/sdl/FontAtlas.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include <stb_rect_pack.h>
#include <stb_truetype.h>

#include "platform/ContentDir.h"
#include "platform/FontFile.h"

namespace {

// Printable ASCII, Latin-1 and a few marks texts use (dashes, quotes, bullet, ellipsis, euro).
constexpr char32_t kExtras[] = {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D,
                                0x2022, 0x2026, 0x20AC, 0x2605, 0x2606, 0xFFFD};
constexpr int kAscii = 95;   // 32..126
constexpr int kLatin1 = 96;  // 160..255
// Twelve extras, so kGlyphs is 95 + 96 + 12 = 203. U+FFFD has to stay the last extra: indexOf
// falls back to the last slot for code points it does not find.
constexpr int kExtraCount = static_cast<int>(sizeof(kExtras) / sizeof(kExtras[0]));
constexpr int kGlyphs = kAscii + kLatin1 + kExtraCount;

}  // namespace

// The lead byte gives the number of continuation bytes, and each of those adds six bits: E2 82 AC
// becomes 0x2, then 0x82, then 0x20AC. Each step of the loop uses at least one byte and adds one
// code point, so the reserved size is enough.
std::u32string decodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        int extra = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The last continuation byte must lie inside the string: a lone C3 at the end fails here
        // and becomes U+FFFD.
        bool ok = i + static_cast<size_t>(extra) < s.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((cc & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Only the lead byte is skipped, so what follows a broken sequence is still read: C3
            // 41 gives U+FFFD and then 'A'.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

FontAtlas::~FontAtlas() {
    for (auto& [size, f] : faces_)
        if (f.texture) glDeleteTextures(1, &f.texture);
}

bool FontAtlas::load(const std::string& path, std::string& error) {
    // Through the content reader: inside a phone's package the font is not a file on disk.
    std::string bytes, why;
    if (!readContentFile(path, bytes, why)) {
        error = "cannot read the font '" + path + "' (" + why + ")";
        return false;
    }
    // stb_truetype keeps a pointer into these bytes instead of copying them, so ttf_ must stay
    // unchanged for as long as info_ is used.
    ttf_.assign(bytes.begin(), bytes.end());
    info_.reset(new unsigned char[sizeof(stbtt_fontinfo)]);
    auto* info = reinterpret_cast<stbtt_fontinfo*>(info_.get());
    why.clear();
    // The check runs before stb_truetype, which does not test the file's offsets against its size.
    // An empty `why` after a failure means that stb itself refused the font.
    if (!checkTrueTypeFont(ttf_.data(), ttf_.size(), why) || !stbtt_InitFont(info, ttf_.data(), 0)) {
        error = "the font '" + path + "' cannot be used (" + (why.empty() ? "not a TrueType font" : why) + ")";
        return false;
    }
    return true;
}

// Maps a code point to its slot in the packed array: 'A' is 33, 0x2014 is 95 + 96 + 1 = 192.
int FontAtlas::indexOf(char32_t cp) const {
    if (cp >= 32 && cp <= 126) return static_cast<int>(cp - 32);
    if (cp >= 160 && cp <= 255) return kAscii + static_cast<int>(cp - 160);
    for (int k = 0; k < kExtraCount; ++k)
        if (kExtras[k] == cp) return kAscii + kLatin1 + k;
    if (cp == 0xA0 || cp == '\t') return 0;     // spaces
    return kAscii + kLatin1 + kExtraCount - 1;  // U+FFFD
}

// Returns the face for the first size in the list that is not smaller than the request: 30 gives
// 32, and anything above 128 gives 128, to be scaled up. The reference stays valid while other
// sizes are added, because std::map does not move its nodes.
const FontAtlas::Face& FontAtlas::face(int pixelSize) {
    // A few baked sizes serve every size (the quads scale): text that grows frame by frame must
    // not bake a new atlas each frame.
    static const int kSizes[] = {10, 13, 16, 20, 24, 28, 32, 40, 48, 56, 64, 80, 96, 128};
    int chosen = kSizes[std::size(kSizes) - 1];
    for (int s : kSizes)
        if (s >= pixelSize) {
            chosen = s;
            break;
        }
    pixelSize = chosen;
    auto it = faces_.find(pixelSize);
    if (it != faces_.end()) return it->second;
    Face& f = faces_[pixelSize];
    f.pixelSize = pixelSize;
    auto* info = reinterpret_cast<stbtt_fontinfo*>(info_.get());

    const float cell = static_cast<float>(pixelSize + 2);
    // A first guess at the texture's side, to save failed packings. For size 32 a cell is 34, the
    // area about 176,000, with a quarter more 220,000, so the side goes 128, 256, 512.
    const float area = static_cast<float>(kGlyphs) * cell * cell * 0.75f;
    int side = 128;
    while (static_cast<float>(side * side) < area * 1.25f && side < 4096) side *= 2;
    std::vector<unsigned char> pixels;
    std::vector<stbtt_packedchar> chars(kGlyphs);
    for (;;) {
        // Cleared on each try, since a packing that failed may already have drawn some glyphs.
        pixels.assign(static_cast<size_t>(side) * static_cast<size_t>(side), 0);
        stbtt_pack_context pc;
        // One texel of padding keeps linear filtering from picking up a neighbouring glyph.
        stbtt_PackBegin(&pc, pixels.data(), side, side, 0, 1, nullptr);
        std::vector<int> extras(kExtras, kExtras + kExtraCount);
        stbtt_pack_range ranges[3] = {};
        ranges[0].font_size = static_cast<float>(pixelSize);
        ranges[0].first_unicode_codepoint_in_range = 32;
        ranges[0].num_chars = kAscii;
        ranges[0].chardata_for_range = chars.data();
        ranges[1].font_size = static_cast<float>(pixelSize);
        ranges[1].first_unicode_codepoint_in_range = 160;
        ranges[1].num_chars = kLatin1;
        ranges[1].chardata_for_range = chars.data() + kAscii;
        ranges[2].font_size = static_cast<float>(pixelSize);
        ranges[2].array_of_unicode_codepoints = extras.data();
        ranges[2].num_chars = kExtraCount;
        ranges[2].chardata_for_range = chars.data() + kAscii + kLatin1;
        const int ok = stbtt_PackFontRanges(&pc, ttf_.data(), 0, ranges, 3);
        stbtt_PackEnd(&pc);
        if (ok || side >= 4096) break;
        side *= 2;
    }
    f.texWidth = f.texHeight = side;
    f.packed.resize(chars.size() * sizeof(stbtt_packedchar));
    std::copy_n(reinterpret_cast<const unsigned char*>(chars.data()), f.packed.size(), f.packed.data());

    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(info, &ascent, &descent, &gap);
    const float scale = stbtt_ScaleForPixelHeight(info, static_cast<float>(pixelSize));
    f.ascent = static_cast<float>(ascent) * scale;
    // Font descent is negative below the baseline; it is stored as a positive distance. With
    // ascent 1500 and descent -500, size 20 gives a scale of 0.01, so 15 above and 5 below.
    f.descent = static_cast<float>(-descent) * scale;
    f.lineHeight = static_cast<float>(ascent - descent + gap) * scale;

    glGenTextures(1, &f.texture);
    glBindTexture(GL_TEXTURE_2D, f.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, side, side, 0, GL_RED, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // White glyphs whose coverage is the alpha: the sprite shader draws them as it draws pictures.
    const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, swizzle[0]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, swizzle[1]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, swizzle[2]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, swizzle[3]);
    return f;
}

// Runs the pen through glyph and drops the quads, so a measured line has the same advances as a
// drawn one.
float FontAtlas::width(const Face& f, std::u32string_view line) const {
    float x = 0;
    Quad q;
    for (char32_t cp : line) glyph(f, cp, x, 0, q);
    return x;
}

// Moves x on for a space too, but returns false for it, so the caller emits no quad.
bool FontAtlas::glyph(const Face& f, char32_t cp, float& x, float y, Quad& q) const {
    const auto* chars = reinterpret_cast<const stbtt_packedchar*>(f.packed.data());
    stbtt_aligned_quad aq;
    float py = y;
    stbtt_GetPackedQuad(chars, f.texWidth, f.texHeight, indexOf(cp), &x, &py, &aq, 0);
    q = Quad{aq.x0, aq.y0, aq.x1, aq.y1, aq.s0, aq.t0, aq.s1, aq.t1};
    return cp != ' ';
}
