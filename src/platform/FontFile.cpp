/*
 * Walks a font held in memory and stops at the first problem, leaving its reason in `why`. The
 * checks build on each other: the table directory proves that each table lies in the file, the
 * minimum lengths cover the fixed header fields, the glyph count limits the character map, and the
 * checked glyph locations give checkSimpleGlyph and the composite walk their bounds. Reader's
 * number accessors test nothing, so a length check has to come before each read, and moving a step
 * up can break that.
 */
#include "platform/FontFile.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// A table's place, counted from the start of the file. `found` is kept apart from the length
// because an empty glyf table is accepted.
struct Table {
    std::size_t off = 0;
    std::size_t len = 0;
    bool found = false;
};

// Reads the file's big-endian numbers. Only has() compares with the size; the caller must have
// proved the range before using the others.
class Reader {
public:
    Reader(const unsigned char* d, std::size_t n) : d_(d), n_(n) {}
    // Written with a subtraction because off + len could wrap round. With 110 bytes, off 100 and
    // len 20 the test is 20 <= 10, which fails.
    bool has(std::size_t off, std::size_t len) const { return off <= n_ && len <= n_ - off; }
    uint16_t u16(std::size_t o) const { return static_cast<uint16_t>(d_[o] << 8 | d_[o + 1]); }
    int16_t s16(std::size_t o) const { return static_cast<int16_t>(u16(o)); }
    uint32_t u32(std::size_t o) const {
        // Each high byte is widened before its shift: as a plain int, a byte of 128 or more
        // shifted by 24 would reach the sign bit.
        return static_cast<uint32_t>(d_[o]) << 24 | static_cast<uint32_t>(d_[o + 1]) << 16 |
               static_cast<uint32_t>(d_[o + 2]) << 8 | d_[o + 3];
    }
    unsigned char u8(std::size_t o) const { return d_[o]; }

private:
    const unsigned char* d_;
    std::size_t n_;
};

// Returns false so that a check can record its reason and leave in one statement.
bool fail(std::string& why, const std::string& what) {
    why = what;
    return false;
}

// A cmap subtable of a format the rasteriser reads, with every lookup inside `len` bytes and every
// glyph id it gives below `glyphs` (the metrics are read by glyph id without a check).
bool checkCmapSubtable(const Reader& r, std::size_t at, std::size_t len, std::size_t glyphs, std::string& why) {
    auto badId = [&] { return fail(why, "the character map names a glyph the font does not have"); };
    if (len < 4) return fail(why, "the character map is cut short");
    const uint16_t format = r.u16(at);
    switch (format) {
        case 0:
            if (len < 262) return fail(why, "the character map (format 0) is cut short");
            // The rasteriser bounds its lookups by this length field.
            if (r.u16(at + 2) > len) return fail(why, "the character map (format 0) claims more than it holds");
            for (std::size_t c = 0; c < 256; ++c)
                if (r.u8(at + 6 + c) >= glyphs) return badId();
            return true;
        case 6: {
            if (len < 10) return fail(why, "the character map (format 6) is cut short");
            // The count of glyph ids that follow the 10-byte header, two bytes each: 20 ids need
            // 50 bytes.
            const std::size_t count = r.u16(at + 8);
            if (10 + 2 * count > len) return fail(why, "the character map (format 6) runs past its table");
            for (std::size_t c = 0; c < count; ++c)
                if (r.u16(at + 10 + 2 * c) >= glyphs) return badId();
            return true;
        }
        case 4: {
            if (len < 14) return fail(why, "the character map (format 4) is cut short");
            const uint16_t segX2 = r.u16(at + 6);
            const std::size_t seg = segX2 / 2;
            if (seg == 0 || (segX2 & 1)) return fail(why, "the character map (format 4) has no segments");
            // The lookup is a binary search steered by these three fields: they must be the
            // standard values for the segment count, or the search leaves the table.
            std::size_t pow = 1, log = 0;
            // Finds the largest power of two not above the segment count. For 39 segments pow is
            // 32 and log is 5, so the three fields must read 64, 5 and 14.
            while (pow * 2 <= seg) {
                pow *= 2;
                ++log;
            }
            if (r.u16(at + 8) != 2 * pow || r.u16(at + 10) != log || r.u16(at + 12) != 2 * seg - 2 * pow)
                return fail(why, "the character map (format 4) has a broken search header");
            // Four arrays of two bytes per segment follow the 14-byte header, with two bytes of
            // padding after the first. For two segments the end codes start at 14, start codes at
            // 20, deltas at 24 and range offsets at 28, and the arrays end at 32, which is 16 + 8
            // * 2.
            const std::size_t endCodes = at + 14, startCodes = endCodes + 2 * seg + 2;
            const std::size_t rangeOffsets = startCodes + 4 * seg;
            if (16 + 8 * seg > len) return fail(why, "the character map (format 4) runs past its table");
            for (std::size_t i = 0; i < seg; ++i) {
                const uint16_t end = r.u16(endCodes + 2 * i), start = r.u16(startCodes + 2 * i);
                const uint16_t ro = r.u16(rangeOffsets + 2 * i);
                // An empty range maps no character, and end - start below would be negative.
                if (start > end) continue;
                if (ro == 0) {
                    const uint16_t delta = r.u16(startCodes + 2 * seg + 2 * i);
                    // The counter is wider than 16 bits, since a segment may end at 0xFFFF and a
                    // 16-bit counter would wrap and never pass it. The sum, though, is cut to 16
                    // bits on purpose: character 0xFFFF with delta 1 gives glyph 0.
                    for (uint32_t c = start; c <= end; ++c)
                        if (static_cast<uint16_t>(c + delta) >= glyphs) return badId();
                    continue;
                }
                // Glyph ids of this segment are read at this address and onwards.
                const std::size_t first = rangeOffsets + 2 * i - at + ro;
                if (first + 2 * (static_cast<std::size_t>(end - start) + 1) > len)
                    return fail(why, "the character map (format 4) points past its table");
                for (std::size_t c = 0; c <= static_cast<std::size_t>(end - start); ++c)
                    if (r.u16(at + first + 2 * c) >= glyphs) return badId();
            }
            return true;
        }
        case 12:
        case 13: {
            if (len < 16) return fail(why, "the character map (format 12) is cut short");
            // Kept in 64 bits so that 12 * groups cannot overflow, however large the stored count
            // is.
            const uint64_t groups = r.u32(at + 12);
            if (16 + 12 * groups > len) return fail(why, "the character map (format 12) runs past its table");
            for (std::size_t i = 0; i < groups; ++i) {
                const std::size_t g = at + 16 + 12 * i;
                const uint64_t first = r.u32(g), last = r.u32(g + 4), glyph = r.u32(g + 8);
                if (last < first) continue;
                // In format 12 the glyph ids rise with the characters, so testing the last one
                // covers the group: characters 65 to 90 from glyph 36 reach 61. Format 13 gives
                // the whole group a single glyph.
                const uint64_t top = format == 12 ? glyph + (last - first) : glyph;
                if (top >= glyphs) return badId();
            }
            return true;
        }
        default: return fail(why, "the character map has a format (" + std::to_string(format) + ") that is not read");
    }
}

// Walks one glyph as the rasteriser would: contour ends, instructions, flags and coordinates.
bool checkSimpleGlyph(const Reader& r, std::size_t g, std::size_t len, int contours, std::string& why) {
    // Skips the contour count and the box; the caller has already made sure of these 10 bytes.
    std::size_t p = 10;
    if (p + 2 * static_cast<std::size_t>(contours) + 2 > len) return fail(why, "a glyph is cut short");
    // Starting at -1 lets the first contour end at point 0, and makes a glyph without contours
    // come out with 0 points.
    int lastEnd = -1;
    for (int c = 0; c < contours; ++c) {
        const int end = r.u16(g + p + 2 * static_cast<std::size_t>(c));
        if (end <= lastEnd) return fail(why, "a glyph's contours are out of order");
        lastEnd = end;
    }
    p += 2 * static_cast<std::size_t>(contours);
    const std::size_t points = static_cast<std::size_t>(lastEnd) + 1;
    // Skips the instructions and their length field. p may now lie past len; the tests before each
    // flag and the last one below catch that.
    p += 2 + r.u16(g + p);
    std::vector<unsigned char> flags(points);
    unsigned char flag = 0;
    unsigned repeat = 0;
    // A flag with bit 8 is followed by a repeat count, so a count of 3 makes one flag serve four
    // points.
    for (std::size_t i = 0; i < points; ++i) {
        if (repeat == 0) {
            if (p >= len) return fail(why, "a glyph's outline is cut short");
            flag = r.u8(g + p++);
            if (flag & 8) {
                if (p >= len) return fail(why, "a glyph's outline is cut short");
                repeat = r.u8(g + p++);
            }
        } else {
            --repeat;
        }
        flags[i] = flag;
    }
    // A contour that starts off the curve is closed through its next point: it needs one.
    int start = 0;
    for (int c = 0; c < contours; ++c) {
        const int end = r.u16(g + 10 + 2 * static_cast<std::size_t>(c));
        if (end == start && !(flags[static_cast<std::size_t>(start)] & 1))
            return fail(why, "a glyph has a contour of one point off the curve");
        start = end + 1;
    }
    // Only the size of the coordinates matters here, first all x, then all y. Bit 2 (4 for y)
    // means one byte; without it, bit 16 (32 for y) means none and otherwise there are two. Flag 1
    // thus takes 2 + 2 bytes, and flag 51 takes 1 + 0.
    for (unsigned char f : flags) p += (f & 2) ? 1 : (f & 16) ? 0 : 2;
    for (unsigned char f : flags) p += (f & 4) ? 1 : (f & 32) ? 0 : 2;
    if (p > len) return fail(why, "a glyph's outline is cut short");
    return true;
}

}  // namespace

bool checkTrueTypeFont(const unsigned char* data, std::size_t size, std::string& why) {
    const Reader r(data, size);
    if (!data || size < 12) return fail(why, "too short to be a font");
    const uint32_t tag = r.u32(0);
    if (tag == 0x74746366) return fail(why, "a font collection, not a single font");           // 'ttcf'
    if (tag == 0x4F54544F) return fail(why, "a font with PostScript outlines, not TrueType");  // 'OTTO'
    if (tag != 0x00010000 && tag != 0x74727565) return fail(why, "not a TrueType font");       // 1.0, 'true'
    const std::size_t numTables = r.u16(4);
    if (!r.has(12, 16 * numTables)) return fail(why, "the table directory runs past the end of the file");

    struct Named {
        const char* tag;
        std::size_t minLen;
        Table t;
    };
    // The minimum lengths reach past the last fixed field read below, such as the two bytes at 50
    // in head and at 34 in hhea. The order matters: the references after the loops pick the tables
    // by index.
    Named need[] = {{"cmap", 4, {}}, {"head", 54, {}}, {"hhea", 36, {}}, {"hmtx", 4, {}},
                    {"loca", 2, {}}, {"glyf", 0, {}},  {"maxp", 6, {}}};
    for (std::size_t i = 0; i < numTables; ++i) {
        const std::size_t e = 12 + 16 * i;
        const std::size_t off = r.u32(e + 8), len = r.u32(e + 12);
        // Applies to each table listed, including those this check has no further use for.
        if (!r.has(off, len)) return fail(why, "a table lies outside the file");
        for (Named& n : need)
            if (std::memcmp(data + e, n.tag, 4) == 0 && !n.t.found) n.t = {off, len, true};  // the first one counts
    }
    for (const Named& n : need) {
        if (!n.t.found) return fail(why, std::string("the '") + n.tag + "' table is missing");
        if (n.t.len < n.minLen) return fail(why, std::string("the '") + n.tag + "' table is cut short");
    }
    const Table& cmap = need[0].t;
    const Table& head = need[1].t;
    const Table& hhea = need[2].t;
    const Table& hmtx = need[3].t;
    const Table& loca = need[4].t;
    const Table& glyf = need[5].t;
    const Table& maxp = need[6].t;

    const std::size_t glyphs = r.u16(maxp.off + 4);
    if (glyphs == 0) return fail(why, "the font has no glyphs");
    // Descent is normally negative, so 800 and -200 make a line height of 1000. The subtraction is
    // done in int and cannot overflow.
    const int16_t ascent = r.s16(hhea.off + 4), descent = r.s16(hhea.off + 6);
    if (ascent - descent < 16) return fail(why, "the font's line height is too small");
    const std::size_t unitsPerEm = r.u16(head.off + 18);
    if (unitsPerEm < 16 || unitsPerEm > 16384) return fail(why, "the font's units per em are out of range");
    const std::size_t longMetrics = r.u16(hhea.off + 34);
    if (longMetrics == 0) return fail(why, "the font has no horizontal metrics");
    // Glyphs beyond the long metrics store only a two-byte bearing. With 100 glyphs and 98 long
    // metrics the table needs 4 * 98 + 2 * 2 = 396 bytes.
    const std::size_t shortMetrics = glyphs > longMetrics ? glyphs - longMetrics : 0;
    if (4 * (glyphs < longMetrics ? glyphs : longMetrics) + 2 * shortMetrics > hmtx.len)
        return fail(why, "the horizontal metrics are cut short");

    // The character map the rasteriser picks: the last Windows Unicode or Unicode-platform one.
    const std::size_t encodings = r.u16(cmap.off + 2);
    if (4 + 8 * encodings > cmap.len) return fail(why, "the character map's directory is cut short");
    std::size_t chosen = 0;
    bool haveMap = false;
    for (std::size_t i = 0; i < encodings; ++i) {
        const std::size_t rec = cmap.off + 4 + 8 * i;
        const uint16_t platform = r.u16(rec), encoding = r.u16(rec + 2);
        if ((platform == 3 && (encoding == 1 || encoding == 10)) || platform == 0) {
            chosen = r.u32(rec + 4);
            haveMap = true;
        }
    }
    if (!haveMap) return fail(why, "the font has no Unicode character map");
    // Also keeps the subtraction in the next call from wrapping. The subtable may use all bytes up
    // to the end of cmap.
    if (chosen >= cmap.len) return fail(why, "the character map points outside its table");
    if (!checkCmapSubtable(r, cmap.off + chosen, cmap.len - chosen, glyphs, why)) return false;

    // Glyph locations: inside the glyph table and in order.
    const int locFormat = r.s16(head.off + 50);
    if (locFormat != 0 && locFormat != 1) return fail(why, "the glyph locations have an unknown format");
    const std::size_t entry = locFormat == 0 ? 2 : 4;
    // One entry more than there are glyphs, because a glyph ends where the next one starts.
    if ((glyphs + 1) * entry > loca.len) return fail(why, "the glyph locations are cut short");
    auto location = [&](std::size_t i) -> std::size_t {
        // The short form stores half the offset: a stored 150 means byte 300.
        return locFormat == 0 ? 2 * static_cast<std::size_t>(r.u16(loca.off + 2 * i)) : r.u32(loca.off + 4 * i);
    };
    std::vector<std::size_t> at(glyphs + 1);
    for (std::size_t i = 0; i <= glyphs; ++i) {
        at[i] = location(i);
        // The rising order is what keeps the length at[gi + 1] - at[gi] from wrapping below zero.
        if (at[i] > glyf.len || (i > 0 && at[i] < at[i - 1])) return fail(why, "a glyph lies outside the glyph table");
    }

    // Every glyph's outline. Composite glyphs are drawn by recursion: nesting is bounded, which
    // also refuses a glyph that contains itself.
    std::vector<bool> done(glyphs, false);
    struct Walk {
        const Reader& r;
        const Table& glyf;
        const std::vector<std::size_t>& at;
        std::vector<bool>& done;
        std::string& why;
        bool glyph(std::size_t gi, int level) {
            if (done[gi]) return true;
            if (level > 16) return fail(why, "composite glyphs nest too deeply (or contain themselves)");
            const std::size_t g = glyf.off + at[gi], len = at[gi + 1] - at[gi];
            // Length 0 is a glyph with nothing to draw, such as a space. Any other needs the
            // 10-byte header read next.
            if (len > 0 && len < 10) return fail(why, "a glyph is cut short");
            const int contours = len == 0 ? 0 : r.s16(g);
            // The bitmap's size comes from this box: an inverted one gives a negative size.
            if (len > 0 && (r.s16(g + 2) > r.s16(g + 6) || r.s16(g + 4) > r.s16(g + 8)))
                return fail(why, "a glyph's box is inverted");
            if (len > 0 && contours >= 0 && !checkSimpleGlyph(r, g, len, contours, why)) return false;
            if (len > 0 && contours < 0) {  // any negative count is a composite to the rasteriser
                std::size_t p = 10;
                for (bool more = true; more;) {
                    if (p + 4 > len) return fail(why, "a composite glyph is cut short");
                    const uint16_t flags = r.u16(g + p), part = r.u16(g + p + 2);
                    // Parts placed by matching points are not read (nor their arguments skipped).
                    if (!(flags & 2)) return fail(why, "a composite glyph places a part by matching points");
                    // Four bytes of flags and part number, then two offsets of two bytes each with
                    // bit 1, else of one byte each. Flags 35 (1 + 2 + 32) make a record of 8 bytes
                    // with another to follow.
                    p += 4 + ((flags & 1) ? 4 : 2);
                    // The part's optional scaling: one factor, separate x and y factors, or a full
                    // 2 by 2 matrix, at two bytes a number.
                    p += (flags & 8) ? 2 : (flags & 64) ? 4 : (flags & 128) ? 8 : 0;
                    if (p > len) return fail(why, "a composite glyph is cut short");
                    more = flags & 32;
                    if (part < done.size() && !glyph(part, level + 1)) return false;  // others draw as nothing
                }
            }
            done[gi] = true;
            return true;
        }
    } walk{r, glyf, at, done, why};
    for (std::size_t gi = 0; gi < glyphs; ++gi)
        if (!walk.glyph(gi, 0)) return false;
    return true;
}
