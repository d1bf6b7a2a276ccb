// Text for the windowed backend: one TrueType font rasterised with stb_truetype into a glyph
// texture per pixel size (Latin-1 and the usual typographic marks, so Portuguese reads right).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sdl/Gl.h"

// UTF-8 to code points; malformed bytes become U+FFFD.
std::u32string decodeUtf8(std::string_view s);

class FontAtlas {
public:
    struct Quad {
        float x0, y0, x1, y1;  // pixels, y down, relative to the pen's baseline
        float u0, v0, u1, v1;
    };
    struct Face {
        int pixelSize = 0;
        GLuint texture = 0;
        int texWidth = 0, texHeight = 0;
        float ascent = 0, descent = 0, lineHeight = 0;
        std::vector<unsigned char> packed;  // stbtt_packedchar array, kept opaque here
    };

    FontAtlas() = default;
    ~FontAtlas();
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    bool load(const std::string& path, std::string& error);
    // The face baked at the nearest size at or above `pixelSize` (scale its quads by
    // pixelSize / Face::pixelSize), made on first use.
    const Face& face(int pixelSize);
    // Width in pixels of one line.
    float width(const Face& f, std::u32string_view line) const;
    // The glyph quad of `cp` at pen position (x, baseline y), advancing x.
    bool glyph(const Face& f, char32_t cp, float& x, float y, Quad& q) const;

private:
    int indexOf(char32_t cp) const;
    std::vector<unsigned char> ttf_;
    std::unique_ptr<unsigned char[]> info_;  // stbtt_fontinfo
    std::map<int, Face> faces_;
};
