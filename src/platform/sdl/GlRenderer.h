// Draws a World with OpenGL into an off-screen picture of the game's view size: the main camera's
// meshes (instanced per mesh and material slot, lit by a sun and ambient light, with an optional
// shadow map), pools of light under point lights, sprites, 3D text and glow around lit lamps, then the
// screen-space interface and the immediate-mode text fields.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Render.h"
#include "platform/World.h"
#include "platform/sdl/FontAtlas.h"
#include "platform/sdl/Gl.h"
#include "platform/sdl/ProgramCache.h"

class GlRenderer {
public:
    GlRenderer() = default;
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // `es`: the context is OpenGL ES 3.0 (shaders get the ES header). `programCacheDir`: where
    // linked programs are kept between runs (empty: compiled at every start).
    bool init(const std::string& fontPath, bool es, std::string& error, const std::string& programCacheDir = {});
    // How many of the programs init made came from the program cache.
    int programsFromCache() const { return programsFromCache_; }
    void applyQuality(const QualitySettings& q);
    // Draws the frame into the view target (width x height pixels). `direct`: straight into the
    // window's back buffer, which then is exactly the view (no bars, no scaling, no multisampling).
    void render(World& w, int width, int height, bool direct = false);
    bool drewDirect() const { return direct_; }
    // The framebuffer holding the last frame, and its size.
    GLuint viewFramebuffer() const { return direct_ ? 0 : resolveFbo_; }
    int viewWidth() const { return fbWidth_; }
    int viewHeight() const { return fbHeight_; }
    // Multisampling asks for the off-screen target.
    bool multisampled() const { return samples_ > 0; }
    // The last frame's pixels, RGBA, top row first (before the swap when drawn directly).
    std::vector<unsigned char> readPixels() const;

    struct Stats {
        int drawCalls = 0;
        int instances = 0;
        int culled = 0;
        bool overKept = false;  // drawn over the kept picture of what stands still
    };
    const Stats& stats() const { return stats_; }
    // Off: every frame draws every mesh (what the kept picture must look like), and the kept
    // picture is left as it is, to be used again once this is switched back on.
    void setKeepStill(bool on) { keepStill_ = on; }

private:
    struct GpuMesh {
        uint64_t hash = 0;
        int users = 0;  // live Mesh objects drawn with it
        GLuint vao = 0, vbo = 0, ebo = 0;
        std::vector<GLsizei> offsets, counts;
        std::vector<Vec3> subCenter;
        std::vector<float> subRadius;
        Vec3 center{0.0f};
        float radius = 0;
        Vec3 lo{0.0f}, hi{0.0f};  // bounding box
    };
    struct Instance {
        float model[16];
        float color[4];
        float emission[4];
    };
    struct Group {
        GpuMesh* mesh = nullptr;
        int submesh = 0;
        // casters: drawn into the shadow map every frame; staticCasters: kept in the static layer,
        // drawn only when that layer is rebuilt; kept: opaque instances of the kept picture, drawn
        // only when it is made.
        std::vector<Instance> opaque, transparent, casters, staticCasters, kept;
        size_t opaqueAt = 0, transparentAt = 0, castersAt = 0, staticAt = 0, keptAt = 0;  // places in the upload buffer
        float size = 0;         // largest world radius this frame: big meshes draw last
        bool mirrored = false;  // an instance has a mirroring scale: its faces wind the other way
    };
    struct Vtx {
        float x, y, z, u, v;
        unsigned char rgba[4];
    };
    struct Tex {
        std::weak_ptr<const Sprite> source;
        GLuint id = 0;
        bool solid = false;  // every texel the same colour
        Color colour;
    };

    // A linked program: from the program cache when it holds one the driver takes, else
    // compiled (and then kept in the cache).
    GLuint program(const std::string& header, const char* vs, const char* fs, std::string& error);
    GpuMesh* meshFor(const std::shared_ptr<const Mesh>& m);
    GLuint textureFor(const SpriteRef& s);
    // The texture to draw a sprite with, and its tint: a sprite of one colour is drawn with the
    // white texture in that colour (the same picture), so it joins the batch of plain quads
    // instead of switching textures, which costs the software rasteriser more than the quad.
    GLuint spriteTexture(const SpriteRef& s, Color& tint);
    void ensureTargets(int w, int h);
    void gather(World& w, Camera* cam, const Mat4& viewProj);
    // The groups (one per submesh) that draw a GPU mesh's instances, made on first use.
    const std::vector<size_t>& groupsOf(GpuMesh* gm);
    // Whether a shadow caster's depth is in the static layer; notes a change that spoils it.
    bool inStaticLayer(const MeshRenderer* r, const GpuMesh* mesh, uint64_t stamp, uint64_t castMask);
    enum class Pass { Casters, StaticCasters, Opaque, Transparent, Kept };
    void drawInstances(Pass pass);
    void drawShadowMap(bool rebuildStatic);
    // Whether a mesh seen this frame is in the kept picture; notes a change that spoils it.
    bool inKeptPicture(const MeshRenderer* r, uint64_t look);
    void useMeshProgram(GLuint program, GLuint shadowMap);
    // Darkens the kept picture where this frame's moving casters shade it.
    void retouchMovingShadows(int width, int height);
    void drawWorldSprites(World& w, Camera& cam, const Mat4& viewProj);
    void drawInterface(World& w, int width, int height);
    void drawUiObject(GameObject& o, int width, int height);
    void layoutText(const std::string& text, const FontAtlas::Face& f, float maxWidth,
                    std::vector<std::u32string>& lines);
    // Batched textured quads. `regroup`: the batch blends without writing depth, so its quads may
    // be drawn grouped by texture wherever that keeps the order of every two that overlap on
    // screen (the picture is the same; each texture switch costs the software rasteriser more
    // than many quads).
    void quad(GLuint tex, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, Vec2 uv0, Vec2 uv1,
              const Color& col);
    void flush();
    void beginBatch(const Mat4& mvp, bool additive, bool depthTest, bool regroup = false);
    void flushRegrouped();
    void text2D(const std::string& text, const Rect& r, int pixelSize, const Color& col, int align,
                bool centerVertically);
    void purgeCaches();

    bool es_ = false;
    ProgramCache programs_;
    std::string driver_;                // the driver's vendor, renderer and version: part of each program's key
    std::vector<GLint> binaryFormats_;  // the program binary formats the driver takes
    int programsFromCache_ = 0;
    bool cacheWarned_ = false;
    static constexpr int kPointLights = 16;  // the nearest point lights of the frame
    GLuint meshPrograms_[2] = {};            // without, with shadows
    GLuint keptProgram_ = 0;                 // with shadows, also writes the sun's share of each pixel
    GLuint shadowProgram_ = 0, spriteProgram_ = 0, retouchProgram_ = 0;
    GLuint instanceVbo_ = 0, batchVao_ = 0, batchVbo_ = 0;
    GLuint white_ = 0, halo_ = 0;
    GLuint msFbo_ = 0, msColor_ = 0, msDepth_ = 0;
    GLuint resolveFbo_ = 0, resolveColor_ = 0, resolveDepth_ = 0;
    GLuint shadowFbo_ = 0, shadowTex_ = 0;
    // The sun's depth of what stands still (buildings, trees, lamps): drawn when the view
    // changes or one of them moves or goes, then copied under the moving casters every frame.
    GLuint staticShadowFbo_ = 0, staticShadowTex_ = 0;
    struct CasterState {
        uint64_t stamp = 0;  // the transform's change stamp when last seen
        const GpuMesh* mesh = nullptr;
        uint64_t castMask = 0;  // the submeshes that cast
        uint64_t seen = 0;      // frame
        bool inStatic = false;
    };
    std::unordered_map<const MeshRenderer*, CasterState> casters_;
    bool newShadowView_ = false;  // this frame's casters make a fresh static layer
    bool staticValid_ = false;    // the static layer holds the casters marked inStatic
    bool rebuildStatic_ = false;
    bool dynamicCasters_ = false;   // this frame has casters outside the static layer
    bool drawnOverStatic_ = false;  // this frame's map is shadowTex_, not the static layer alone
    bool shadowedLastFrame_ = false;
    const Camera* lastCamera_ = nullptr;
    uint64_t lastCameraStamp_ = 0;
    Mat4 lastLightViewProj_{0.0f};
    int fbWidth_ = 0, fbHeight_ = 0, fbSamples_ = 0;
    int samples_ = 0;
    bool direct_ = false;
    bool shadows_ = true;
    float shadowDistance_ = 50;
    int shadowSize_ = 512;                       // software GL: a quarter of the fill cost, still crisp at city scale
    static constexpr float kShadowSlab = 16.0f;  // height above the ground that shadows are kept for
    bool anisotropic_ = false;
    bool haveAnisotropy_ = false;
    Mat4 lightViewProj_{1.0f};
    Mat4 viewProj_{1.0f};
    Mat4 toMap_{1.0f};  // world to the shadow map's texture space, less the depth bias
    Vec3 viewEye_{0.0f};
    float shadowTexel_ = 0;    // world size of a shadow-map texel
    float pixelsPerUnit_ = 0;  // pixels per world unit at unit depth in the view
    // A mesh's coarse form is drawn where its bounding sphere is under this many pixels across its
    // radius in the view, or under this many texels in the shadow map. A six-sided wheel's outline
    // lies within a tenth of its radius of the twelve-sided one's (and the sphere is wider than the
    // wheel): under half a pixel here, and a filtered shadow texel hides less than half a texel.
    // A busy street's wheels are about a third of its faces.
    static constexpr float kCoarsePixels = 5.0f, kCoarseTexels = 4.0f;
    int targetWidth_ = 0, targetHeight_ = 0;

    // The kept picture: colour and depth of the opaque meshes that stand still in a settled view,
    // drawn once (shaded with the static shadow layer) and copied under the rest of every frame,
    // with what each pixel is under any shadow and how the sun and sky light it, so that a moving
    // caster's shadow can be laid on it (retouchMovingShadows).
    GLuint keptFbo_ = 0, keptColor_ = 0, keptShaded_ = 0, keptDepth_ = 0;
    bool keepStill_ = true;
    bool keptValid_ = false;     // the picture holds the meshes marked kept
    bool newKeptView_ = false;   // this frame's still meshes make a fresh picture
    bool remakeKept_ = false;    // one of them changed or went: draw the picture again
    bool keepingFrame_ = false;  // this frame is drawn over the kept picture
    struct DrawnState {
        uint64_t look = 0;  // mesh, placement and materials when last seen
        uint64_t seen = 0;  // frame
        bool kept = false;
    };
    std::unordered_map<const MeshRenderer*, DrawnState> drawn_;
    struct KeptView {
        const Camera* camera = nullptr;
        uint64_t cameraStamp = 0;
        Mat4 viewProj{0.0f}, lightViewProj{0.0f};
        Vec3 sunDir{0.0f}, sunColor{0.0f};
        Color background;
        int width = 0, height = 0;
        bool shadows = false;
        bool operator==(const KeptView&) const = default;
    };
    KeptView keptView_;
    struct Box {
        Vec3 center, axis[3];  // world centre and half-edges
    };
    std::vector<Box> movingCasters_;  // this frame's casters outside the static layer
    float keptFloor_ = 0;             // the lowest point of the kept picture's meshes
    std::vector<Vec4> runPoints_;     // the clip-space corners of a run of overlapping boxes
    std::vector<Vec2> hullPoints_, hull_;

    FontAtlas font_;
    // Template copies often build equal meshes of their own: equal contents share one GPU mesh,
    // so that all copies draw in one instanced call.
    struct MeshEntry {
        std::weak_ptr<const Mesh> source;
        GpuMesh* gpu = nullptr;
    };
    std::unordered_map<const Mesh*, MeshEntry> meshes_;
    std::unordered_map<uint64_t, std::unique_ptr<GpuMesh>> gpuMeshes_;
    void releaseMesh(GpuMesh* g);
    std::unordered_map<const Sprite*, Tex> textures_;
    std::unordered_map<const GpuMesh*, std::vector<size_t>> groupIndex_;
    std::vector<Group> groups_;
    std::vector<size_t> drawOrder_;
    std::vector<Instance> upload_;
    struct PointLight {
        Vec3 pos;
        float range;
        Vec3 color;
    };
    std::vector<PointLight> points_;
    Vec3 sunDir_{0.0f, -1.0f, 0.0f};
    Vec3 sunColor_{1.0f};
    struct Glow {
        Vec3 pos;
        float size;
        Color color;
    };
    std::vector<Glow> glows_;

    std::vector<Vtx> batch_;
    GLuint batchTex_ = 0;
    struct QuadRef {
        GLuint tex;
        float x0, y0, x1, y1;  // the box it covers, in the batch's screen space
    };
    bool regroup_ = false;
    Mat4 batchMvp_{1.0f};
    std::vector<QuadRef> quadRefs_;
    std::vector<uint32_t> quadGroup_;   // per quad: the group it is drawn in
    std::vector<GLuint> groupTex_;      // per group: its texture
    std::vector<uint32_t> groupStart_;  // per group: its first vertex in regrouped_
    std::vector<Vtx> regrouped_;
    uint64_t frame_ = 0;
    Stats stats_;
};
