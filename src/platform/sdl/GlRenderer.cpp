/*
 * Draws a World with OpenGL: shadowed meshes, then blended sprites, 3D text and glows, then the 2D
 * interface. init has to succeed before render. In render, gather sorts mesh submeshes into
 * groups, whose instances go into one buffer that drawInstances reads pass by pass. A view that
 * stays the same gains two caches, a static shadow layer and a kept picture of the still meshes;
 * an object that changes leaves them and is drawn every frame. Quads go through beginBatch, quad
 * and flush, which share the batch state. All of it needs the GL context current.
 */
#include "platform/sdl/GlRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iostream>
#include <limits>

#include "platform/Physics.h"
#include "platform/Render.h"
#include "platform/World.h"

namespace {

// Faces are flat, so the sun and the ambient light are the same over a whole face: they are
// worked out per vertex and not interpolated (the software rasteriser then sets up one value per
// face instead of gradients); only the shadow lookup runs per pixel. Point lights are drawn as pools
// of light on the ground (see drawWorldSprites): a per-pixel light loop over the whole city
// costs the software renderer about a third of a frame.
const char* kMeshVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 iM0;
layout(location = 3) in vec4 iM1;
layout(location = 4) in vec4 iM2;
layout(location = 5) in vec4 iM3;
layout(location = 6) in vec4 iColor;
layout(location = 7) in vec4 iEmission;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform vec3 uEye;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uSky;
uniform vec3 uGround;
flat out vec3 vBase;
flat out vec3 vSun;
flat out float vAlpha;
#if SHADOWS
out vec3 vShadow;
#endif
#if KEPT
flat out vec2 vParts;  // the sky's share of the ambient light, and the sun's slant (0 when it glows)
#endif
void main() {
    mat4 m = mat4(iM0, iM1, iM2, iM3);
    vec4 wp = m * vec4(aPos, 1.0);
    vec3 n = normalize(mat3(m) * aNormal);
    if (dot(n, uEye - wp.xyz) < 0.0) n = -n;  // thin quads are lit from the side we see
    vBase = iColor.rgb * mix(uGround, uSky, n.y * 0.5 + 0.5) + iEmission.rgb;
    vSun = iColor.rgb * uSunColor * max(dot(n, -uSunDir), 0.0);
    vAlpha = iColor.a;
#if SHADOWS
    vShadow = (uLightViewProj * wp).xyz;  // the sun's view is orthographic: no divide
#endif
#if KEPT
    bool glows = max(iEmission.r, max(iEmission.g, iEmission.b)) > 0.0;
    vParts = vec2(n.y * 0.5 + 0.5, glows ? 0.0 : max(dot(n, -uSunDir), 0.0));
#endif
    gl_Position = uViewProj * wp;
}
)";

// Full shadow leaves 0.3 of the sun's light and full light gives 0.3 + 0.7 = 1; kRetouchFs uses
// the same two numbers and must change with them. KEPT needs SHADOWS as well, because shadedOut is
// written inside that branch.
const char* kMeshFs = R"(
flat in vec3 vBase;
flat in vec3 vSun;
flat in float vAlpha;
#if SHADOWS
in vec3 vShadow;
uniform sampler2DShadow uShadowMap;
#endif
layout(location = 0) out vec4 fragColor;
#if KEPT
// The kept picture's pixel in parts: its colour under any shadow with (in alpha) the sun's slant
// on it; the sky's share of its ambient light goes into the picture's alpha. From these the
// sun's light on it is found again.
flat in vec2 vParts;
layout(location = 1) out vec4 shadedOut;
#endif
void main() {
    vec3 c = vBase;
#if SHADOWS
    // One filtered compare: the sampler blends the four nearest depth tests. vShadow is already in
    // the map's texture space with the depth bias taken off; the map's outermost texels are kept
    // at the far depth, so points outside the sun's box read as lit.
    float lit = texture(uShadowMap, vShadow);
    c += vSun * (0.3 + 0.7 * lit);
#if KEPT
    shadedOut = vec4(vBase + vSun * 0.3, vParts.y);
#endif
#else
    c += vSun;
#endif
    fragColor = vec4(c, vAlpha);
#if KEPT
    fragColor.a = vParts.x;  // the kept meshes are opaque
#endif
}
)";

// Where a moving caster's shadow may fall on the kept picture: the kept point under each pixel is
// found again from the kept depth and looked up in the full shadow map, and the pixel lit again
// from its kept parts; the blending's alpha keeps that only where it is darker than the kept
// pixel. A glowing surface keeps no sun slant and is left as kept.
const char* kRetouchVs = R"(
layout(location = 0) in vec3 aPos;
void main() { gl_Position = vec4(aPos.xy, 0.0, 1.0); }
)";

// Undoes the kept shading and applies the sun again. For colour 0.5, ambient 0.5, sun 0.8 and
// slant 1, shaded is 0.5 * (0.5 + 0.24) = 0.37; lit is 0.8 * 0.37 / 0.74 = 0.4, and the fully lit
// pixel 0.37 + 0.28 = 0.65, which is 0.5 * 1.3. The alpha is exactly 0 or 1, so blending either
// leaves the pixel or replaces it.
const char* kRetouchFs = R"(
uniform highp sampler2D uKeptDepth;
uniform highp sampler2D uKeptColor;
uniform highp sampler2D uKeptShaded;
uniform sampler2DShadow uFullMap;
uniform mat4 uViewToMap;  // the view's clip space to the full map's texture space
uniform vec2 uViewSize;
uniform vec3 uSunColor;
uniform vec3 uSky;
uniform vec3 uGround;
out vec4 fragColor;
void main() {
    vec2 uv = gl_FragCoord.xy / uViewSize;
    float d = texture(uKeptDepth, uv).r;
    vec4 m = uViewToMap * vec4(uv * 2.0 - 1.0, d * 2.0 - 1.0, 1.0);
    vec3 s = m.xyz / m.w;
    vec4 kept = texture(uKeptColor, uv);
    vec4 shaded = texture(uKeptShaded, uv);
    // shaded = colour * (ambient + 0.3 * sun * slant), the sun's light = colour * sun * slant.
    vec3 sunLight = uSunColor * shaded.a;
    vec3 lit = sunLight * shaded.rgb / (mix(uGround, uSky, kept.a) + 0.3 * sunLight);
    vec3 c = shaded.rgb + lit * (0.7 * texture(uFullMap, s));
    // Only a pixel the full map makes darker by more than a step of the picture changes (it is
    // then lit again from its parts): elsewhere it stays exactly as kept. Nothing kept (the far
    // plane) or no sun on it: left alone. No discard: the stencil test then comes before the
    // shading, so a pixel under two outlines is shaded once.
    bool darker = d < 1.0 && shaded.a > 0.0 && any(lessThan(c, kept.rgb - 1.5 / 255.0));
    fragColor = vec4(c, darker ? 1.0 : 0.0);
}
)";

// Reads the model matrix from the same attribute locations as kMeshVs, so a mesh's one vertex
// array serves both programs.
const char* kShadowVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec4 iM0;
layout(location = 3) in vec4 iM1;
layout(location = 4) in vec4 iM2;
layout(location = 5) in vec4 iM3;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * (mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0)); }
)";

// The colour goes nowhere: the shadow framebuffers have no colour buffer and keep only the depth.
const char* kShadowFs = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// The three inputs follow the Vtx layout that init sets up for batchVao_. The colour arrives as
// bytes scaled to 0..1.
const char* kSpriteVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform mat4 uMVP;
out vec2 vUV;
out vec4 vColor;
void main() {
    vUV = aUV;
    vColor = aColor;
    gl_Position = uMVP * vec4(aPos, 1.0);
}
)";

// The limit lies just above 1/255 (0.0039), so pixels whose alpha would be 0 or 1 out of 255 are
// dropped before blending.
const char* kSpriteFs = R"(
in vec2 vUV;
in vec4 vColor;
out vec4 fragColor;
uniform sampler2D uTex;
void main() {
    vec4 c = texture(uTex, vUV) * vColor;
    if (c.a < 0.004) discard;
    fragColor = c;
}
)";

// Returns 0 on failure, with the driver's log in `error` and the shader object already deleted.
GLuint compile(GLenum type, const std::string& src, std::string& error) {
    GLuint s = glCreateShader(type);
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string("shader: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// `keep`: the program's binary will be read back for the program cache.
GLuint link(const std::string& header, const char* vs, const char* fs, bool keep, std::string& error) {
    GLuint v = compile(GL_VERTEX_SHADER, header + vs, error);
    if (!v) return 0;
    GLuint f = compile(GL_FRAGMENT_SHADER, header + fs, error);
    if (!f) return 0;
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    // The hint has an effect only when it is set before linking.
    if (keep) glProgramParameteri(p, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
    glLinkProgram(p);
    // A shader that is still attached is only marked here; GL frees it together with the program.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error = std::string("shader link: ") + log;
        return 0;
    }
    return p;
}

// Gives -1 for a uniform the program does not have or that the driver dropped as unused. glUniform
// calls ignore -1, so useMeshProgram can set the same uniforms on programs with and without
// shadows.
GLint loc(GLuint p, const char* name) { return glGetUniformLocation(p, name); }

// The ambient light from above and from below.
constexpr float kSky[3] = {0.50f, 0.54f, 0.62f}, kGround[3] = {0.34f, 0.33f, 0.31f};

// Clamps before rounding, so colours brighter than 1 end at 255 and do not wrap: 0.5 gives 128,
// 1.7 gives 255.
unsigned char byteOf(float v) { return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// The six planes of a view volume, taken from the rows of its clip matrix: a point is inside the
// left side when w + x >= 0, inside the right when w - x >= 0, and so on. The matrix is stored by
// columns, hence the swapped indices in row. Dividing by the normal's length makes each plane
// yield true distances, which visible compares with a radius.
struct Planes {
    Vec4 p[6];
    explicit Planes(const Mat4& m) {
        auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
        p[0] = row(3) + row(0);
        p[1] = row(3) - row(0);
        p[2] = row(3) + row(1);
        p[3] = row(3) - row(1);
        p[4] = row(3) + row(2);
        p[5] = row(3) - row(2);
        for (auto& q : p) q /= glm::length(Vec3(q));
    }
    // A sphere is out only when it lies wholly behind one plane: with radius 2, a centre 1.5
    // behind stays and one 2.5 behind goes. Near the volume's corners a sphere outside may still
    // pass, which costs a draw but loses nothing.
    bool visible(const Vec3& c, float r) const {
        for (const auto& q : p)
            if (glm::dot(Vec3(q), c) + q.w < -r) return false;
        return true;
    }
};

// The world box around a local box placed by m.
void worldBox(const Mat4& m, const Vec3& lo, const Vec3& hi, Vec3& wlo, Vec3& whi) {
    const Vec3 c = Vec3(m * Vec4((lo + hi) * 0.5f, 1.0f));
    const Vec3 h = (hi - lo) * 0.5f;
    // Each world half extent sums what the three turned local axes add to it. A box of half size 1
    // turned 45 degrees about y gets 0.707 + 0.707 = 1.414 along x.
    const Vec3 e = glm::abs(Vec3(m[0])) * h.x + glm::abs(Vec3(m[1])) * h.y + glm::abs(Vec3(m[2])) * h.z;
    wlo = c - e;
    whi = c + e;
}

// The longest of the three axes. A bounding radius times this still covers a mesh whose axes are
// scaled by different amounts.
float maxScale(const Mat4& m) {
    return std::max({glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))});
}

// Points attributes 2 to 7 at the instance data that starts `base` bytes into the bound array
// buffer: 16 floats of matrix, 4 of colour, 4 of emission, 96 bytes in all, which must match
// Instance. GL 3.3 and GLES 3.0 have no base instance for draws, so drawInstances moves these
// pointers for each group. The mesh's vertex array must be bound, as it records them.
void setInstanceAttribs(size_t base) {
    const auto stride = static_cast<GLsizei>(sizeof(float) * 24);
    for (int k = 0; k < 4; ++k)
        glVertexAttribPointer(static_cast<GLuint>(2 + k), 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(base + sizeof(float) * static_cast<size_t>(4 * k)));
    glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + sizeof(float) * 16));
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + sizeof(float) * 20));
}

}  // namespace

// GL ignores the name 0 in its delete calls, so targets and programs that were never made need no
// test. The counts given to the calls must follow the arrays above them.
GlRenderer::~GlRenderer() {
    for (auto& [k, m] : gpuMeshes_) {
        glDeleteVertexArrays(1, &m->vao);
        glDeleteBuffers(1, &m->vbo);
        glDeleteBuffers(1, &m->ebo);
    }
    for (auto& [k, t] : textures_) glDeleteTextures(1, &t.id);
    GLuint texs[] = {white_, halo_, resolveColor_, shadowTex_, staticShadowTex_, keptColor_, keptShaded_, keptDepth_};
    glDeleteTextures(8, texs);
    GLuint rbs[] = {msColor_, msDepth_, resolveDepth_};
    glDeleteRenderbuffers(3, rbs);
    GLuint fbos[] = {msFbo_, resolveFbo_, shadowFbo_, staticShadowFbo_, keptFbo_};
    glDeleteFramebuffers(5, fbos);
    GLuint bufs[] = {instanceVbo_, batchVbo_};
    glDeleteBuffers(2, bufs);
    glDeleteVertexArrays(1, &batchVao_);
    for (GLuint prog : meshPrograms_) glDeleteProgram(prog);
    glDeleteProgram(keptProgram_);
    glDeleteProgram(retouchProgram_);
    glDeleteProgram(shadowProgram_);
    glDeleteProgram(spriteProgram_);
}

// Returns a linked program, from the program cache when it holds a usable binary, else compiled
// from source and then stored. Returns 0 with `error` set when the source does not build. The
// binary formats and the driver string must be read before the first call, as init does.
GLuint GlRenderer::program(const std::string& header, const char* vs, const char* fs, std::string& error) {
    const bool cached = programs_.on() && !binaryFormats_.empty();
    uint64_t key = 0;
    if (cached) {
        // The zero bytes between the parts keep the same text, split differently between header
        // and shaders, from giving the same key.
        key = ProgramCache::keyOf(driver_, header + '\0' + vs + '\0' + fs);
        uint32_t format = 0;
        std::vector<unsigned char> binary;
        // A stored binary is tried only when its format is one the driver lists; GL raises an
        // error for others.
        if (programs_.load(key, format, binary) && std::find(binaryFormats_.begin(), binaryFormats_.end(),
                                                             static_cast<GLint>(format)) != binaryFormats_.end()) {
            GLuint p = glCreateProgram();
            glProgramBinary(p, format, binary.data(), static_cast<GLsizei>(binary.size()));
            GLint ok = 0;
            glGetProgramiv(p, GL_LINK_STATUS, &ok);
            if (ok) {
                ++programsFromCache_;
                return p;
            }
            glDeleteProgram(p);  // another driver's, or damaged: made again below
        }
    }
    const GLuint p = link(header, vs, fs, cached, error);
    // Without the cache there is nothing to read back, and a failed link has no binary.
    if (!p || !cached) return p;
    GLint length = 0;
    glGetProgramiv(p, GL_PROGRAM_BINARY_LENGTH, &length);
    std::vector<unsigned char> binary(static_cast<size_t>(std::max(0, length)));
    GLsizei written = 0;
    GLenum format = 0;
    if (length > 0) glGetProgramBinary(p, length, &written, &format, binary.data());
    // The driver reports how many bytes it really wrote, which may be fewer than the length it
    // announced.
    binary.resize(static_cast<size_t>(std::max(0, written)));
    std::string why;
    // Failing to store costs only time at the next start, so the program is still returned and the
    // warning is printed once, not once per program.
    if (!programs_.store(key, format, binary, why) && !cacheWarned_) {
        cacheWarned_ = true;
        std::cerr << "greenwave: compiled shaders are not kept (" << why << "); they are compiled at each start\n";
    }
    return p;
}

// Loads the font, then prepares the cache, then builds the programs, in that order because program
// depends on the cache's state. Returns false at the first failure with the reason in `error`;
// whatever exists by then is left to the destructor.
bool GlRenderer::init(const std::string& fontPath, bool es, std::string& error, const std::string& programCacheDir) {
    es_ = es;
    if (!font_.load(fontPath, error)) return false;
    programs_ = ProgramCache(programCacheDir);
    if (programs_.on()) {
        GLint n = 0;
        glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &n);
        binaryFormats_.assign(static_cast<size_t>(std::max(0, n)), 0);
        if (n > 0) glGetIntegerv(GL_PROGRAM_BINARY_FORMATS, binaryFormats_.data());
        // The driver's names and versions are handed to the cache key, so that another driver or
        // an updated one looks for its own binaries.
        for (GLenum e : {GL_VENDOR, GL_RENDERER, GL_VERSION, GL_SHADING_LANGUAGE_VERSION}) {
            const auto* v = reinterpret_cast<const char*>(glGetString(e));
            driver_ += v ? v : "?";
            driver_ += '\n';
        }
    }
    const std::string header =
        es ? "#version 300 es\nprecision highp float;\nprecision highp sampler2DShadow;\n" : "#version 330 core\n";
    // Without shadows the shader skips the lookup altogether.
    for (int sh = 0; sh < 2; ++sh) {
        // Index 0 is the program without shadows and 1 the one with them; render picks by the same
        // index.
        meshPrograms_[sh] =
            program(header + "#define SHADOWS " + std::to_string(sh) + "\n#define KEPT 0\n", kMeshVs, kMeshFs, error);
        if (!meshPrograms_[sh]) return false;
    }
    // Used to draw the kept picture when shadows are on; without shadows render takes the plain
    // mesh program for that too.
    keptProgram_ = program(header + "#define SHADOWS 1\n#define KEPT 1\n", kMeshVs, kMeshFs, error);
    if (!keptProgram_) return false;
    retouchProgram_ = program(header, kRetouchVs, kRetouchFs, error);
    if (!retouchProgram_) return false;
    shadowProgram_ = program(header, kShadowVs, kShadowFs, error);
    if (!shadowProgram_) return false;
    spriteProgram_ = program(header, kSpriteVs, kSpriteFs, error);
    if (!spriteProgram_) return false;

    glGenBuffers(1, &instanceVbo_);
    glGenVertexArrays(1, &batchVao_);
    glGenBuffers(1, &batchVbo_);
    // The vertex array records the buffer and the attribute layout, so a flush only has to bind it
    // and refill the buffer.
    glBindVertexArray(batchVao_);
    glBindBuffer(GL_ARRAY_BUFFER, batchVbo_);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vtx), reinterpret_cast<void*>(offsetof(Vtx, x)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vtx), reinterpret_cast<void*>(offsetof(Vtx, u)));
    // Normalised: the bytes 0..255 reach the shader as 0..1.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vtx), reinterpret_cast<void*>(offsetof(Vtx, rgba)));
    glBindVertexArray(0);

    auto makeTexture = [](int w, int h, const unsigned char* rgba) {
        GLuint t = 0;
        glGenTextures(1, &t);
        glBindTexture(GL_TEXTURE_2D, t);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        return t;
    };
    const unsigned char white[4] = {255, 255, 255, 255};
    // Stands in for a texture wherever a quad has a plain colour, so such quads share one texture
    // and can be drawn together.
    white_ = makeTexture(1, 1, white);
    // A soft round glow for lit lamps.
    constexpr int kHalo = 64;
    std::vector<unsigned char> halo(kHalo * kHalo * 4);
    for (int y = 0; y < kHalo; ++y)
        for (int x = 0; x < kHalo; ++x) {
            // The half takes the texel's centre, which makes the glow symmetric. Alpha falls from
            // nearly 1 in the middle to about 0.22 at half the radius and 0 at the rim; the
            // corners lie beyond radius 1 and are clamped to 0.
            const float dx = (static_cast<float>(x) + 0.5f) / kHalo * 2.0f - 1.0f;
            const float dy = (static_cast<float>(y) + 0.5f) / kHalo * 2.0f - 1.0f;
            const float d = std::min(1.0f, std::sqrt(dx * dx + dy * dy));
            const float a = std::pow(1.0f - d, 2.2f);
            unsigned char* p = &halo[static_cast<size_t>((y * kHalo + x) * 4)];
            p[0] = p[1] = p[2] = 255;
            p[3] = byteOf(a);
        }
    halo_ = makeTexture(kHalo, kHalo, halo.data());

    // The extension is looked for on desktop GL only, so under GLES haveAnisotropy_ is not set
    // here and textureFor leaves that parameter alone.
    if (!es) {
        GLint n = 0;
        glGetIntegerv(GL_NUM_EXTENSIONS, &n);
        for (GLint i = 0; i < n; ++i) {
            const auto* e = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
            if (e && (std::strcmp(e, "GL_EXT_texture_filter_anisotropic") == 0 ||
                      std::strcmp(e, "GL_ARB_texture_filter_anisotropic") == 0))
                haveAnisotropy_ = true;
        }
    }
    return true;
}

// Takes effect from the next frame: ensureTargets sees a changed sample count and makes its
// targets again. Level 1 gives 0 samples, 4 gives 4, 16 is cut to 8.
void GlRenderer::applyQuality(const QualitySettings& q) {
    // The game's profile asks for anti-aliasing level 1, which is no multisampling.
    samples_ = q.antiAliasing >= 2 ? std::min(q.antiAliasing, 8) : 0;
    shadows_ = q.shadows && q.shadowDistance > 0;
    shadowDistance_ = q.shadowDistance;
    anisotropic_ = q.anisotropicFiltering;
    // Anisotropy is set on a texture when it is made, so all are dropped here and textureFor
    // uploads each again when it is next drawn.
    for (auto& [k, t] : textures_) glDeleteTextures(1, &t.id);
    textures_.clear();
}

// Makes the framebuffers for this size and sample count, and does nothing when they already fit. A
// non-zero resolveFbo_ means that a set exists. The shadow maps do not depend on the window's size
// and are made once.
void GlRenderer::ensureTargets(int w, int h) {
    if (w == targetWidth_ && h == targetHeight_ && samples_ == fbSamples_ && resolveFbo_) return;
    if (resolveFbo_) {
        GLuint texs[] = {resolveColor_, keptColor_, keptShaded_, keptDepth_};
        glDeleteTextures(4, texs);
        GLuint rbs[] = {msColor_, msDepth_, resolveDepth_};
        glDeleteRenderbuffers(3, rbs);
        GLuint fbos[] = {msFbo_, resolveFbo_, keptFbo_};
        glDeleteFramebuffers(3, fbos);
        // Without multisampling these are not made again below, so their names must not stay
        // behind after the delete.
        msFbo_ = msColor_ = msDepth_ = 0;
    }
    targetWidth_ = w;
    targetHeight_ = h;
    fbSamples_ = samples_;
    glGenFramebuffers(1, &resolveFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
    glGenTextures(1, &resolveColor_);
    glBindTexture(GL_TEXTURE_2D, resolveColor_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolveColor_, 0);
    // With a stencil, of the kept picture's format: the picture's depth is copied into it.
    glGenRenderbuffers(1, &resolveDepth_);
    glBindRenderbuffer(GL_RENDERBUFFER, resolveDepth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, resolveDepth_);
    glGenFramebuffers(1, &keptFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, keptFbo_);
    // Nearest filtering because the retouch needs the exact value of one pixel, not a blend with
    // its neighbours. GLES 3.0 also requires it for a depth texture that is read without
    // comparison.
    auto sampled = [](GLuint& tex, GLenum internal, GLenum format, GLenum type, int tw, int th) {
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), tw, th, 0, format, type, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    };
    sampled(keptColor_, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, w, h);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, keptColor_, 0);
    sampled(keptShaded_, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, w, h);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, keptShaded_, 0);

    // Depth and stencil together, in the format of resolveDepth_: GL copies depth between
    // framebuffers only when their formats match.
    sampled(keptDepth_, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, w, h);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, keptDepth_, 0);
    const GLenum parts[] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
    glDrawBuffers(2, parts);
    // The copy into the resolve target reads this attachment alone; the second one, with the
    // shading parts, is only sampled by the retouch.
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    // The new textures have no contents yet, so the kept picture has to be built up again from a
    // settled view.
    keptValid_ = false;
    drawn_.clear();
    // No stencil here: the retouch, which needs one, works over the kept picture, and render does
    // not keep a picture while multisampling is on.
    if (samples_ > 0) {
        glGenFramebuffers(1, &msFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, msFbo_);
        glGenRenderbuffers(1, &msColor_);
        glBindRenderbuffer(GL_RENDERBUFFER, msColor_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_RGBA8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor_);
        glGenRenderbuffers(1, &msDepth_);
        glBindRenderbuffer(GL_RENDERBUFFER, msDepth_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_DEPTH_COMPONENT24, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msDepth_);
    }
    if (!shadowFbo_) {
        auto depthTarget = [this](GLuint& fbo, GLuint& tex) {
            glGenFramebuffers(1, &fbo);
            glBindFramebuffer(GL_FRAMEBUFFER, fbo);
            glGenTextures(1, &tex);
            glBindTexture(GL_TEXTURE_2D, tex);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowSize_, shadowSize_, 0, GL_DEPTH_COMPONENT,
                         GL_UNSIGNED_INT, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            // With comparison on, a lookup answers whether the given depth is at or before the
            // stored one. Linear filtering then blends four such answers, which softens the
            // shadow's edge.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, tex, 0);
            // There is no colour attachment, and desktop GL 3.3 calls the framebuffer incomplete
            // if a draw or read buffer still names one.
            GLenum none = GL_NONE;
            glDrawBuffers(1, &none);
            glReadBuffer(GL_NONE);
        };
        depthTarget(shadowFbo_, shadowTex_);
        depthTarget(staticShadowFbo_, staticShadowTex_);
        staticValid_ = false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

namespace {
// A 64-bit FNV-1a hash over counts, positions, normals and indices. The lengths are mixed in so
// that two submeshes of 3 indices differ from one of 6 with the same data. meshFor takes equal
// hashes as equal meshes and lets them share GPU buffers.
uint64_t hashMesh(const Mesh& m) {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    };
    const size_t counts[3] = {m.positions.size(), m.normals.size(), m.submeshes.size()};
    mix(counts, sizeof counts);
    mix(m.positions.data(), m.positions.size() * sizeof(Vec3));
    mix(m.normals.data(), m.normals.size() * sizeof(Vec3));
    for (const auto& sub : m.submeshes) {
        const size_t n = sub.size();
        mix(&n, sizeof n);
        mix(sub.data(), sub.size() * sizeof(uint32_t));
    }
    return h;
}
}  // namespace

// Gives up one user of the mesh; the buffers go when the last one leaves. The mesh's groups stay
// in groups_ with no mesh, because groupIndex_ holds positions in that vector for the other
// meshes; drawInstances skips them and purgeCaches clears them.
void GlRenderer::releaseMesh(GpuMesh* g) {
    if (!g || --g->users > 0) return;
    groupIndex_.erase(g);
    for (Group& grp : groups_)
        if (grp.mesh == g) {
            grp.mesh = nullptr;
            grp.opaque.clear();
            grp.transparent.clear();
            grp.casters.clear();
            grp.staticCasters.clear();
            grp.kept.clear();
        }
    glDeleteVertexArrays(1, &g->vao);
    glDeleteBuffers(1, &g->vbo);
    glDeleteBuffers(1, &g->ebo);
    // Destroys the object g points to, so it comes after everything that reads g.
    gpuMeshes_.erase(g->hash);
}

// Returns the GPU copy of a mesh and uploads it at the first call. The lookup is by address, which
// is quick but not enough: once a mesh is gone, another may get its address, so an entry whose
// source has expired is released and made anew. A mesh changed in place at the same address is not
// uploaded again.
GlRenderer::GpuMesh* GlRenderer::meshFor(const std::shared_ptr<const Mesh>& m) {
    auto it = meshes_.find(m.get());
    if (it != meshes_.end()) {
        if (!it->second.source.expired()) return it->second.gpu;
        releaseMesh(it->second.gpu);
        meshes_.erase(it);
    }
    const uint64_t hash = hashMesh(*m);
    MeshEntry& entry = meshes_[m.get()];
    entry.source = m;
    // Another mesh object with the same contents is already on the GPU: it is shared and counted,
    // so the two also land in the same groups and are drawn in one call.
    if (auto found = gpuMeshes_.find(hash); found != gpuMeshes_.end()) {
        entry.gpu = found->second.get();
        ++entry.gpu->users;
        return entry.gpu;
    }
    auto owned = std::make_unique<GpuMesh>();
    GpuMesh& g = *owned;
    g.hash = hash;
    g.users = 1;
    entry.gpu = owned.get();
    gpuMeshes_[hash] = std::move(owned);
    std::vector<float> verts;
    verts.reserve(m->positions.size() * 6);
    Vec3 lo(1e30f), hi(-1e30f);
    for (size_t i = 0; i < m->positions.size(); ++i) {
        const Vec3& p = m->positions[i];
        // A vertex without a normal of its own gets one pointing up.
        const Vec3 n = i < m->normals.size() ? m->normals[i] : Vec3(0, 1, 0);
        verts.insert(verts.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    // Without this the box of an empty mesh would keep its huge start values and spoil the culling
    // sphere.
    if (m->positions.empty()) lo = hi = Vec3(0.0f);
    g.center = (lo + hi) * 0.5f;
    g.lo = lo;
    g.hi = hi;
    // Half the box's diagonal: a box of 2 x 2 x 1 has a diagonal of 3 and a radius of 1.5.
    g.radius = glm::length(hi - lo) * 0.5f;
    std::vector<uint32_t> idx;
    for (const auto& sub : m->submeshes) {
        g.offsets.push_back(static_cast<GLsizei>(idx.size()));
        g.counts.push_back(static_cast<GLsizei>(sub.size()));
        Vec3 slo(1e30f), shi(-1e30f);
        for (uint32_t k : sub) {
            if (k >= m->positions.size()) continue;
            idx.push_back(k);
            slo = glm::min(slo, m->positions[k]);
            shi = glm::max(shi, m->positions[k]);
        }
        // Counted again from what was really appended, because indices outside the mesh are left
        // out above. A count of 0 makes gather skip the submesh.
        g.counts.back() = static_cast<GLsizei>(idx.size()) - g.offsets.back();
        if (sub.empty()) slo = shi = g.center;
        g.subCenter.push_back((slo + shi) * 0.5f);
        g.subRadius.push_back(glm::length(shi - slo) * 0.5f);
    }
    glGenVertexArrays(1, &g.vao);
    glBindVertexArray(g.vao);
    glGenBuffers(1, &g.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(float)), verts.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(float) * 6, nullptr);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(float) * 6, reinterpret_cast<void*>(sizeof(float) * 3));
    glGenBuffers(1, &g.ebo);
    // The index buffer's binding belongs to the vertex array, so that array must still be bound
    // here.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)), idx.data(),
                 GL_STATIC_DRAW);
    // The attribute pointers remember the buffer bound when they are set; this one holds the
    // instances of all meshes. The divisor 1 moves these attributes on once per instance instead
    // of once per vertex.
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    for (GLuint a = 2; a <= 7; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    setInstanceAttribs(0);
    glBindVertexArray(0);
    return &g;
}

namespace {
// One mipmap level from the one above: each texel the mean of the 2 x 2 texels it covers, rounded
// to nearest (a side of 1 stays 1; an odd last row or column is left out, as by a box filter).
void halveRgba(const unsigned char* src, int w, int h, unsigned char* dst, int nw, int nh) {
    auto at = [](const unsigned char* p, int width, int x, int y) {
        return p + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    };
    for (int y = 0; y < nh; ++y) {
        // On a side of 1 both rows are row 0: each texel is counted twice and the mean stays
        // right.
        const int y0 = std::min(y * 2, h - 1), y1 = std::min(y * 2 + 1, h - 1);
        for (int x = 0; x < nw; ++x) {
            const int x0 = std::min(x * 2, w - 1), x1 = std::min(x * 2 + 1, w - 1);
            const unsigned char *a = at(src, w, x0, y0), *b = at(src, w, x1, y0);
            const unsigned char *c = at(src, w, x0, y1), *d = at(src, w, x1, y1);
            unsigned char* o = dst + (static_cast<size_t>(y) * static_cast<size_t>(nw) + static_cast<size_t>(x)) * 4;
            for (int k = 0; k < 4; ++k) o[k] = static_cast<unsigned char>((a[k] + b[k] + c[k] + d[k] + 2) / 4);
        }
    }
}
}  // namespace

// Returns the GL texture of a sprite and uploads it at the first call; a missing sprite, or one
// with fewer bytes than its size needs, gets the white texel. Entries are found by address and
// made again once their source has expired, as in meshFor.
GLuint GlRenderer::textureFor(const SpriteRef& s) {
    if (!s || s->width <= 0 || s->height <= 0 ||
        s->rgba.size() < static_cast<size_t>(s->width) * static_cast<size_t>(s->height) * 4)
        return white_;
    auto it = textures_.find(s.get());
    if (it != textures_.end()) {
        if (!it->second.source.expired()) return it->second.id;
        glDeleteTextures(1, &it->second.id);
        textures_.erase(it);
    }
    Tex& t = textures_[s.get()];
    t.source = s;
    glGenTextures(1, &t.id);
    glBindTexture(GL_TEXTURE_2D, t.id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, s->width, s->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, s->rgba.data());
    // The smaller levels are averaged here: the driver's own mipmap generation costs the software
    // renderer about 50 ms the first time (its blit shaders are compiled then), in the first frame.
    int w = s->width, h = s->height;
    std::vector<unsigned char> above(s->rgba.begin(), s->rgba.begin() + static_cast<std::ptrdiff_t>(w) * h * 4), level;
    // Halves until both sides are 1: 5 x 2 gives 2 x 1 and then 1 x 1. The chain has to be
    // complete, since GL treats a texture with a mipmap filter and missing levels as incomplete
    // and does not sample it properly.
    for (int n = 1; w > 1 || h > 1; ++n) {
        const int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
        level.resize(static_cast<size_t>(nw) * static_cast<size_t>(nh) * 4);
        halveRgba(above.data(), w, h, level.data(), nw, nh);
        glTexImage2D(GL_TEXTURE_2D, n, GL_RGBA8, nw, nh, 0, GL_RGBA, GL_UNSIGNED_BYTE, level.data());
        above.swap(level);
        w = nw;
        h = nh;
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (anisotropic_ && haveAnisotropy_) glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, 4.0f);
    const size_t texels = static_cast<size_t>(s->width) * static_cast<size_t>(s->height);
    // Notes whether all texels equal the first, stopping at the first that differs. spriteTexture
    // uses this to draw such pictures as plain colour.
    t.solid = true;
    for (size_t i = 1; i < texels && t.solid; ++i) t.solid = std::memcmp(&s->rgba[i * 4], &s->rgba[0], 4) == 0;
    t.colour = Color(s->rgba[0] / 255.0f, s->rgba[1] / 255.0f, s->rgba[2] / 255.0f, s->rgba[3] / 255.0f);
    return t.id;
}

// Picks the texture for a sprite and may change `tint`. A picture of one colour is replaced by the
// white texel with that colour multiplied into the tint: red 0.5 under a tint of 0.8 gives 0.4,
// just as the shader would. Plain panels then share one texture and need fewer draw calls.
GLuint GlRenderer::spriteTexture(const SpriteRef& s, Color& tint) {
    const GLuint id = textureFor(s);
    const auto it = textures_.find(s.get());
    if (id == white_ || it == textures_.end() || !it->second.solid) return id;
    const Color& c = it->second.colour;
    tint = Color(tint.r * c.r, tint.g * c.g, tint.b * c.b, tint.a * c.a);
    return white_;
}

// Frees what belongs to meshes and sprites that no longer exist. The groups and their index are
// dropped together, as the index holds positions in groups_; groupsOf fills both again. This must
// not run between gather and the drawing that uses those groups.
void GlRenderer::purgeCaches() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.source.expired()) {
            releaseMesh(it->second.gpu);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.source.expired()) {
            glDeleteTextures(1, &it->second.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
    groupIndex_.clear();
    groups_.clear();
}

// Walks the active objects and sorts what they show into the groups' lists, the glows and the
// point lights, and finds the sun. It also tells the two caches what was seen this frame, from
// which rebuildStatic_ and remakeKept_ follow. The sun's box it culls against was computed by
// render before this call, with the sun of the frame before.
void GlRenderer::gather(World& w, Camera* cam, const Mat4& viewProj) {
    // The lists are emptied but the groups stay, so their memory and positions carry over from
    // frame to frame.
    for (auto& g : groups_) {
        g.opaque.clear();
        g.transparent.clear();
        g.casters.clear();
        g.staticCasters.clear();
        g.kept.clear();
        g.size = 0;
        g.mirrored = false;
    }
    points_.clear();
    glows_.clear();
    movingCasters_.clear();
    keptFloor_ = 1e30f;
    dynamicCasters_ = false;
    // The first directional light found is the sun and later ones are ignored. Without any, the
    // direction and colour set below stand.
    bool haveSun = false;
    sunDir_ = glm::normalize(Vec3(0.6f, -1.0f, -0.3f));  // from the left, a little behind the view: shadows show
    sunColor_ = Vec3(0.78f, 0.74f, 0.66f);
    const Planes view(viewProj);
    const Planes light(lightViewProj_);
    const Vec3 eye = cam ? cam->transform().position() : Vec3(0.0f);

    struct Candidate {
        PointLight l;
        float d;
    };
    std::vector<Candidate> lights;
    for (GameObject* o : w.objects()) {
        if (o->destroyPending() || !o->activeInHierarchy()) continue;
        for (const auto& comp : o->components()) {
            if (!comp->enabled()) continue;
            if (auto* mr = componentcast::as<MeshRenderer>(comp.get())) {
                if (!mr->mesh || mr->mesh->submeshes.empty()) continue;
                GpuMesh* gm = meshFor(mr->mesh);
                const Mat4 m = o->transform().localToWorldMatrix();
                const float s = maxScale(m);
                const Vec3 c = Vec3(m * Vec4(gm->center, 1.0f));
                const float r = gm->radius * s;
                const bool inView = cam && view.visible(c, r);
                // Tested on its own, because a mesh outside the view can still throw its shadow
                // into it.
                const bool casts = shadows_ && cam && mr->castShadows && light.visible(c, r);
                if (!inView) ++stats_.culled;
                if (!inView && !casts) continue;
                bool still = false;
                if (casts) {
                    // One bit per submesh that casts, for the first 64; a submesh with alpha below
                    // 0.5 does not. With alphas 1, 0.3 and 1 the mask is binary 101. A material
                    // that fades changes the mask, and so takes the mesh out of the static layer.
                    // When there are fewer materials than submeshes the last one serves the rest.
                    uint64_t castMask = 0;
                    for (size_t k = 0; k < gm->counts.size() && k < 64; ++k) {
                        const float a =
                            mr->materials.empty() ? 1.0f : mr->materials[std::min(k, mr->materials.size() - 1)].color.a;
                        if (gm->counts[k] != 0 && a >= 0.5f) castMask |= uint64_t{1} << k;
                    }
                    // Called for each caster in every frame, since it also marks the caster as
                    // seen; one that is not marked is dropped further down.
                    still = inStaticLayer(mr, gm, o->transform().changeStamp(), castMask);
                    if (!still && castMask) {
                        Box b;
                        b.center = Vec3(m * Vec4((gm->lo + gm->hi) * 0.5f, 1.0f));
                        const Vec3 half = (gm->hi - gm->lo) * 0.5f;
                        // The matrix columns times the local half sizes give the box's half edges
                        // in the world, turned with the mesh. This fits closer than an upright
                        // box, so retouchMovingShadows covers fewer pixels.
                        for (int a = 0; a < 3; ++a) b.axis[a] = Vec3(m[a]) * half[a];
                        movingCasters_.push_back(b);
                    }
                }
                bool kept = false;
                if (keepingFrame_ && inView) {
                    // What the mesh looks like: which mesh, where, in which colours (eight bytes a
                    // step: every still mesh in view is looked at every frame).
                    uint64_t look = 1469598103934665603ull;
                    auto mix = [&look](const void* p, size_t n) {
                        const auto* b = static_cast<const unsigned char*>(p);
                        size_t i = 0;
                        for (; i + 8 <= n; i += 8) {
                            uint64_t word = 0;
                            std::memcpy(&word, b + i, 8);
                            look = (look ^ word) * 0x9E3779B97F4A7C15ull;
                            look ^= look >> 31;
                        }
                        for (; i < n; ++i) look = (look ^ b[i]) * 1099511628211ull;
                    };
                    // The address stands for the mesh's shape; meshes with equal contents share
                    // it. Any change in matrix or material gives a new value, on which
                    // inKeptPicture takes the mesh out of the kept picture.
                    mix(&gm, sizeof gm);
                    mix(&m[0][0], sizeof(float) * 16);
                    for (const Material& mat : mr->materials) {
                        mix(&mat.color, sizeof mat.color);
                        mix(&mat.emission, sizeof mat.emission);
                    }
                    kept = inKeptPicture(mr, look);
                    if (kept) {
                        Vec3 blo, bhi;
                        worldBox(m, gm->lo, gm->hi, blo, bhi);
                        // The lowest point of all kept meshes: retouchMovingShadows follows
                        // shadows down to here and no further.
                        keptFloor_ = std::min(keptFloor_, blo.y);
                    }
                }
                // A small mesh far away (or small in shadow-map texels) may be drawn with fewer faces.
                GpuMesh* coarse = nullptr;
                bool coarseInView = false, coarseInShadow = false;
                if (mr->mesh->coarse && !mr->mesh->coarse->submeshes.empty()) {
                    GpuMesh* cm = meshFor(mr->mesh->coarse);
                    // A coarse mesh is used only with the same number of submeshes, because slot k
                    // must mean the same material in both.
                    if (cm->counts.size() == gm->counts.size()) coarse = cm;
                }
                if (coarse) {
                    // The clip-space w is the depth in front of the eye for a perspective view.
                    // The radius on screen is r * pixelsPerUnit_ / depth; for a height of 720 and
                    // a field of view of 60 degrees, a radius of 1 at depth 100 is about 6.2
                    // pixels. The test multiplies instead of dividing, and depth > r rules out
                    // spheres that reach the eye's plane.
                    const float depth = (viewProj * Vec4(c, 1.0f)).w;
                    coarseInView = inView && depth > r && r * pixelsPerUnit_ < kCoarsePixels * depth;
                    coarseInShadow = casts && r < kCoarseTexels * shadowTexel_;
                }
                // Both slot lists are fetched before any Group reference is taken, because
                // groupsOf may grow groups_ and move the groups in memory.
                const std::vector<size_t>& slots = groupsOf(gm);
                const std::vector<size_t>* coarseSlots = coarse ? &groupsOf(coarse) : nullptr;
                for (size_t k = 0; k < gm->counts.size(); ++k) {
                    if (gm->counts[k] == 0) continue;
                    Material fallback;
                    const Material& mat =
                        mr->materials.empty() ? fallback : mr->materials[std::min(k, mr->materials.size() - 1)];
                    Instance inst;
                    std::memcpy(inst.model, &m[0][0], sizeof inst.model);
                    inst.color[0] = mat.color.r;
                    inst.color[1] = mat.color.g;
                    inst.color[2] = mat.color.b;
                    inst.color[3] = mat.color.a;
                    inst.emission[0] = mat.emission.r;
                    inst.emission[1] = mat.emission.g;
                    inst.emission[2] = mat.emission.b;
                    inst.emission[3] = 1.0f;
                    if (mat.color.a <= 0.0f) continue;
                    // A negative determinant means the matrix mirrors the mesh, which turns its
                    // winding around. Its whole group is then drawn without face culling, so that
                    // its front faces do not vanish.
                    const bool mirrored = glm::determinant(glm::mat3(m)) < 0;
                    auto into = [&](Group& target) -> Group& {
                        // The largest radius of the group's instances, by which render orders the
                        // groups.
                        target.size = std::max(target.size, r);
                        if (mirrored) target.mirrored = true;
                        return target;
                    };
                    Group& g = into(groups_[slots[k]]);
                    Group* cg = coarse && coarse->counts[k] != 0 ? &groups_[(*coarseSlots)[k]] : nullptr;
                    // The kept picture and the see-through list always take the full mesh; only
                    // opaque meshes drawn each frame may be coarse.
                    Group& gv = cg && coarseInView && !kept && mat.color.a >= 0.999f ? into(*cg) : g;
                    // The static layer also takes the full mesh, and only moving casters switch to
                    // the coarse one.
                    Group& gs = cg && coarseInShadow && !still ? into(*cg) : g;
                    // See-through submeshes are drawn in every frame even when their mesh is kept,
                    // since they must blend over what moves behind them.
                    if (inView) (mat.color.a < 0.999f ? g.transparent : (kept ? g.kept : gv.opaque)).push_back(inst);
                    if (casts && mat.color.a >= 0.5f) {
                        (still ? g.staticCasters : gs.casters).push_back(inst);
                        if (!still) dynamicCasters_ = true;
                    }
                    const float glow = std::max({mat.emission.r, mat.emission.g, mat.emission.b});
                    if (inView && glow > 0.05f) {
                        // The glow sits around the submesh's own centre and is moved towards the
                        // eye by its radius, so that the lamp does not hide it. Its width is four
                        // radii: 0.1 gives 0.4. An eye right at the centre has no direction to
                        // normalise, so the glow then stays in place.
                        const Vec3 sc = Vec3(m * Vec4(gm->subCenter[k], 1.0f));
                        const float sr = std::max(0.08f, gm->subRadius[k] * s);
                        const Vec3 toEye = glm::length(eye - sc) > 1e-4f ? glm::normalize(eye - sc) : Vec3(0.0f);
                        glows_.push_back(
                            Glow{sc + toEye * sr, sr * 4.0f,
                                 Color(mat.emission.r, mat.emission.g, mat.emission.b, std::min(1.0f, glow) * 0.55f)});
                    }
                }
            } else if (auto* l = componentcast::as<Light>(comp.get())) {
                const Vec3 col = Vec3(l->color.r, l->color.g, l->color.b) * l->intensity;
                if (l->type == Light::Type::Directional) {
                    if (!haveSun) {
                        haveSun = true;
                        sunDir_ = o->transform().forward();
                        sunColor_ = col * 0.8f;
                    }
                } else if (l->range > 0 && l->intensity > 0) {
                    const Vec3 p = o->transform().position();
                    // The range is the radius of the light's sphere; a light whose sphere misses
                    // the view lights nothing in it.
                    if (!view.visible(p, l->range)) continue;
                    lights.push_back(Candidate{PointLight{p, l->range, col}, glm::length(p - eye)});
                }
            }
        }
    }
    // A caster of the static layer that is no longer drawn (gone, hidden, out of the sun's box).
    for (auto it = casters_.begin(); it != casters_.end();) {
        if (it->second.seen == frame_) {
            ++it;
            continue;
        }
        // Only a caster that is part of the layer leaves a shadow there to be removed; a moving
        // one needs no rebuild.
        if (it->second.inStatic) rebuildStatic_ = true;
        it = casters_.erase(it);
    }
    // A mesh of the kept picture that is no longer drawn (gone, hidden, out of view).
    for (auto it = drawn_.begin(); keepingFrame_ && it != drawn_.end();) {
        if (it->second.seen == frame_) {
            ++it;
            continue;
        }
        if (it->second.kept) remakeKept_ = true;
        it = drawn_.erase(it);
    }
    // Keeps the kPointLights lights nearest to the eye.
    std::sort(lights.begin(), lights.end(), [](const Candidate& a, const Candidate& b) { return a.d < b.d; });
    for (size_t i = 0; i < lights.size() && i < static_cast<size_t>(kPointLights); ++i) points_.push_back(lights[i].l);
}

// Returns the positions in groups_ of a mesh's submeshes, slot k for submesh k, and adds those
// that do not exist yet. The positions hold until purgeCaches clears the groups.
const std::vector<size_t>& GlRenderer::groupsOf(GpuMesh* gm) {
    auto& slots = groupIndex_[gm];
    for (size_t k = slots.size(); k < gm->counts.size(); ++k) {
        slots.push_back(groups_.size());
        Group g;
        g.mesh = gm;
        g.submesh = static_cast<int>(k);
        groups_.push_back(std::move(g));
    }
    return slots;
}

// Tells whether a caster's shadow is part of the static layer, and keeps the record that decides
// it. A parked car seen in the layer's first frame is in it; when it drives off, the layer is
// rebuilt without it and the car is drawn each frame. It does not return when it stops: that takes
// a fresh view, when render clears these records.
bool GlRenderer::inStaticLayer(const MeshRenderer* r, const GpuMesh* mesh, uint64_t stamp, uint64_t castMask) {
    auto [it, added] = casters_.try_emplace(r);
    CasterState& s = it->second;
    s.seen = frame_;
    if (added) {
        // Only what stands in a fresh view makes up the static layer; what comes later (vehicles)
        // is drawn every frame.
        s.stamp = stamp;
        s.mesh = mesh;
        s.castMask = castMask;
        s.inStatic = newShadowView_;
        return s.inStatic;
    }
    if (s.stamp != stamp || s.mesh != mesh || s.castMask != castMask) {
        // It moved or changed: from now on a moving caster.
        if (s.inStatic) rebuildStatic_ = true;
        s.inStatic = false;
        s.stamp = stamp;
        s.mesh = mesh;
        s.castMask = castMask;
    }
    return s.inStatic;
}

// Does for the kept picture what inStaticLayer does for the shadow layer, with one hash standing
// for mesh, place and colours. gather drops a record that was not marked in the current frame, so
// this must be called for each mesh in view while a picture is kept.
bool GlRenderer::inKeptPicture(const MeshRenderer* r, uint64_t look) {
    auto [it, added] = drawn_.try_emplace(r);
    DrawnState& s = it->second;
    s.seen = frame_;
    if (added) {
        // Only what stands in a fresh view makes up the kept picture; what comes later is drawn
        // every frame.
        s.look = look;
        s.kept = newKeptView_;
        return s.kept;
    }
    if (s.look != look) {
        // It moved or changed: from now on drawn every frame.
        if (s.kept) remakeKept_ = true;
        s.kept = false;
        s.look = look;
    }
    return s.kept;
}

void GlRenderer::drawInstances(Pass pass) {
    const bool shadowPass = pass == Pass::Casters || pass == Pass::StaticCasters;
    for (size_t gi : drawOrder_) {
        Group& g = groups_[gi];
        // Both arrays are indexed by the value of Pass, so their order must follow the enum's.
        const std::vector<Instance>* lists[] = {&g.casters, &g.staticCasters, &g.opaque, &g.transparent, &g.kept};
        const size_t places[] = {g.castersAt, g.staticAt, g.opaqueAt, g.transparentAt, g.keptAt};
        const auto& list = *lists[static_cast<int>(pass)];
        if (list.empty() || !g.mesh) continue;
        const size_t at = places[static_cast<int>(pass)];
        glBindVertexArray(g.mesh->vao);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        // Moves the instance attributes to this group's part of the shared buffer. `at` counts
        // instances, hence the product with the size of one.
        setInstanceAttribs(at * sizeof(Instance));
        const auto k = static_cast<size_t>(g.submesh);
        if (g.mirrored) glDisable(GL_CULL_FACE);
        glDrawElementsInstanced(GL_TRIANGLES, g.mesh->counts[k], GL_UNSIGNED_INT,
                                reinterpret_cast<void*>(static_cast<size_t>(g.mesh->offsets[k]) * sizeof(uint32_t)),
                                static_cast<GLsizei>(list.size()));
        // Culling is switched back on for the next group, so callers must enter with it enabled.
        if (g.mirrored) glEnable(GL_CULL_FACE);
        ++stats_.drawCalls;
        if (!shadowPass) stats_.instances += static_cast<int>(list.size());
    }
    glBindVertexArray(0);
}

// Draws one frame into the resolve target or, when `direct` holds and neither multisampling nor a
// kept picture is in use, straight into the window. The order is fixed by what each step needs:
// the sun's box and the cache decisions, then gather, the upload, the shadow map, the kept
// picture, the opaque meshes, the blended things and last the interface.
void GlRenderer::render(World& w, int width, int height, bool direct) {
    width = std::max(1, width);
    height = std::max(1, height);
    direct_ = direct && samples_ == 0;
    stats_ = Stats{};
    // Done before gather, because purging clears the groups that the rest of the frame draws from.
    if (++frame_ % 600 == 0) purgeCaches();
    fbWidth_ = width;
    fbHeight_ = height;
    // A frame drawn straight into the window needs only the shadow maps from here, so one call is
    // enough for it.
    if (!direct_ || !shadowFbo_) ensureTargets(width, height);
    Camera* cam = w.mainCamera();

    // Sun shadow box: the camera's view up to the shadow distance, seen from the sun.
    Mat4 view(1.0f), proj(1.0f);
    if (cam) {
        view = cam->viewMatrix();
        proj = cam->projectionMatrix();
    }
    viewProj_ = proj * view;
    viewEye_ = cam ? cam->transform().position() : Vec3(0.0f);
    // The number of pixels that one unit covers at depth 1; gather divides by the depth to judge
    // sizes on screen.
    pixelsPerUnit_ = 0.5f * static_cast<float>(height) * proj[1][1];
    const bool shadowsNow = shadows_ && cam;
    if (shadowsNow) {
        // The sun's direction is known only after gathering; use last frame's (it rarely moves).
        const Transform& t = cam->transform();
        const float tanHalf = std::tan(gwmath::radians(cam->fieldOfView) * 0.5f);
        const float aspect = static_cast<float>(width) / static_cast<float>(height);
        const float nearD = cam->nearClipPlane, farD = std::min(cam->farClipPlane, shadowDistance_);
        // Shadows fall on the city, not in the sky: each edge ray of the view is cut to the slab
        // from the ground to roof height, which keeps the map's texels small.
        const float ground = w.physics().groundHeight.value_or(0.0f);
        const float slabLo = ground - 1.0f, slabHi = ground + kShadowSlab;
        Vec3 corners[8];
        int n = 0;
        for (float sx : {-1.0f, 1.0f})
            for (float sy : {-1.0f, 1.0f}) {
                // One unit along the view direction plus a sideways part, and deliberately not
                // normalised: d0 and d1 are then depths, comparable with the near and far planes
                // at the edges of the view too.
                const Vec3 dir = t.forward() + t.right() * (sx * tanHalf * aspect) + t.up() * (sy * tanHalf);
                float d0 = nearD, d1 = farD;
                if (std::fabs(dir.y) > 1e-5f) {
                    // Where the ray meets the bottom and top of the slab. From a height of 10,
                    // falling 0.5 per unit, it meets -1 at (-1 - 10) / -0.5 = 22. A ray going down
                    // meets the top first, hence the swap. A ray that misses the slab has both
                    // ends clamped to the same limit and adds just one point. A level ray keeps
                    // the full range.
                    float ta = (slabLo - t.position().y) / dir.y, tb = (slabHi - t.position().y) / dir.y;
                    if (ta > tb) std::swap(ta, tb);
                    d0 = std::clamp(ta, nearD, farD);
                    d1 = std::clamp(tb, nearD, farD);
                }
                corners[n++] = t.position() + dir * d0;
                corners[n++] = t.position() + dir * d1;
            }
        Vec3 center(0.0f);
        for (const Vec3& c : corners) center += c / 8.0f;
        const Vec3 dir = glm::normalize(sunDir_);
        // The up vector must not be parallel to the view direction, so a sun near the zenith uses
        // z.
        const Vec3 up = std::fabs(dir.y) > 0.95f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
        const Mat4 lv = glm::lookAt(center - dir * 200.0f, center, up);
        Vec3 lo(1e30f), hi(-1e30f);
        for (const Vec3& c : corners) {
            const Vec3 p = Vec3(lv * Vec4(c, 1.0f));
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        // Snap the box to whole shadow-map texels so that shadows do not shimmer as the camera moves.
        const float texel = std::max(hi.x - lo.x, hi.y - lo.y) / static_cast<float>(shadowSize_);
        shadowTexel_ = texel;
        // With a texel of 0.1, a box from 3.27 to 13.41 becomes 3.2 to 13.5. A box without size
        // has no texel to snap to.
        if (texel > 0) {
            lo.x = std::floor(lo.x / texel) * texel;
            lo.y = std::floor(lo.y / texel) * texel;
            hi.x = std::ceil(hi.x / texel) * texel;
            hi.y = std::ceil(hi.y / texel) * texel;
        }
        // The light looks down its negative z, so the nearest corner is at -hi.z. The extra 50
        // units towards the sun let in casters that stand outside the view but shade it.
        lightViewProj_ = glm::ortho(lo.x, hi.x, lo.y, hi.y, -hi.z - 50.0f, -lo.z + 10.0f) * lv;
    }

    // While the view changes (a new camera, a camera that moves, a new sun box) every caster is
    // drawn each frame; the first frame of a settled view makes the static layer afresh from
    // what stands in it.
    const bool sameView = shadowsNow && shadowedLastFrame_ && cam == lastCamera_ &&
                          cam->transform().changeStamp() == lastCameraStamp_ && lightViewProj_ == lastLightViewProj_;
    if (shadowsNow) {
        lastCamera_ = cam;
        lastCameraStamp_ = cam->transform().changeStamp();
        lastLightViewProj_ = lightViewProj_;
    }
    shadowedLastFrame_ = shadowsNow;
    // While the view changes the records are emptied every frame, so inStaticLayer finds each
    // caster new and, as newShadowView_ is false, treats it as moving.
    if (!sameView) {
        casters_.clear();
        staticValid_ = false;
    }
    // The first frame of a view draws all casters, the second, with the same view, builds the
    // layer, and later ones reuse it.
    newShadowView_ = sameView && !staticValid_;
    if (newShadowView_) {
        casters_.clear();
        staticValid_ = true;
    }
    rebuildStatic_ = rebuildStatic_ || newShadowView_;
    // Without a valid layer there is nothing to rebuild; the request would otherwise linger into a
    // later frame.
    if (!staticValid_) rebuildStatic_ = false;

    // The kept picture is used in a settled view: the same camera, placement, view, sun and sun
    // box as last frame (and with shadows, once the static layer it is shaded with is there).
    const Color bg = cam ? cam->background : Color(0.08f, 0.09f, 0.11f, 1.0f);
    keepingFrame_ = false;
    if (keepStill_) {
        const bool keepable = cam && samples_ == 0 && (!shadowsNow || staticValid_);
        KeptView kv;
        if (keepable) {
            kv.camera = cam;
            kv.cameraStamp = cam->transform().changeStamp();
            kv.viewProj = viewProj_;
            // A fixed value when shadows are off, so that a sun box nobody uses cannot make two
            // equal views differ.
            kv.lightViewProj = shadowsNow ? lightViewProj_ : Mat4(0.0f);
            kv.sunDir = sunDir_;  // last frame's: gathering finds this frame's
            kv.sunColor = sunColor_;
            kv.background = bg;
            kv.width = width;
            kv.height = height;
            kv.shadows = shadowsNow;
            ensureTargets(width, height);
        }
        // Everything the picture depends on must be equal to the frame before. With shadows the
        // picture is made in the third frame of a view at the earliest: the static layer comes in
        // the second, and this comparison needs one more frame.
        const bool settled = keepable && kv == keptView_;
        keptView_ = kv;
        if (!settled) {
            drawn_.clear();
            keptValid_ = false;
        }
        // As with the shadow layer, the first settled frame starts the picture and what stands in
        // it then makes it up.
        newKeptView_ = settled && !keptValid_;
        if (newKeptView_) {
            drawn_.clear();
            keptValid_ = true;
            remakeKept_ = true;
        }
        keepingFrame_ = keptValid_;
        // The kept picture is copied into the resolve target, so the frame has to be drawn there
        // and not in the window.
        if (keepingFrame_) direct_ = false;
    }

    gather(w, cam, viewProj_);
    // A new static layer, or a new sun, shades the kept picture differently.
    if (keepingFrame_ && (rebuildStatic_ || sunDir_ != keptView_.sunDir || sunColor_ != keptView_.sunColor))
        remakeKept_ = true;

    // All instance lists go into one buffer, and each group notes where its own begin. Lists that
    // no pass draws this frame, such as the static casters while the layer stands, are left out;
    // their noted places are then not used.
    upload_.clear();
    for (Group& g : groups_) {
        g.opaqueAt = upload_.size();
        upload_.insert(upload_.end(), g.opaque.begin(), g.opaque.end());
        g.transparentAt = upload_.size();
        upload_.insert(upload_.end(), g.transparent.begin(), g.transparent.end());
        g.castersAt = upload_.size();
        if (shadowsNow) upload_.insert(upload_.end(), g.casters.begin(), g.casters.end());
        g.staticAt = upload_.size();
        if (shadowsNow && rebuildStatic_) upload_.insert(upload_.end(), g.staticCasters.begin(), g.staticCasters.end());
        g.keptAt = upload_.size();
        if (keepingFrame_ && remakeKept_) upload_.insert(upload_.end(), g.kept.begin(), g.kept.end());
    }
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(upload_.size() * sizeof(Instance)), upload_.data(),
                 GL_STREAM_DRAW);
    // Small things first, the ground last: the depth test then skips most hidden pixels.
    drawOrder_.resize(groups_.size());
    for (size_t i = 0; i < groups_.size(); ++i) drawOrder_[i] = i;
    // Equal sizes (the submeshes of one mesh) keep their order, so that two meshes meeting at
    // the same depth show the same one in every frame, and in the kept picture as in a full one.
    std::stable_sort(drawOrder_.begin(), drawOrder_.end(),
                     [this](size_t a, size_t b) { return groups_[a].size < groups_[b].size; });

    // Meshes wind counter-clockwise seen from outside; the camera's mirrored view turns that
    // clockwise on screen, while the sun's view keeps it.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);

    // Must come before the meshes, which read this map, and before the kept picture, which reads
    // the static layer.
    if (shadowsNow) {
        drawShadowMap(rebuildStatic_);
        rebuildStatic_ = false;
    }

    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    // Straight into the map's texture space, less the depth bias against shadow acne.
    toMap_ = glm::translate(Mat4(1.0f), Vec3(0.5f, 0.5f, 0.5f - 0.0012f)) * glm::scale(Mat4(1.0f), Vec3(0.5f)) *
             lightViewProj_;
    const GLuint meshProgram = meshPrograms_[shadowsNow ? 1 : 0];
    if (keepingFrame_ && remakeKept_) {
        glBindFramebuffer(GL_FRAMEBUFFER, keptFbo_);
        glViewport(0, 0, width, height);
        glClearColor(bg.r, bg.g, bg.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        // Shaded with the static layer alone, because the shadows of moving casters must not be
        // baked in; retouchMovingShadows adds them each frame.
        useMeshProgram(shadowsNow ? keptProgram_ : meshProgram, shadowsNow ? staticShadowTex_ : 0);
        drawInstances(Pass::Kept);
        remakeKept_ = false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, direct_ ? 0 : (samples_ > 0 ? msFbo_ : resolveFbo_));
    glViewport(0, 0, width, height);
    if (keepingFrame_) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, keptFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
        // Depth is copied so that moving meshes are hidden correctly behind kept ones. The stencil
        // arrives as all zeros, from the clear that started the kept picture, and the marking
        // below relies on it.
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height,
                          GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
        stats_.overKept = true;
    } else {
        glClearColor(bg.r, bg.g, bg.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    if (cam) {
        // The combined map holds the moving casters too; when none was drawn the static layer is
        // the whole truth and needs no copy.
        const GLuint frameMap = shadowsNow ? (drawnOverStatic_ ? shadowTex_ : staticShadowTex_) : 0;
        useMeshProgram(meshProgram, frameMap);
        const bool retouch = keepingFrame_ && shadowsNow && drawnOverStatic_ && !movingCasters_.empty();
        if (retouch) {
            // What is drawn over the kept picture is marked: the retouch leaves it alone.
            glEnable(GL_STENCIL_TEST);
            glStencilFunc(GL_ALWAYS, 1, 0xFF);
            // Writes 1 wherever an opaque mesh passes the depth test; the retouch draws only where
            // the stencil is still 0.
            glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
        }
        drawInstances(Pass::Opaque);
        glDisable(GL_STENCIL_TEST);
        if (retouch) {
            retouchMovingShadows(width, height);
            // The retouch switched to its own program.
            useMeshProgram(meshProgram, frameMap);  // the see-through meshes are lit like the rest
        }
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // Blended things are still tested against the depth but do not write it, so they cannot
        // cut holes in each other.
        glDepthMask(GL_FALSE);
        drawInstances(Pass::Transparent);
        drawWorldSprites(w, *cam, viewProj_);
        glDepthMask(GL_TRUE);
    }

    // The interface's projection flips y, which would turn its quads' winding round, so culling is
    // off for it.
    glDisable(GL_CULL_FACE);
    drawInterface(w, width, height);

    // With multisampling even the interface was drawn into the multisampled target; this averages
    // the samples into the one that is read later.
    if (samples_ > 0 && !direct_) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, msFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Binds a mesh program and sets its view, sun and ambient uniforms. uLightViewProj receives
// toMap_, which leads to texture space, whereas the shadow program's uniform of the same name
// receives the plain light matrix. The shadow map goes on unit 1, and unit 0 is made active again
// for the batched quads. Pass 0 as the map for a program without shadows.
void GlRenderer::useMeshProgram(GLuint program, GLuint shadowMap) {
    glUseProgram(program);
    const Vec3 eye = viewEye_;
    glUniformMatrix4fv(loc(program, "uViewProj"), 1, GL_FALSE, &viewProj_[0][0]);
    glUniformMatrix4fv(loc(program, "uLightViewProj"), 1, GL_FALSE, &toMap_[0][0]);
    glUniform3fv(loc(program, "uEye"), 1, &eye[0]);
    const Vec3 sd = glm::normalize(sunDir_);
    glUniform3fv(loc(program, "uSunDir"), 1, &sd[0]);
    glUniform3fv(loc(program, "uSunColor"), 1, &sunColor_[0]);
    const Vec3 sky(kSky[0], kSky[1], kSky[2]), ground(kGround[0], kGround[1], kGround[2]);
    glUniform3fv(loc(program, "uSky"), 1, &sky[0]);
    glUniform3fv(loc(program, "uGround"), 1, &ground[0]);
    if (shadowMap) {
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, shadowMap);
        glUniform1i(loc(program, "uShadowMap"), 1);
        glActiveTexture(GL_TEXTURE0);
    }
}

namespace {
// The convex hull of points, counter-clockwise (monotone chain); pts is reordered.
void convexHull(std::vector<Vec2>& pts, std::vector<Vec2>& hull) {
    // The first pass walks the sorted points rightwards for the lower side, the second walks back
    // for the upper. A point is dropped when it does not make a left turn, so points on a line go
    // too: of (0,0), (1,0), (2,0), (2,2) the second is left out. There must be at least one point,
    // and emit calls this with three or more.
    hull.clear();
    std::sort(pts.begin(), pts.end(),
              [](const Vec2& a, const Vec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    auto cross = [](const Vec2& o, const Vec2& a, const Vec2& b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    for (int pass = 0; pass < 2; ++pass) {
        const size_t start = hull.size();
        for (size_t k = 0; k < pts.size(); ++k) {
            const Vec2& p = pass == 0 ? pts[k] : pts[pts.size() - 1 - k];
            while (hull.size() >= start + 2 && cross(hull[hull.size() - 2], hull.back(), p) <= 0) hull.pop_back();
            hull.push_back(p);
        }
        hull.pop_back();  // the last point starts the other half
    }
}

// A convex polygon cut to the view's square (-1..1 on both axes); tmp is scratch.
void clipToView(std::vector<Vec2>& poly, std::vector<Vec2>& tmp) {
    // Cuts against x <= 1, x >= -1, y <= 1 and y >= -1 in turn, each working on the result of the
    // one before. Stops early once nothing is left.
    for (int edge = 0; edge < 4 && !poly.empty(); ++edge) {
        const int axis = edge / 2;
        const float sign = edge % 2 ? -1.0f : 1.0f;
        auto inside = [&](const Vec2& p) { return 1.0f - sign * p[axis]; };  // >= 0 on the view's side
        tmp.clear();
        for (size_t i = 0; i < poly.size(); ++i) {
            const Vec2& a = poly[i];
            const Vec2& b = poly[(i + 1) % poly.size()];
            const float da = inside(a), db = inside(b);
            if (da >= 0.0f) tmp.push_back(a);
            // An edge whose ends lie on different sides adds the crossing point: from x = 0 to x =
            // 2, da is 1 and db is -1, so the cut is halfway, at x = 1. The divisor cannot be 0
            // because the signs differ.
            if ((da < 0.0f) != (db < 0.0f)) tmp.push_back(a + (b - a) * (da / (da - db)));
        }
        poly.swap(tmp);
    }
}
}  // namespace

// Darkens the kept picture where moving casters throw shadows. It needs this frame's combined
// shadow map and the stencil marks left by the opaque pass, and it sets the depth, blend, stencil
// and cull states itself.
void GlRenderer::retouchMovingShadows(int width, int height) {
    // A moving caster's shadow on the kept meshes lies within its box (widened by the lookup's
    // filter) swept along the sun's rays down to the kept meshes' lowest point; the outline of
    // each such volume on screen is retouched, each pixel once (the stencil counts).
    const Vec3 sd = glm::normalize(sunDir_);
    // A texel is drawn when its centre is covered, and the lookup filters over the nearest four.
    const float margin = 1.5f * shadowTexel_ + 0.02f;
    const float floor = keptFloor_ - margin;
    glUseProgram(retouchProgram_);
    const Mat4 inv = glm::inverse(viewProj_);
    // The map's transform is affine, so it can go before the divide: one product per pixel.
    const Mat4 viewToMap = toMap_ * inv;
    glUniformMatrix4fv(loc(retouchProgram_, "uViewToMap"), 1, GL_FALSE, &viewToMap[0][0]);
    glUniform2f(loc(retouchProgram_, "uViewSize"), static_cast<float>(width), static_cast<float>(height));
    const Vec3 sky(kSky[0], kSky[1], kSky[2]), ground(kGround[0], kGround[1], kGround[2]);
    glUniform3fv(loc(retouchProgram_, "uSunColor"), 1, &sunColor_[0]);
    glUniform3fv(loc(retouchProgram_, "uSky"), 1, &sky[0]);
    glUniform3fv(loc(retouchProgram_, "uGround"), 1, &ground[0]);
    const GLuint textures[] = {keptDepth_, keptColor_, keptShaded_, shadowTex_};
    const char* names[] = {"uKeptDepth", "uKeptColor", "uKeptShaded", "uFullMap"};
    // Units 2 to 5 are used, as 0 belongs to the batched quads and 1 to the mesh programs' shadow
    // map. The samplers are set in the same order as the textures.
    for (int i = 0; i < 4; ++i) {
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE2 + i));
        glBindTexture(GL_TEXTURE_2D, textures[i]);
        glUniform1i(loc(retouchProgram_, names[i]), 2 + i);
    }
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // The colour is replaced or left by the shader's alpha, while the target's own alpha is kept
    // as it is.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glEnable(GL_STENCIL_TEST);
    // Draws only where the stencil is 0 and raises it on the way, so overlapping outlines shade a
    // pixel once and pixels under moving meshes, marked 1, stay untouched.
    glStencilFunc(GL_EQUAL, 0, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    std::vector<Vec4>& run = runPoints_;
    std::vector<Vec2>& pts = hullPoints_;
    std::vector<Vec2>& hull = hull_;
    // The positions are already on the screen's -1..1 scale; kRetouchVs passes them through
    // without a matrix.
    auto vertex = [this](const Vec2& p) { batch_.push_back(Vtx{p.x, p.y, 0.0f, 0.0f, 0.0f, {255, 255, 255, 255}}); };
    // The parts of one vehicle come one after another and overlap: one outline for a run of
    // overlapping boxes.
    const bool whole = sd.y > -0.05f;  // a sun at the horizon: shadows without end
    Vec3 runLo(0.0f), runHi(0.0f);
    // A run's outline on screen: nothing when all of it is off one side of the view; else the part
    // in front of the near plane (with the points where lines between its corners cross that
    // plane), projected, wrapped and cut to the view. Outlines that reach past the view only cost
    // the software rasteriser, and a corner behind the eye no longer takes the whole view.
    auto emit = [&] {
        if (run.empty()) return;
        auto allOutside = [&](auto side) {
            return std::all_of(run.begin(), run.end(), [&](const Vec4& q) { return side(q) < 0.0f; });
        };
        const bool offView = allOutside([](const Vec4& q) { return q.w + q.x; }) ||
                             allOutside([](const Vec4& q) { return q.w - q.x; }) ||
                             allOutside([](const Vec4& q) { return q.w + q.y; }) ||
                             allOutside([](const Vec4& q) { return q.w - q.y; }) ||
                             allOutside([](const Vec4& q) { return q.w + q.z; }) ||
                             allOutside([](const Vec4& q) { return q.w - q.z; });
        pts.clear();
        if (!offView) {
            auto ahead = [](const Vec4& q) { return q.w + q.z; };  // >= 0: in front of the near plane
            // Nearly always every corner is in front: then no pair crosses the plane, and the
            // pairs (a few thousand for a vehicle's run) need not be looked at.
            const bool crossing = !std::all_of(run.begin(), run.end(), [&](const Vec4& q) { return ahead(q) >= 0.0f; });
            for (size_t i = 0; i < run.size(); ++i) {
                const float di = ahead(run[i]);
                // Dividing by w is valid only for points in front of the near plane; for the rest
                // the crossings found below stand in.
                if (di >= 0.0f) pts.push_back(Vec2(run[i]) / run[i].w);
                for (size_t j = i + 1; crossing && j < run.size(); ++j) {
                    const float dj = ahead(run[j]);
                    if ((di < 0.0f) == (dj < 0.0f)) continue;
                    // Interpolated before the divide, where the line is still straight: with di =
                    // -1 and dj = 3 the crossing is a quarter of the way.
                    const Vec4 c = run[i] + (run[j] - run[i]) * (di / (di - dj));
                    pts.push_back(Vec2(c) / c.w);
                }
            }
        }
        run.clear();
        if (pts.size() < 3) return;
        convexHull(pts, hull);
        // pts has served its purpose and becomes the scratch buffer here.
        clipToView(hull, pts);
        // The outline is convex, so a fan of triangles from its first corner fills it. An outline
        // clipped away entirely gives no triangles.
        for (size_t k = 1; k + 1 < hull.size(); ++k) {
            vertex(hull[0]);
            vertex(hull[k]);
            vertex(hull[k + 1]);
        }
    };
    run.clear();
    if (whole) {
        for (float x : {-1.0f, 1.0f})
            for (float y : {-1.0f, 1.0f}) run.push_back(Vec4(x, y, 0.0f, 1.0f));
    }
    for (size_t bi = 0; bi < movingCasters_.size() && !whole; ++bi) {
        const Box& b = movingCasters_[bi];
        Vec3 e[3];
        for (int a = 0; a < 3; ++a) {
            const float len = glm::length(b.axis[a]);
            // Lengthens each half edge by the margin: a length of 2 with a margin of 0.1 is scaled
            // by 1.05. A flat box has an edge too short to scale, which is replaced by the margin
            // along a world axis.
            e[a] = len > 1e-6f ? b.axis[a] * ((len + margin) / len) : Vec3(a == 0, a == 1, a == 2) * margin;
        }
        const Vec3 ext = glm::abs(e[0]) + glm::abs(e[1]) + glm::abs(e[2]);
        const Vec3 lo = b.center - ext, hi = b.center + ext;
        // A box that does not touch the run's bounds ends the run: its outline is emitted and a
        // new one begins. For the first box the run is empty and emit does nothing.
        if (bi == 0 || glm::any(glm::lessThan(hi, runLo)) || glm::any(glm::greaterThan(lo, runHi))) {
            emit();
            runLo = lo;
            runHi = hi;
        } else {
            runLo = glm::min(runLo, lo);
            runHi = glm::max(runHi, hi);
        }
        // The low three bits of k choose one of the eight corners, and the fourth also moves that
        // corner along the sun's ray to the floor. From 5 above the floor with sd.y = -0.5 it
        // moves 10 units. A corner already below the floor stays where it is. The hull of all
        // sixteen on screen covers the box and its shadow's path.
        for (int k = 0; k < 16; ++k) {
            Vec3 p = b.center + e[0] * (k & 1 ? 1.0f : -1.0f) + e[1] * (k & 2 ? 1.0f : -1.0f) +
                     e[2] * (k & 4 ? 1.0f : -1.0f);
            if (k & 8) p += sd * (std::max(0.0f, p.y - floor) / -sd.y);
            run.push_back(viewProj_ * Vec4(p, 1.0f));
        }
    }
    // The loop emits a run only when the next begins, so the last one, or the whole view, is still
    // waiting.
    emit();
    batchTex_ = white_;
    // flush draws with whatever program is bound, here the retouch program. No quad was recorded
    // for these vertices, so it takes the plain path.
    flush();
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
}

// Fills the map the meshes read this frame, and the static layer first when asked to. It sets
// drawnOverStatic_, which tells render which of the two maps to bind. Depth testing and depth
// writes must be on, as render sets them, or neither the clear nor the casters would reach the
// map.
void GlRenderer::drawShadowMap(bool rebuildStatic) {
    glViewport(0, 0, shadowSize_, shadowSize_);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depths away from the sun, more so on slanted faces, so that a surface does
    // not shade itself through rounding.
    glPolygonOffset(1.5f, 2.0f);
    glFrontFace(GL_CCW);
    glCullFace(GL_FRONT);  // the far sides cast: less to draw, and lit faces do not shadow themselves
    glUseProgram(shadowProgram_);
    glUniformMatrix4fv(loc(shadowProgram_, "uLightViewProj"), 1, GL_FALSE, &lightViewProj_[0][0]);
    // The outermost texels stay at the far depth: the lookup clamps to them outside the box,
    // which then reads as lit.
    auto drawCasters = [this](Pass pass) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(1, 1, shadowSize_ - 2, shadowSize_ - 2);
        drawInstances(pass);
        glDisable(GL_SCISSOR_TEST);
    };
    if (rebuildStatic) {
        glBindFramebuffer(GL_FRAMEBUFFER, staticShadowFbo_);
        // Cleared before the scissor is set, so that the outermost texels are reset to the far
        // depth as well.
        glClear(GL_DEPTH_BUFFER_BIT);
        drawCasters(Pass::StaticCasters);
        // The copy below may be made by the CPU on software GL, which (see readPixels) need not
        // wait for the rasteriser threads still drawing the layer. It is rebuilt seldom: wait here.
        glFinish();
    }
    // The map read this frame: the static layer alone when nothing moves, else a copy of it with
    // the moving casters drawn over; without a static layer (the view is changing) every caster.
    drawnOverStatic_ = dynamicCasters_ || !staticValid_;
    if (drawnOverStatic_) {
        if (staticValid_) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, staticShadowFbo_);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shadowFbo_);
            // GL allows depth to be copied only with nearest filtering; the two maps have the same
            // size and format, so it is an exact copy.
            glBlitFramebuffer(0, 0, shadowSize_, shadowSize_, 0, 0, shadowSize_, shadowSize_, GL_DEPTH_BUFFER_BIT,
                              GL_NEAREST);
            glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        } else {
            glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
            glClear(GL_DEPTH_BUFFER_BIT);
        }
        drawCasters(Pass::Casters);
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
}

// ---- batched quads (sprites, 3D text, glows, interface) -----------------------------------------

void GlRenderer::beginBatch(const Mat4& mvp, bool additive, bool depthTest, bool regroup) {
    // Quads still waiting belong to the old transform, blending and mode, so they are drawn before
    // any of these change.
    flush();
    regroup_ = regroup;
    batchMvp_ = mvp;
    glUseProgram(spriteProgram_);
    glUniformMatrix4fv(loc(spriteProgram_, "uMVP"), 1, GL_FALSE, &mvp[0][0]);
    glUniform1i(loc(spriteProgram_, "uTex"), 0);
    glEnable(GL_BLEND);
    if (additive) {
        // Additive light only brightens, so the order of such quads does not matter.
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    } else {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    if (depthTest) {
        glEnable(GL_DEPTH_TEST);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    // Batched quads do not write depth; whoever needs depth writes afterwards has to switch them
    // on again.
    glDepthMask(GL_FALSE);
}

// Adds one quad as two triangles, six vertices, to the batch. In regroup mode it also notes the
// quad's texture and screen box, and flushRegrouped decides the order later. Otherwise a change of
// texture first draws what is waiting, since a plain batch has a single texture.
void GlRenderer::quad(GLuint tex, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, Vec2 uv0, Vec2 uv1,
                      const Color& col) {
    if (regroup_) {
        // The box on screen, through the batch's transform (affine for the interface, so its own
        // units do); a corner at or behind the eye makes it the whole screen.
        QuadRef q{tex, std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                  std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
        bool whole = false;
        for (const Vec3* p : {&a, &b, &c, &d}) {
            const Vec4 h = batchMvp_ * Vec4(*p, 1.0f);
            // Written as a negation so that a NaN counts as behind the eye too.
            if (!(h.w > 1e-6f)) {
                whole = true;
                break;
            }
            q.x0 = std::min(q.x0, h.x / h.w);
            q.y0 = std::min(q.y0, h.y / h.w);
            q.x1 = std::max(q.x1, h.x / h.w);
            q.y1 = std::max(q.y1, h.y / h.w);
        }
        if (whole) {
            // A box without limits overlaps all others, so this quad keeps its place in the order.
            q.x0 = q.y0 = std::numeric_limits<float>::lowest();
            q.x1 = q.y1 = std::numeric_limits<float>::max();
        }
        quadRefs_.push_back(q);
    } else if (tex != batchTex_) {
        flush();
        batchTex_ = tex;
    }
    const unsigned char rgba[4] = {byteOf(col.r), byteOf(col.g), byteOf(col.b), byteOf(col.a)};
    auto v = [&](const Vec3& p, float u, float vv) {
        Vtx x{p.x, p.y, p.z, u, vv, {rgba[0], rgba[1], rgba[2], rgba[3]}};
        batch_.push_back(x);
    };
    // a: top left, b: top right, c: bottom right, d: bottom left
    v(a, uv0.x, uv0.y);
    v(b, uv1.x, uv0.y);
    v(c, uv1.x, uv1.y);
    v(a, uv0.x, uv0.y);
    v(c, uv1.x, uv1.y);
    v(d, uv0.x, uv1.y);
}

// Draws the waiting quads with fewer texture changes and the same picture: a quad may move ahead
// only past quads it does not overlap. It puts each quad into a group of one texture, sorts the
// vertices by group and draws the groups in turn.
void GlRenderer::flushRegrouped() {
    const size_t n = quadRefs_.size();
    quadGroup_.resize(n);
    groupTex_.clear();
    // Past this many quads (pages of text) the pairwise look is not worth it: drawn in order.
    constexpr size_t kMaxRegrouped = 512;
    // Say A and C use one texture and B another. If C does not overlap B, it joins A's group and
    // two draws do. If it overlaps B, which is in group 1, C may start at group 2 at the earliest,
    // and a third draw keeps it on top.
    for (size_t i = 0; i < n; ++i) {
        const QuadRef& q = quadRefs_[i];
        // The first group it may join: not before the last group holding a quad it overlaps, and
        // after that group when its texture differs. Touching boxes count as overlapping; a box
        // with a NaN overlaps everything (no comparison with NaN holds).
        size_t first = groupTex_.empty() ? 0 : groupTex_.size() - 1;
        if (n <= kMaxRegrouped) {
            first = 0;
            for (size_t k = 0; k < i; ++k) {
                const QuadRef& p = quadRefs_[k];
                const bool apart = q.x1 < p.x0 || p.x1 < q.x0 || q.y1 < p.y0 || p.y1 < q.y0;
                if (apart) continue;
                first = std::max<size_t>(first, quadGroup_[k] + (p.tex == q.tex ? 0 : 1));
            }
        } else if (!groupTex_.empty() && groupTex_.back() != q.tex) {
            first = groupTex_.size();
        }
        // From there on the first group with the same texture will do; if there is none, a new one
        // is added at the end.
        size_t g = first;
        while (g < groupTex_.size() && groupTex_[g] != q.tex) ++g;
        if (g == groupTex_.size()) groupTex_.push_back(q.tex);
        quadGroup_[i] = static_cast<uint32_t>(g);
    }
    // Each group's quads in the order they came.
    groupStart_.assign(groupTex_.size() + 1, 0);
    for (size_t i = 0; i < n; ++i) groupStart_[quadGroup_[i] + 1] += 6;
    for (size_t g = 0; g < groupTex_.size(); ++g) groupStart_[g + 1] += groupStart_[g];
    regrouped_.resize(batch_.size());
    for (size_t i = 0; i < n; ++i) {
        uint32_t& at = groupStart_[quadGroup_[i]];
        std::copy_n(batch_.begin() + static_cast<std::ptrdiff_t>(i * 6), 6, regrouped_.begin() + at);
        at += 6;
    }
    glBindVertexArray(batchVao_);
    glBindBuffer(GL_ARRAY_BUFFER, batchVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(regrouped_.size() * sizeof(Vtx)), regrouped_.data(),
                 GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    uint32_t from = 0;
    for (size_t g = 0; g < groupTex_.size(); ++g) {
        // groupStart_[g] now ends group g.
        glBindTexture(GL_TEXTURE_2D, groupTex_[g]);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(from), static_cast<GLsizei>(groupStart_[g] - from));
        from = groupStart_[g];
        ++stats_.drawCalls;
    }
    batchTex_ = groupTex_.empty() ? batchTex_ : groupTex_.back();
    batch_.clear();
    quadRefs_.clear();
    glBindVertexArray(0);
}

// Draws the waiting vertices with the program and state that are bound, and empties the batch; an
// empty batch costs nothing. Regrouping needs one record per six vertices, so vertices that were
// added without quad are drawn in the order they came.
void GlRenderer::flush() {
    if (regroup_ && !batch_.empty() && quadRefs_.size() * 6 == batch_.size()) {
        flushRegrouped();
        return;
    }
    quadRefs_.clear();
    if (batch_.empty()) return;
    glBindVertexArray(batchVao_);
    glBindBuffer(GL_ARRAY_BUFFER, batchVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch_.size() * sizeof(Vtx)), batch_.data(), GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, batchTex_);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(batch_.size()));
    ++stats_.drawCalls;
    batch_.clear();
    glBindVertexArray(0);
}

// Splits text into lines at line breaks and, for a positive maxWidth, between words. maxWidth is
// in pixels of the baked face, not of the screen, so the caller divides by its scale. Empty text
// gives one empty line, and a break at the end gives an empty last line, because the loop also
// runs when start equals the length.
void GlRenderer::layoutText(const std::string& text, const FontAtlas::Face& f, float maxWidth,
                            std::vector<std::u32string>& lines) {
    lines.clear();
    const std::u32string all = decodeUtf8(text);
    size_t start = 0;
    while (start <= all.size()) {
        size_t end = all.find(U'\n', start);
        if (end == std::u32string::npos) end = all.size();
        std::u32string para = all.substr(start, end - start);
        if (!para.empty() && para.back() == U'\r') para.pop_back();
        if (maxWidth <= 0 || font_.width(f, para) <= maxWidth) {
            lines.push_back(para);
        } else {
            // Word wrap: break before the word that would cross the right edge.
            std::u32string line;
            size_t i = 0;
            while (i < para.size()) {
                size_t j = para.find(U' ', i);
                if (j == std::u32string::npos) j = para.size();
                const std::u32string word = para.substr(i, j - i);
                const std::u32string tryLine = line.empty() ? word : line + U' ' + word;
                // A line is closed only when it already holds something, so a word wider than the
                // limit gets a line of its own and is not cut.
                if (!line.empty() && font_.width(f, tryLine) > maxWidth) {
                    lines.push_back(line);
                    line = word;
                } else {
                    line = tryLine;
                }
                i = j + 1;
            }
            lines.push_back(line);
        }
        start = end + 1;
    }
}

// Draws sprites and 3D texts from far to near, then adds the light pools and glows on top. It
// expects the depth of the opaque meshes in the target and tests against it.
void GlRenderer::drawWorldSprites(World& w, Camera& cam, const Mat4& viewProj) {
    struct Item {
        float dist;
        SpriteRenderer* sprite;
        TextMesh* text;
    };
    std::vector<Item> items;
    const Vec3 eye = cam.transform().position();
    const Vec3 fwd = cam.transform().forward();
    for (GameObject* o : w.objects()) {
        if (o->destroyPending() || !o->activeInHierarchy()) continue;
        for (const auto& comp : o->components()) {
            if (!comp->enabled()) continue;
            if (auto* s = componentcast::as<SpriteRenderer>(comp.get())) {
                if (s->sprite && s->color.a > 0)
                    items.push_back(Item{glm::dot(o->transform().position() - eye, fwd), s, nullptr});
            } else if (auto* t = componentcast::as<TextMesh>(comp.get())) {
                if (!t->text.empty() && t->color.a > 0)
                    items.push_back(Item{glm::dot(o->transform().position() - eye, fwd), nullptr, t});
            }
        }
    }
    // The distance is measured along the view direction, not to the eye. Items equally far keep
    // the order of the world's objects, so they do not swap from frame to frame.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.dist > b.dist; });
    glDisable(GL_CULL_FACE);  // sprites and signs are seen from either side
    beginBatch(viewProj, false, true, true);
    const Vec3 camRight = cam.transform().right(), camUp = cam.transform().up();
    std::vector<std::u32string> lines;
    for (const Item& it : items) {
        // Drops what lies behind the eye or very close in front of it.
        if (it.dist < cam.nearClipPlane * 0.5f) continue;
        if (it.sprite) {
            SpriteRenderer& s = *it.sprite;
            const Transform& t = s.transform();
            const Vec3 ls = t.lossyScale();
            const Vec3 c = t.position();
            // Half the sprite's width and height as world vectors. A billboard uses the camera's
            // axes, so it faces the view however its object is turned.
            const Vec3 r = (s.billboard ? camRight : t.right()) * (s.size.x * ls.x * 0.5f);
            const Vec3 u = (s.billboard ? camUp : t.up()) * (s.size.y * ls.y * 0.5f);
            Color tint = s.color;
            const GLuint tex = spriteTexture(s.sprite, tint);
            quad(tex, c - r + u, c + r + u, c + r - u, c - r - u, Vec2(0, 0), Vec2(1, 1), tint);
        } else {
            TextMesh& tm = *it.text;
            // Sizes of 0 or less count as 14, and the face is chosen within 8 to 128. `unit` below
            // uses the size before clamping, so large text still comes out large, only from a
            // smaller picture.
            const int px = std::clamp(tm.fontSize > 0 ? tm.fontSize : 14, 8, 128);
            const FontAtlas::Face& f = font_.face(px);
            // World units per baked pixel: characterSize 0.1 and fontSize 30 on the face baked at
            // 32 give 3 / 32, so the 32 pixels of the face are 3 units high.
            const float unit = tm.characterSize * static_cast<float>(tm.fontSize > 0 ? tm.fontSize : 14) /
                               static_cast<float>(f.pixelSize);
            const Mat4 m = tm.transform().localToWorldMatrix();
            layoutText(tm.text, f, 0, lines);
            const float blockH = f.lineHeight * static_cast<float>(lines.size());
            for (size_t li = 0; li < lines.size(); ++li) {
                const float lw = font_.width(f, lines[li]);
                float x = tm.anchor == TextMesh::Anchor::Center ? -lw * 0.5f : 0.0f;
                // The block of lines is centred on the object's origin, and y is the baseline, one
                // ascent below the top of its line. Glyph y grows downwards, so P turns its sign
                // for the world.
                const float y = -blockH * 0.5f + f.ascent + f.lineHeight * static_cast<float>(li);
                for (char32_t cp : lines[li]) {
                    FontAtlas::Quad q;
                    if (!font_.glyph(f, cp, x, y, q)) continue;
                    auto P = [&](float gx, float gy) { return Vec3(m * Vec4(gx * unit, -gy * unit, 0.0f, 1.0f)); };
                    quad(f.texture, P(q.x0, q.y0), P(q.x1, q.y0), P(q.x1, q.y1), P(q.x0, q.y1), Vec2(q.u0, q.v0),
                         Vec2(q.u1, q.v1), tm.color);
                }
            }
        }
    }
    flush();
    // Regrouping is over before the additive quads begin.
    regroup_ = false;
    if (!glows_.empty() || !points_.empty()) {
        beginBatch(viewProj, true, true);
        // A point light lights the ground where its sphere meets it, brightest under the light.
        const float ground = w.physics().groundHeight.value_or(0.0f) + 0.03f;
        for (const PointLight& l : points_) {
            // A light below the ground counts as lying on it. One as high as its range does not
            // reach the ground and is skipped.
            const float h = std::max(0.0f, l.pos.y - ground);
            if (h >= l.range) continue;
            // The circle where the light's sphere cuts the ground: range 5 at height 3 gives a
            // radius of 4. The strength there is (1 - 3/5) squared times 0.6, about 0.1.
            const float r = std::sqrt(l.range * l.range - h * h);
            const float k = (1.0f - h / l.range) * (1.0f - h / l.range) * 0.6f;
            const Vec3 c(l.pos.x, ground, l.pos.z);
            const Vec3 ex(r, 0, 0), ez(0, 0, r);
            quad(halo_, c - ex + ez, c + ex + ez, c + ex - ez, c - ex - ez, Vec2(0, 0), Vec2(1, 1),
                 Color(std::min(1.0f, l.color.x * k), std::min(1.0f, l.color.y * k), std::min(1.0f, l.color.z * k),
                       1.0f));
        }
        for (const Glow& g : glows_) {
            const Vec3 r = camRight * g.size * 0.5f, u = camUp * g.size * 0.5f;
            quad(halo_, g.pos - r + u, g.pos + r + u, g.pos + r - u, g.pos - r - u, Vec2(0, 0), Vec2(1, 1), g.color);
        }
        flush();
    }
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_DEPTH_TEST);
}

// Draws text on the screen inside r; align is 0 for centred, 1 for left and 2 for right. Lines are
// wrapped to the rectangle only when the text is also centred vertically, so the interface's text
// wraps and the Gui fields' does not.
void GlRenderer::text2D(const std::string& text, const Rect& r, int pixelSize, const Color& col, int align,
                        bool centerVertically) {
    if (text.empty() || pixelSize <= 0 || col.a <= 0) return;
    const FontAtlas::Face& f = font_.face(pixelSize);
    const float scale = static_cast<float>(pixelSize) / static_cast<float>(f.pixelSize);
    std::vector<std::u32string> lines;
    // The width is turned into baked pixels: size 30 on the face baked at 32 has a scale of
    // 0.9375, so 300 screen pixels allow 320.
    layoutText(text, f, r.width > 0 && centerVertically ? r.width / scale : 0, lines);
    const float lineH = f.lineHeight * scale;
    const float blockH = lineH * static_cast<float>(lines.size());
    float top = centerVertically ? r.y + (r.height - blockH) * 0.5f : r.y;
    for (const auto& line : lines) {
        const float lw = font_.width(f, line) * scale;
        float left = r.x;
        if (align == 0) left = r.x + (r.width - lw) * 0.5f;
        if (align == 2) left = r.x + r.width - lw;
        float x = 0;
        // The baseline lies one ascent below the top of the line, so the text starts at `top` and
        // not above it.
        const float base = f.ascent;
        for (char32_t cp : line) {
            FontAtlas::Quad q;
            if (!font_.glyph(f, cp, x, base, q)) continue;
            const float x0 = left + q.x0 * scale, x1 = left + q.x1 * scale;
            const float y0 = top + q.y0 * scale, y1 = top + q.y1 * scale;
            quad(f.texture, Vec3(x0, y0, 0), Vec3(x1, y0, 0), Vec3(x1, y1, 0), Vec3(x0, y1, 0), Vec2(q.u0, q.v0),
                 Vec2(q.u1, q.v1), col);
        }
        top += lineH;
    }
}

// Draws an object's image, then its text, then its children, so children cover their parent. An
// inactive object returns before its children and hides them all, while one without an enabled
// rectangle draws nothing itself but still passes them on.
void GlRenderer::drawUiObject(GameObject& o, int width, int height) {
    if (o.destroyPending() || !o.activeSelf()) return;
    if (auto* rect = o.getComponent<UiRect>(); rect && rect->enabled()) {
        const Rect r = rect->screenRect(width, height);
        if (auto* img = o.getComponent<UiImage>(); img && img->enabled() && img->color.a > 0) {
            Color tint = img->color;
            const GLuint tex = spriteTexture(img->sprite, tint);
            quad(tex, Vec3(r.x, r.y, 0), Vec3(r.x + r.width, r.y, 0), Vec3(r.x + r.width, r.y + r.height, 0),
                 Vec3(r.x, r.y + r.height, 0), Vec2(0, 0), Vec2(1, 1), tint);
        }
        if (auto* txt = o.getComponent<UiText>(); txt && txt->enabled()) {
            // Font sizes are meant for a 1280 x 720 screen. The smaller of the two factors is used
            // so that text fits in both directions: 1920 x 1440 gives 1.5, not 2.
            const float s = std::min(static_cast<float>(width) / 1280.0f, static_cast<float>(height) / 720.0f) *
                            o.transform().lossyScale().y;
            const int px = static_cast<int>(std::lround(static_cast<float>(txt->fontSize) * s));
            const int align = txt->align == UiText::Align::Center ? 0 : (txt->align == UiText::Align::Left ? 1 : 2);
            text2D(txt->text, r, px, txt->material.color, align, true);
        }
    }
    for (GameObject* c : o.transform().children()) drawUiObject(*c, width, height);
}

// Draws the interface over the finished scene in pixel units, with the origin at the top left and
// y downwards. Only objects without a parent are started from, as drawUiObject reaches the others.
// The Gui fields come next and the focus frame last, on top of everything.
void GlRenderer::drawInterface(World& w, int width, int height) {
    const Mat4 ortho = glm::ortho(0.0f, static_cast<float>(width), static_cast<float>(height), 0.0f, -1.0f, 1.0f);
    beginBatch(ortho, false, false, true);
    for (GameObject* o : w.objects())
        if (!o->transform().parent()) drawUiObject(*o, width, height);
    for (const Gui::Field& f : w.gui().fields()) text2D(f.text, f.rect, f.style.fontSize, f.style.textColor, 1, false);
    // The keyboard focus: a bright frame around its tap area.
    if (const auto r = w.focusRect(Resolution{width, height})) {
        // The frame's thickness follows the height: 4 pixels at 720, and at least 3. It lies
        // wholly outside the focused rectangle.
        const float t = std::max(3.0f, static_cast<float>(height) / 180.0f);
        const Color c{1.0f, 0.85f, 0.1f, 1.0f};
        const float x0 = r->x - t, y0 = r->y - t, x1 = r->x + r->width + t, y1 = r->y + r->height + t;
        auto bar = [&](float ax, float ay, float bx, float by) {
            quad(white_, Vec3(ax, ay, 0), Vec3(bx, ay, 0), Vec3(bx, by, 0), Vec3(ax, by, 0), Vec2(0, 0), Vec2(1, 1), c);
        };
        bar(x0, y0, x1, y0 + t);
        bar(x0, y1 - t, x1, y1);
        bar(x0, y0, x0 + t, y1);
        bar(x1 - t, y0, x1, y1);
    }
    flush();
    // Regrouping and the depth settings are put back, since beginBatch changed them for the
    // interface.
    regroup_ = false;
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
}

// Returns the last rendered frame as RGBA rows from top to bottom. The size and the source, window
// or resolve target, are those of the last render call. A frame drawn straight into the window
// must be read before the buffers are swapped, since the back buffer's contents are undefined
// afterwards.
std::vector<unsigned char> GlRenderer::readPixels() const {
    std::vector<unsigned char> px(static_cast<size_t>(fbWidth_) * static_cast<size_t>(fbHeight_) * 4);
    if (px.empty()) return px;
    // Mesa's threaded software rasteriser hands a target that is no longer being drawn to over to
    // the CPU without waiting for its threads to finish it: a read could take tiles of the frame
    // before. Reading is for screenshots and tests, so wait for the whole frame here.
    glFinish();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, direct_ ? 0 : resolveFbo_);
    if (direct_) glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, fbWidth_, fbHeight_, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL rows start at the bottom.
    const size_t row = static_cast<size_t>(fbWidth_) * 4;
    std::vector<unsigned char> tmp(row);
    // Swaps rows from the outside in: of five rows 0 goes with 4 and 1 with 3, and the middle one
    // stays.
    for (int y = 0; y < fbHeight_ / 2; ++y) {
        unsigned char* a = &px[static_cast<size_t>(y) * row];
        unsigned char* b = &px[static_cast<size_t>(fbHeight_ - 1 - y) * row];
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
    // The alpha in the target is not opacity: blending changes it, and a kept picture stores the
    // sky's share of the light there. The result is made fully opaque.
    for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    return px;
}
