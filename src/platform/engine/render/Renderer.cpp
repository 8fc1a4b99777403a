/*
 * Draws a frame of a RenderWorld with OpenGL or GLES: a depth pass from the sun, the active
 * cameras, debug lines, then the interface. Mesh passes gather Items into shared lists, sort them
 * so that like ones lie side by side, and send each run as one instanced call. init must succeed
 * before render does anything, and render empties the joint list before a pass poses a figure.
 * Meshes and textures upload on first use and carry the number of the context they went to. Passes
 * share GL state, so one that binds a program of its own must clear litBound.
 */
#include "platform/engine/render/Renderer.h"

#include "platform/engine/render/GL.h"
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/engine/FrameProfiler.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Settings.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/Light.h"
#include "platform/engine/render/MipChain.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/engine/render/ModelRenderer.h"
#include "platform/engine/render/RenderSettings.h"
#include "platform/engine/render/RenderWorld.h"
#include "platform/engine/render/ModelFraming.h"
#include "platform/engine/render/ScreenLayer.h"
#include "platform/engine/render/UIDrawList.h"

namespace engine {

namespace {

// Raised once by each init that succeeds, across all renderers, so the stamp an earlier context
// left on a mesh or texture does not match the current one.
uint32_t g_contextGeneration = 0;

// Skinned copies carry where their joints start in the bone texture (three texels a joint,
// 256 joints a row); rigid ones carry -1 and skip this.
const char* kSkinGlsl = R"(
layout(location = 11) in vec4 aJoints;
layout(location = 12) in vec4 aWeights;
uniform highp sampler2D uBones;
void addJoint(float base, float joint, float weight, inout vec4 r0, inout vec4 r1, inout vec4 r2) {
    int b = int(base + joint + 0.5);
    ivec2 c = ivec2((b % 256) * 3, b / 256);
    r0 += weight * texelFetch(uBones, c, 0);
    r1 += weight * texelFetch(uBones, c + ivec2(1, 0), 0);
    r2 += weight * texelFetch(uBones, c + ivec2(2, 0), 0);
}
void skin(float base, inout vec3 p, inout vec3 n) {
    if (base < 0.0) return;
    vec4 r0 = vec4(0.0), r1 = vec4(0.0), r2 = vec4(0.0);
    // Most vertices follow one or two joints: the rest are not read.
    addJoint(base, aJoints.x, aWeights.x, r0, r1, r2);
    if (aWeights.y > 0.0) addJoint(base, aJoints.y, aWeights.y, r0, r1, r2);
    if (aWeights.z > 0.0) addJoint(base, aJoints.z, aWeights.z, r0, r1, r2);
    if (aWeights.w > 0.0) addJoint(base, aJoints.w, aWeights.w, r0, r1, r2);
    vec4 q = vec4(p, 1.0);
    p = vec3(dot(r0, q), dot(r1, q), dot(r2, q));
    n = vec3(dot(r0.xyz, n), dot(r1.xyz, n), dot(r2.xyz, n));
}
)";

// Needs kSkinGlsl in front of it, which defines skin(). The vertex is posed first, in the object's
// own space, and only then moved by the copy's matrix; the other way round, the joints would turn
// it about the wrong points. Slots 0 to 2 change per vertex, slots 3 to 10 per copy.
const char* kLitVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iNormal0;  // w: the bone texture start
layout(location = 8) in vec3 iNormal1;
layout(location = 9) in vec3 iNormal2;
layout(location = 10) in vec4 iColor;
uniform mat4 uViewProj;
uniform mat4 uShadowMatrix;
out vec3 vNormal;
out vec2 vUv;
out vec3 vWorld;
out vec4 vColor;
out vec4 vShadow;
void main() {
    vec3 p = aPos, n = aNormal;
    skin(iNormal0.w, p, n);
    vec4 w = mat4(iModel0, iModel1, iModel2, iModel3) * vec4(p, 1.0);
    vWorld = w.xyz;
    vNormal = mat3(iNormal0.xyz, iNormal1, iNormal2) * n;
    vUv = aUv;
    vColor = iColor;
    // Pushed out along the normal a little: no acne on the lit side.
    vShadow = uShadowMatrix * vec4(w.xyz + normalize(vNormal) * 0.06, 1.0);
    gl_Position = uViewProj * w;
}
)";

// Built in variants (see LitFeature): GL drivers that run on the CPU pay for every line of a
// shader whatever a uniform says, so what a draw does not use is left out of its program.
const char* kLitFs = R"(
in vec3 vNormal;
in vec2 vUv;
in highp vec3 vWorld;  // metres from the origin: mediump would blur textures far out
in vec4 vColor;
in vec4 vShadow;
uniform sampler2D uTex;
uniform sampler2D uNormal;
uniform highp sampler2DShadow uShadowMap;
uniform vec2 uShadowTexel;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCamPos;
uniform vec3 uFogColor;
uniform vec3 uFog;
uniform float uUnlit;
uniform float uTiling;
uniform int uPointCount;
uniform vec4 uPointPos[8];
uniform vec3 uPointColor[8];
out vec4 oColor;

float sunShadow() {
#ifdef SHADOW
    vec3 p = vShadow.xyz / vShadow.w;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    // Four taps of the hardware comparison: soft edges at little cost.
    float s = texture(uShadowMap, vec3(p.xy + vec2(-0.5, -0.5) * uShadowTexel, p.z));
    s += texture(uShadowMap, vec3(p.xy + vec2(0.5, -0.5) * uShadowTexel, p.z));
    s += texture(uShadowMap, vec3(p.xy + vec2(-0.5, 0.5) * uShadowTexel, p.z));
    s += texture(uShadowMap, vec3(p.xy + vec2(0.5, 0.5) * uShadowTexel, p.z));
    return s * 0.25;
#else
    return 1.0;
#endif
}

void main() {
    vec3 n = normalize(vNormal);
    highp vec2 uv = vUv;
    float cavity = 1.0;
#ifdef WORLD_UV
    // Laid on in world space, along the face's main axis.
    vec3 a = abs(n);
    bool top = a.y >= a.x && a.y >= a.z, side = !top && a.x >= a.z;
    uv = (top ? vWorld.xz : side ? vWorld.zy : vWorld.xy) / uTiling;
    uv.y = -uv.y;
#endif
#ifdef RELIEF
    // Relief bends the normal along the directions u and v run in the world: known for
    // world-laid textures, worked out from the screen-space slopes for a mesh's own.
    highp vec3 t, b;
#ifdef WORLD_UV
    t = side ? vec3(0.0, 0.0, 1.0) : vec3(1.0, 0.0, 0.0);
    b = top ? vec3(0.0, 0.0, -1.0) : vec3(0.0, -1.0, 0.0);
#else
    highp vec3 dp1 = dFdx(vWorld), dp2 = dFdy(vWorld);
    highp vec2 du1 = dFdx(uv), du2 = dFdy(uv);
    highp vec3 p2 = cross(dp2, n), p1 = cross(n, dp1);
    t = p2 * du1.x + p1 * du2.x;
    b = p2 * du1.y + p1 * du2.y;
    // Scaled to unit length, signed as the solve's determinant: the frame keeps its turn
    // whichever way the world's axes and the screen's run.
    highp float k = inversesqrt(max(max(dot(t, t), dot(b, b)), 1e-20)) * sign(dot(dp1, p2));
    t *= k;
    b *= k;
#endif
    vec4 m = texture(uNormal, uv);
    vec2 fine = texture(uNormal, uv * 4.37 + 0.31).xy * 2.0 - 1.0;
    vec2 d = (m.xy * 2.0 - 1.0) + fine * 0.35;
    n = normalize(t * d.x + b * d.y + n * (m.z * 2.0 - 1.0));
    cavity = m.a;
#endif
    vec4 base = vColor * texture(uTex, uv);
    float ndl = max(dot(n, -uLightDir), 0.0);
    vec3 light = (uAmbient + uLightColor * ndl * sunShadow()) * cavity;
#ifdef POINTS
    for (int i = 0; i < uPointCount; ++i) {
        vec3 d = uPointPos[i].xyz - vWorld;
        float dist = length(d);
        float fall = clamp(1.0 - dist / uPointPos[i].w, 0.0, 1.0);
        float wrap = max(dot(n, d / max(dist, 0.001)) * 0.8 + 0.2, 0.0);
        light += uPointColor[i] * fall * fall * wrap;
    }
#endif
    vec3 lit = mix(base.rgb * light, base.rgb, uUnlit);
    if (uFog.z > 0.5) {
        float d = distance(vWorld, uCamPos);
        float f = clamp((uFog.y - d) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
        lit = mix(uFogColor, lit, f);
    }
    oColor = vec4(lit, base.a);
}
)";

// Uses the same slots and the same skin() as the lit shader, so one vertex array serves both
// passes and a figure's shadow takes the pose the figure is drawn in. The normal is a dummy:
// skin() wants one to write to, and depth has no use for it.
const char* kDepthVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iNormal0;
uniform mat4 uViewProj;
void main() {
    vec3 p = aPos, n = vec3(0.0, 1.0, 0.0);
    skin(iNormal0.w, p, n);
    gl_Position = uViewProj * mat4(iModel0, iModel1, iModel2, iModel3) * vec4(p, 1.0);
}
)";

// The colour goes nowhere, since the shadow framebuffer has no draw buffer; the pass is run for
// the depth GL writes beside it.
const char* kDepthFs = R"(
out vec4 oColor;
void main() { oColor = vec4(1.0); }
)";

// Makes one triangle out of gl_VertexID alone. Ids 0, 1 and 2 give p as (0,0), (2,0) and (0,2), so
// the corners land at (-1,-1), (3,-1) and (-1,3), and the screen lies wholly inside.
const char* kSkyVs = R"(
out vec2 vNdc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vNdc = p * 2.0 - 1.0;
    gl_Position = vec4(vNdc, 1.0, 1.0);  // on the far plane: behind whatever was drawn
}
)";

// Takes the pixel back to a world point on the far plane, and from there the direction seen from
// the camera. Straight level gives the horizon colour, straight up uTop, straight down uBottom.
// Powers below 1 quicken the change near the horizon: at dir.y 0.25, 0.25 to the 0.6 is about
// 0.44, so the colour is already 44% of the way to the top.
const char* kSkyFs = R"(
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uCamPos;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uBottom;
out vec4 oColor;
void main() {
    vec4 w = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(w.xyz / w.w - uCamPos);
    vec3 c = dir.y > 0.0 ? mix(uHorizon, uTop, pow(dir.y, 0.6)) : mix(uHorizon, uBottom, pow(-dir.y, 0.4));
    oColor = vec4(c, 1.0);
}
)";

// Line ends are given in world space, so there is no model matrix here.
const char* kLineVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main() {
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* kLineFs = R"(
in vec4 vColor;
out vec4 oColor;
void main() { oColor = vColor; }
)";

// Positions are pixels counted from the top left, while clip space runs upwards, so y is turned
// over. On a 1920 by 1080 screen the point (960, 270) becomes (0, 0.5).
const char* kUiVs = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// With uSdf at 0 the texel is multiplied by the vertex colour as it is. With 1 only its alpha
// counts, as a distance whose edge lies at 0.5; fwidth tells how much that changes over a pixel,
// which sets the width of the soft band. The floor of 0.0001 keeps the two smoothstep edges apart
// where the field is flat, because equal edges are undefined in GLSL.
const char* kUiFs = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
uniform float uSdf;
out vec4 oColor;
void main() {
    vec4 t = texture(uTex, vUv);
    if (uSdf > 0.5) {
        // Glyph edges from the distance field, a pixel soft at any size.
        float w = max(fwidth(t.a) * 0.7, 0.0001);
        t = vec4(1.0, 1.0, 1.0, smoothstep(0.5 - w, 0.5 + w, t.a));
    }
    oColor = vColor * t;
}
)";

// One drawn copy of a mesh: what the instanced draw reads per copy (128 bytes).
struct Instance {
    // Stored column by column as glm holds it. The order and sizes of these arrays must agree with
    // the attribute pointers drawRun sets.
    float model[16];
    float normal[12];  // three columns, each padded to four floats; the first's fourth: bone start
    float color[4];
};

// Two of these make a line. The buffer is uploaded raw, and init describes the layout with
// offsetof, reading the position as three floats and the colour as four.
struct LineVertex {
    Vec3 p;
    Color c;
};

// A plain handle that owns nothing: copying or resetting it leaves the GL object alone, which lets
// init forget the programs of a context that has gone.
struct Program {
    GLuint id = 0;
    // Gives -1 for a uniform the program does not use. GL ignores values set at -1, so code may
    // look up and set names that a variant left out.
    GLint loc(const char* name) const { return glGetUniformLocation(id, name); }
};

// Returns 0 on failure, with the driver's log in `error` (which may be null) and the shader object
// already deleted, so the caller has nothing to free.
GLuint compile(GLenum type, const std::string& src, std::string* error) {
    GLuint s = glCreateShader(type);
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // A longer log is cut to fit; GL ends what it writes with a zero.
        char log[1024];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        if (error) *error = std::string("shader did not compile: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// `head` starts with the #version line, which GLSL wants ahead of everything else, and may carry
// defines. The fragment stage also gets a default float precision, which GLES requires. Callers
// must go by the return value: when linking fails, prog.id still names the failed program, and
// useLit sets it to 0 itself.
bool link(Program& prog, const std::string& head, const char* vs, const char* fs, std::string* error) {
    GLuint v = compile(GL_VERTEX_SHADER, head + vs, error);
    if (!v) return false;
    GLuint f = compile(GL_FRAGMENT_SHADER, head + "precision mediump float;\n" + fs, error);
    if (!f) {
        // No program holds the vertex shader yet, so it has to be freed by hand on this way out.
        glDeleteShader(v);
        return false;
    }
    prog.id = glCreateProgram();
    glAttachShader(prog.id, v);
    glAttachShader(prog.id, f);
    glLinkProgram(prog.id);
    // This only marks the two shaders: GL keeps them for as long as the program has them attached.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(prog.id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024];
        glGetProgramInfoLog(prog.id, sizeof log, nullptr, log);
        if (error) *error = std::string("shaders did not link: ") + log;
        return false;
    }
    return true;
}

// Frustum planes (inside: dot(n, p) + d >= 0) from a view-projection with -1..1 depth.
void frustum(const Mat4& m, Vec4 planes[6]) {
    // glm indexes column first, so these four gather the rows. A point is inside when -w <= x <= w
    // in clip space; x + w >= 0 is the point's dot product with r3 + r0, which is the left plane,
    // and the others follow in the same way.
    Vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]), r1(m[0][1], m[1][1], m[2][1], m[3][1]);
    Vec4 r2(m[0][2], m[1][2], m[2][2], m[3][2]), r3(m[0][3], m[1][3], m[2][3], m[3][3]);
    // Left, right, bottom, top, near, far. The near plane is r3 + r2 only because depth runs from
    // -1; with a 0..1 depth range it would be r2 alone.
    planes[0] = r3 + r0, planes[1] = r3 - r0, planes[2] = r3 + r1;
    planes[3] = r3 - r1, planes[4] = r3 + r2, planes[5] = r3 - r2;
    // With a normal of unit length, dot(n, p) + d is a true distance, which sphereVisible compares
    // with a radius.
    for (int i = 0; i < 6; ++i) planes[i] /= glm::length(Vec3(planes[i]));
}

// Tests one plane at a time: a sphere of radius 2 whose centre is 1.5 outside a plane stays, at
// 2.5 it goes. One that sits beyond a corner of the frustum can pass all six tests; that costs a
// needless draw, but nothing visible is lost.
bool sphereVisible(const Vec4 planes[6], Vec3 c, float r) {
    for (int i = 0; i < 6; ++i)
        if (glm::dot(Vec3(planes[i]), c) + planes[i].w < -r) return false;
    return true;
}

// The longest of the three axis columns: scales of 1, 3 and 2 give 3. A mesh's bounding radius
// times this still encloses it when it is stretched along its axes, and a mirrored axis counts by
// its length.
float maxScale(const Mat4& m) {
    return std::max({glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))});
}

}  // namespace

// Holds the GL objects and the working lists of a frame. The draw lists are cleared and not freed,
// so after the first frames they seldom allocate.
struct Renderer::Impl {
    // Set at the very end of init; until then render and screenshot turn back.
    bool ready = false;
    bool gles = false;
    bool texStorage = false;  // textures can be given all their levels' room up front
    // Written on a mesh or texture when it uploads. A different number there means that its GL ids
    // belong to another context.
    uint32_t generation = 0;
    Program sky, line, ui, depth;
    GLint uiSdf = -1;
    // The lit shader, one program per set of features a draw uses, made on first use.
    enum LitFeature { kRelief = 1, kWorldUv = 2, kShadow = 4, kPoints = 8, kLitVariants = 16 };
    // A slot is either untried, built (prog.id not 0) or failed (tried, with id 0). The locations
    // are filled by linkLit and mean nothing before it.
    struct LitProgram {
        Program prog;
        bool tried = false;
        uint64_t scene = 0;  // the scene values it was last given
        GLint viewProj, tex, normal, shadowMap, shadowMatrix, shadowTexel, lightDir, lightColor, ambient, camPos,
            fogColor, fog, unlit, tiling, pointCount, pointPos, pointColor;
    };
    // Indexed by the feature bits put together: relief with shadow is 1 | 4 = 5.
    LitProgram lit[kLitVariants];
    std::string shaderHead;
    // What every lit program of the pass being drawn is given.
    struct LitScene {
        Mat4 viewProj{1};
        // `fog` holds start, end and a switch. When it is off, 0 and 1 stand in for the distances.
        Vec3 lightDir{0, -1, 0}, lightColor{0}, ambient{0}, camPos{0}, fogColor{0}, fog{0, 1, 0};
        // Raised after each change to the values above. It is at least 1 by the first draw, while
        // a new program's `scene` is 0, so a fresh program is sure to be given its values.
        uint64_t serial = 0;
    } litScene;
    // The lit program GL has in use, or null when it may be another. Whoever calls glUseProgram
    // for something else must clear this, or useLit would skip the bind and send its uniforms to
    // the wrong program.
    LitProgram* litBound = nullptr;
    GLint depthViewProj = -1;
    // The sun's shadow map: one depth pass a frame, for the main camera's surroundings.
    bool shadowsWanted = true;
    // Texels along one side, kept by init within 256 and 4096. At 2048 the 90 m square gives
    // texels of about 4.4 cm.
    int shadowSize = 2048;
    float shadowExtent = 45;  // half the side of the square the map covers, metres
    // A shadowFbo of 0 stands for a device without shadow maps; shadowPass and shadows() both go
    // by it.
    GLuint shadowTex = 0, shadowFbo = 0;
    int shadowStorage = 0;  // the side the map has room for: a token one until the sun first casts
    // modelView clears it as well, so models in the interface are drawn by programs without the
    // shadow.
    bool shadowReady = false;  // drawn this frame
    // From world space to the map's own; it holds for this frame only while shadowReady is true.
    Mat4 shadowMatrix{1};
    GLuint repeatSampler = 0, repeatNearest = 0;  // world-laid textures, smooth or crisp
    // Point lights picked for the camera being drawn.
    static constexpr int kMaxPoints = 8;
    int pointCount = 0;
    // Four floats a lamp: position, then range. kMaxPoints has to equal the array sizes written in
    // kLitFs.
    float pointPos[kMaxPoints * 4];
    float pointColor[kMaxPoints * 3];
    // `white` is a single white texel used where an item has no picture: multiplied by it, the
    // item's colour comes out unchanged.
    GLuint emptyVao = 0, lineVao = 0, lineVbo = 0, uiVao = 0, uiVbo = 0, uiEbo = 0, white = 0;
    size_t uiEboQuads = 0;
    std::vector<LineVertex> lines;
    // Draws are gathered, then sorted so copies of one mesh with one texture go out
    // as a single instanced call.
    struct Item {
        // The pointers are borrowed from components, models and materials, and are used only until
        // the pass that gathered them clears its lists.
        const Mesh* mesh;
        const Texture* texture;
        const Texture* normal;
        bool unlit;
        // Above 0 the texture is laid on in world space and repeats after this many metres;
        // otherwise the mesh's own uv is used.
        float tiling;
        Mat4 model;
        Color color;
        // Measured from the camera to the model's origin, not to its nearest point; flush sorts by
        // it.
        float distance;
        float bones = -1;  // first joint in the bone texture; -1: rigid
    };
    // `opaque` also holds the sun's casters during shadowPass, which empties it before the first
    // camera starts gathering.
    std::vector<Item> opaque, blended, additive;
    // This frame's joint matrices, three rows of four floats each, and the texture they go to.
    static constexpr int kBonesPerRow = 256;
    static constexpr float kSkinShadowDistance = 30;  // metres from the main camera
    // Twelve floats a joint: the fourth row of such a matrix is 0 0 0 1 and is left out.
    std::vector<float> bones;
    size_t bonesSent = 0;     // floats of `bones` already in the texture
    GLuint boneTex = 0;
    int boneRows = 0;         // rows the texture has room for
    // Raised at the start of render, so it is 1 in the first frame. A new ModelRenderer's
    // skinFrame is 0 and therefore counts as not yet posed.
    uint64_t frameSerial = 0;
    // Where joints are looked at from: a figure further off (as the lens shows it) has its
    // joints read at a lower rate. A scale of 0 reads every figure every frame.
    Vec3 poseEye{0};
    float poseScale = 0;
    // Grows over one flush; each drawRun adds its copies at the end and uploads just those.
    std::vector<Instance> instances;
    GLuint instanceVbo = 0;
    RenderStats stats;
    // Borrowed from the last render call so that screenshot can draw the same frame again;
    // shutdown clears it.
    Runtime* last = nullptr;
    int lastW = 0, lastH = 0;

    // Returns the GL texture, uploading it on first use in this context. The ids are kept on the
    // Texture itself, so while they match, changed pixels are not sent again. An upload binds the
    // new texture on whichever unit is active, so the caller must select its unit before calling.
    GLuint texture(const Texture* t) {
        if (!t || t->rgba().empty()) return white;
        if (t->gpuGeneration == generation && t->gpuId) return t->gpuId;
        GLuint id = 0;
        glGenTextures(1, &id);
        glBindTexture(GL_TEXTURE_2D, id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // A picture only one texel wide or high, such as a 256 by 1 gradient, stays at a single
        // level.
        bool mips = t->filter && t->width > 1 && t->height > 1;
        if (texStorage) {
            // Room for every level at once: levels added one by one make the GL move the picture.
            glTexStorage2D(GL_TEXTURE_2D, mips ? MipChain::levels(t->width, t->height) : 1, GL_RGBA8, t->width, t->height);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t->width, t->height, GL_RGBA, GL_UNSIGNED_BYTE, t->rgba().data());
        } else {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width, t->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, t->rgba().data());
        }
        if (mips) uploadMips(t->rgba().data(), t->width, t->height);
        // Asks for smaller levels only where they were made: GL treats a texture that lacks levels
        // its filter needs as incomplete, and it would sample black.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, !t->filter ? GL_NEAREST : mips ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, t->filter ? GL_LINEAR : GL_NEAREST);
        GLint wrap = t->repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        t->gpuId = id;
        t->gpuGeneration = generation;
        ++stats.gpuTextures;
        return id;
    }

    // Every smaller level of the bound texture, made here rather than by the GL (see MipChain).
    std::vector<uint8_t> mipA, mipB;
    // Each level is halved from the one before it, not from the full picture, until both sides are
    // 1. Works on the bound texture, so it must run before anything else is bound.
    void uploadMips(const uint8_t* level0, int w, int h) {
        const uint8_t* src = level0;
        for (int level = 1; w > 1 || h > 1; ++level) {
            MipChain::halve(src, w, h, mipA);
            w = MipChain::below(w), h = MipChain::below(h);
            // Room made by glTexStorage2D can be filled but not specified again; glTexImage2D on
            // such a texture is an error.
            if (texStorage) glTexSubImage2D(GL_TEXTURE_2D, level, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, mipA.data());
            else glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, mipA.data());
            // The level just made becomes the next source, and the older buffer is the one
            // overwritten. With a single buffer, halve would be writing over the pixels it still
            // has to read.
            mipA.swap(mipB);
            src = mipB.data();
        }
        // Swapping with an empty vector gives the memory back, which clear() would not; a large
        // picture's levels would otherwise stay for the rest of the run.
        std::vector<uint8_t>().swap(mipA);
        std::vector<uint8_t>().swap(mipB);
    }

    // Uploads once per context and tells whether there is something to draw. A mesh without
    // vertices or indices gives false, and drawRun then leaves out its whole run.
    bool mesh(const Mesh& m) {
        if (m.gpuGeneration == generation && m.gpuVao) return true;
        if (m.vertices.empty() || m.indices.empty()) return false;
        glGenVertexArrays(1, &m.gpuVao);
        glBindVertexArray(m.gpuVao);
        glGenBuffers(1, &m.gpuVbo);
        glBindBuffer(GL_ARRAY_BUFFER, m.gpuVbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m.vertices.size() * sizeof(Vertex)), m.vertices.data(), GL_STATIC_DRAW);
        glGenBuffers(1, &m.gpuEbo);
        // The vertex array remembers this binding, which is why gpuVao has to be bound first and
        // why drawRun need not bind the indices again.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.gpuEbo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m.indices.size() * 4), m.indices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, position));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, normal));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, uv));
        // These slots step once per copy, not per vertex. They are only switched on here: their
        // data lives in a buffer all meshes share, so drawRun sets the pointers for each call.
        for (GLuint a = 3; a <= 10; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
        // A rigid mesh leaves slots 11 and 12 off. Its copies carry a bone start of -1, and skin()
        // returns before it looks at them.
        if (!m.skin.empty()) {
            glGenBuffers(1, &m.gpuSkinVbo);
            glBindBuffer(GL_ARRAY_BUFFER, m.gpuSkinVbo);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m.skin.size() * sizeof(SkinWeights)), m.skin.data(), GL_STATIC_DRAW);
            glEnableVertexAttribArray(11);
            // Not normalised: joint 7 arrives as 7.0 and is added to the bone start. A byte
            // reaches 255, so a vertex can name 256 joints, which is one row of the bone texture.
            glVertexAttribPointer(11, 4, GL_UNSIGNED_BYTE, GL_FALSE, sizeof(SkinWeights), (void*)offsetof(SkinWeights, joints));
            glEnableVertexAttribArray(12);
            glVertexAttribPointer(12, 4, GL_FLOAT, GL_FALSE, sizeof(SkinWeights), (void*)offsetof(SkinWeights, weights));
        }
        // Unbound, so that a later index buffer binding cannot attach itself to this mesh.
        glBindVertexArray(0);
        m.gpuGeneration = generation;
        ++stats.gpuMeshes;
        return true;
    }

    // Gathers the values of a camera's pass without touching a program; useLit hands them over
    // when a variant is first used in the pass. Has to run after shadowPass, since the raised
    // serial also makes programs read shadowMatrix again.
    void setScene(const RenderWorld& world, const Mat4& viewProj, Vec3 camPos) {
        Light* l = world.light();
        RenderSettings* s = world.settings();
        // The same numbers as RenderSettings' own default, so adding an untouched settings
        // component does not change the ambient light.
        Color amb = s ? s->ambient : Color{0.35f, 0.38f, 0.45f, 1};
        LitScene& sc = litScene;
        sc.viewProj = viewProj;
        // Without an enabled sun a fixed light shines down at a slant, so a scene with no lights
        // in it is not left to the ambient alone.
        sc.lightDir = l ? glm::normalize(l->transform().forward()) : glm::normalize(Vec3(0.3f, -1, 0.5f));
        sc.lightColor = l ? Vec3(l->color.r, l->color.g, l->color.b) * l->intensity : Vec3(0.9f);
        sc.ambient = Vec3(amb.r, amb.g, amb.b);
        sc.camPos = camPos;
        sc.fogColor = s && s->fog ? Vec3(s->fogColor.r, s->fogColor.g, s->fogColor.b) : Vec3(0);
        sc.fog = s && s->fog ? Vec3(s->fogStart, s->fogEnd, 1) : Vec3(0, 1, 0);
        ++sc.serial;
        // May follow the raised serial, because no program reads the lamps before the first draw
        // of the pass.
        pickPoints(world, camPos);
        glActiveTexture(GL_TEXTURE1);
        // Stays on unit 1 for the pass. Unit 0 is made active again because drawRun binds its
        // colour texture on the active unit.
        glBindTexture(GL_TEXTURE_2D, shadowTex);
        glActiveTexture(GL_TEXTURE0);
    }

    // The lit program with `features`, bound and holding this pass's scene values; null
    // when it does not build (logged once).
    LitProgram* useLit(int features) {
        LitProgram& p = lit[features];
        // A variant that fails keeps `tried` set, so it is not compiled and logged again on each
        // draw.
        if (!p.tried) {
            p.tried = true;
            std::string error;
            if (!linkLit(p, features, &error)) {
                Log::error("Renderer: lit shader variant " + std::to_string(features) + ": " + error);
                p.prog.id = 0;
            }
        }
        if (!p.prog.id) return nullptr;
        // Uniform calls act on the program in use, so this bind has to come before the values
        // below are sent.
        if (litBound != &p) {
            glUseProgram(p.prog.id);
            litBound = &p;
        }
        // Uniform values stay with their program. A variant that already holds this pass's values
        // is left as it is, even when other programs were bound in between.
        if (p.scene != litScene.serial) {
            const LitScene& sc = litScene;
            p.scene = sc.serial;
            glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, &sc.viewProj[0][0]);
            glUniform3f(p.lightDir, sc.lightDir.x, sc.lightDir.y, sc.lightDir.z);
            glUniform3f(p.lightColor, sc.lightColor.x, sc.lightColor.y, sc.lightColor.z);
            glUniform3f(p.ambient, sc.ambient.x, sc.ambient.y, sc.ambient.z);
            glUniform3f(p.camPos, sc.camPos.x, sc.camPos.y, sc.camPos.z);
            glUniform3f(p.fogColor, sc.fogColor.x, sc.fogColor.y, sc.fogColor.z);
            glUniform3f(p.fog, sc.fog.x, sc.fog.y, sc.fog.z);
            if (features & kShadow) {
                glUniformMatrix4fv(p.shadowMatrix, 1, GL_FALSE, &shadowMatrix[0][0]);
                glUniform2f(p.shadowTexel, 1.0f / float(shadowSize), 1.0f / float(shadowSize));
            }
            if (features & kPoints) {
                glUniform1i(p.pointCount, pointCount);
                glUniform4fv(p.pointPos, pointCount, pointPos);
                glUniform3fv(p.pointColor, pointCount, pointColor);
            }
        }
        return &p;
    }

    // The defines follow the #version line and reach both stages. Leaves the new program in use.
    // Several locations may be -1, as each variant leaves out what it does not need.
    bool linkLit(LitProgram& p, int features, std::string* error) {
        std::string head = shaderHead;
        if (features & kRelief) head += "#define RELIEF 1\n";
        if (features & kWorldUv) head += "#define WORLD_UV 1\n";
        if (features & kShadow) head += "#define SHADOW 1\n";
        if (features & kPoints) head += "#define POINTS 1\n";
        const std::string vs = std::string(kSkinGlsl) + kLitVs;
        if (!link(p.prog, head, vs.c_str(), kLitFs, error)) return false;
        const Program& g = p.prog;
        p.viewProj = g.loc("uViewProj"), p.tex = g.loc("uTex"), p.normal = g.loc("uNormal");
        p.shadowMap = g.loc("uShadowMap"), p.shadowMatrix = g.loc("uShadowMatrix"), p.shadowTexel = g.loc("uShadowTexel");
        p.lightDir = g.loc("uLightDir"), p.lightColor = g.loc("uLightColor"), p.ambient = g.loc("uAmbient");
        p.camPos = g.loc("uCamPos"), p.fogColor = g.loc("uFogColor"), p.fog = g.loc("uFog"), p.unlit = g.loc("uUnlit");
        p.tiling = g.loc("uTiling"), p.pointCount = g.loc("uPointCount"), p.pointPos = g.loc("uPointPos");
        p.pointColor = g.loc("uPointColor");
        // Texture units never change: set once.
        glUseProgram(g.id);
        glUniform1i(p.tex, 0);
        glUniform1i(p.shadowMap, 1);
        // Unit 2 is where init and sendBones bind the bone texture, and unit 3 is where drawRun
        // puts the relief; all of these must change together.
        glUniform1i(g.loc("uBones"), 2);
        glUniform1i(p.normal, 3);
        // Setting the units put this program in use without useLit's knowledge, so its note of the
        // bound one is dropped.
        litBound = nullptr;
        return true;
    }

    // The point lights that reach furthest into the camera's surroundings, nearest first.
    void pickPoints(const RenderWorld& world, Vec3 camPos) {
        pointCount = 0;
        float score[kMaxPoints];
        for (Light* l : world.lights()) {
            if (l->type != LightType::Point || l->range <= 0 || l->intensity <= 0) continue;
            Vec3 p = l->transform().position();
            // Distance to the edge of the lamp's reach, below 0 when the camera stands inside it.
            // A lamp 12 m off with a range of 10 scores 2; one 30 m off with a range of 40 scores
            // -10 and is preferred, as its light reaches the camera.
            float s = glm::length(p - camPos) - l->range;
            int at = pointCount < kMaxPoints ? pointCount : -1;
            if (at < 0) {  // full: replace the worst if this one is better
                int worst = 0;
                for (int i = 1; i < kMaxPoints; ++i)
                    if (score[i] > score[worst]) worst = i;
                // On a tie the lamp already picked stays, so among equals those enabled earlier
                // are kept.
                if (score[worst] <= s) continue;
                at = worst;
            } else {
                ++pointCount;
            }
            score[at] = s;
            // The range goes in the fourth float, and the shader divides by it; lamps with a range
            // of 0 or less were passed over above.
            pointPos[at * 4] = p.x, pointPos[at * 4 + 1] = p.y, pointPos[at * 4 + 2] = p.z, pointPos[at * 4 + 3] = l->range;
            pointColor[at * 3] = l->color.r * l->intensity;
            pointColor[at * 3 + 1] = l->color.g * l->intensity;
            pointColor[at * 3 + 2] = l->color.b * l->intensity;
        }
    }

    // One depth pass from the sun over a square around the main camera's view.
    void shadowPass(const RenderWorld& world) {
        // Stays false on the early return below, and drawRun then picks programs that do not read
        // the map.
        shadowReady = false;
        Light* sun = world.light();
        Camera* cam = world.mainCamera();
        if (!shadowsWanted || !shadowFbo || !sun || !sun->shadows || sun->intensity <= 0 || !cam ||
            !cam->isActiveAndEnabled())
            return;
        Vec3 dir = glm::normalize(sun->transform().forward());
        Vec3 camPos = cam->transform().position();
        // A figure posed here keeps its joints for the whole frame, so the place it is looked at
        // from must be known before the first one is gathered.
        lookFrom(*cam);
        Vec3 fwd = cam->transform().forward();
        // Flattened, so that looking up or down does not pull the square away from the ground
        // around the camera. Looking straight down leaves no direction at all, and world z is
        // taken instead.
        fwd.y = 0;
        float fl = glm::length(fwd);
        fwd = fl > 1e-3f ? fwd / fl : Vec3(0, 0, 1);
        // Pushed 27 m ahead (0.6 of 45): with the square in line with the view, it reaches about
        // 72 m forward and 18 m back.
        Vec3 centre = camPos + fwd * (shadowExtent * 0.6f);
        // lookAt needs an up direction that is not in line with the view; for a sun almost
        // straight overhead, y would leave it without a sideways axis.
        Vec3 up = std::abs(dir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
        // The eye stands 150 m back along the light, in the middle of the 1 to 300 m depth range
        // below, so casters high above the centre are caught too.
        Mat4 view = glm::lookAtLH(centre - dir * 150.0f, centre, up);
        // Whole texels only, so the edges do not crawl as the camera moves.
        float texel = 2 * shadowExtent / float(shadowSize);
        // Where the world's origin falls in the map shows how far the grid is off. With texels of
        // 0.0439 m and o.x at 1.00, that is 22.76 texels; rounding to 23 shifts the view by 0.011
        // m. The shift is at most half a texel each way.
        Vec4 o = view * Vec4(0, 0, 0, 1);
        view = glm::translate(Mat4(1), Vec3(std::round(o.x / texel) * texel - o.x, std::round(o.y / texel) * texel - o.y, 0)) *
               view;
        Mat4 proj = glm::orthoLH_NO(-shadowExtent, shadowExtent, -shadowExtent, shadowExtent, 1.0f, 300.0f);
        Mat4 viewProj = proj * view;
        Vec4 planes[6];
        frustum(viewProj, planes);
        for (MeshRenderer* r : world.meshRenderers()) {
            if (!r->mesh || r->inInterface || !r->material.castShadows || r->material.transparent || r->material.additive ||
                r->material.unlit)
                continue;
            // One map serves all cameras, so a layer the main camera leaves out casts no shadow
            // for the others either.
            if ((cam->cullingMask & (1 << r->gameObject().layer())) == 0) continue;
            shadowItem(*r->mesh, r->transform().localToWorld(), planes);
        }
        for (ModelRenderer* r : world.modelRenderers()) {
            // Once a model's parts are built, their own mesh renderers cast for it; taking both
            // would draw each part twice.
            if (!r->model || r->partsBuilt() || r->inInterface) continue;
            if ((cam->cullingMask & (1 << r->gameObject().layer())) == 0) continue;
            // Rigid parts add their node's matrix to this one. Skinned parts take it alone,
            // because their joint matrices already end in this object's space.
            const Mat4& base = r->transform().localToWorld();
            // A soldier far off casts a shadow nobody makes out; posing his skin for it would
            // cost as much as drawing him.
            const bool nearSkin = glm::length(Vec3(base[3]) - camPos) < kSkinShadowDistance;
            for (auto& node : r->model->nodes)
                for (auto& part : node.parts)
                    if (part.skin < 0) shadowItem(*part.mesh, base * node.world, planes);
                    else if (nearSkin) shadowItem(*part.mesh, base, planes, r, part.skin);
        }
        if (shadowStorage != shadowSize) {
            // The framebuffer keeps the texture; only its storage grows.
            glBindTexture(GL_TEXTURE_2D, shadowTex);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowSize, shadowSize, 0, GL_DEPTH_COMPONENT,
                         GL_UNSIGNED_INT, nullptr);
            shadowStorage = shadowSize;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glViewport(0, 0, shadowSize, shadowSize);
        // glClear obeys both the scissor and the depth mask, so they are opened before it.
        glDisable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        // Back faces into the map: thin walls still shadow, lit faces keep clear of acne.
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CW);
        glCullFace(GL_FRONT);
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Moves the casters' depth away from the sun, more so on slopes, so that rounding in the
        // map does not make a surface shade itself.
        glPolygonOffset(1.5f, 2.0f);
        glUseProgram(depth.id);
        litBound = nullptr;
        glUniformMatrix4fv(depthViewProj, 1, GL_FALSE, &viewProj[0][0]);
        instances.clear();
        // Depth needs neither texture nor colour, so grouping by mesh alone gives longer runs than
        // flush does. The order of the pointers means nothing beyond bringing copies together.
        std::sort(opaque.begin(), opaque.end(), [](const Item& a, const Item& b) { return a.mesh < b.mesh; });
        for (size_t i = 0; i < opaque.size();) {
            size_t j = i + 1;
            while (j < opaque.size() && opaque[j].mesh == opaque[i].mesh) ++j;
            drawRun(opaque, i, j, true);
            i = j;
        }
        opaque.clear();
        glDisable(GL_POLYGON_OFFSET_FILL);
        glCullFace(GL_BACK);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // From clip space to the map's 0..1 texture and depth range.
        Mat4 bias = glm::translate(Mat4(1), Vec3(0.5f)) * glm::scale(Mat4(1), Vec3(0.5f));
        shadowMatrix = bias * viewProj;
        shadowReady = true;
    }

    // Tests the caster against the sun's box first, so posed() is not called for a figure that
    // falls outside it. Texture, tiling, colour and distance are fillers, as the depth pass reads
    // none of them for its result.
    void shadowItem(const Mesh& m, const Mat4& model, const Vec4* planes, ModelRenderer* owner = nullptr, int skin = -1) {
        Vec3 c = Vec3(model * Vec4(m.boundsCenter(), 1));
        if (!sphereVisible(planes, c, boundsRadius(m, skin) * maxScale(model))) return;
        stats.shadowCasters++;
        opaque.push_back({&m, nullptr, nullptr, false, 0, model, {1, 1, 1, 1}, 0, skin >= 0 ? posed(*owner, skin) : -1.f});
    }

    // A skinned mesh reaches past its rest bounds (a body lying down, an arm thrown out).
    static float boundsRadius(const Mesh& m, int skin) {
        // A skinned mesh with a rest radius of 1 is tested at 1.9. Too large a radius costs a few
        // extra draws; too small a one would make a figure vanish at the edge of the screen.
        return skin >= 0 ? m.boundsRadius() * 1.6f + 0.3f : m.boundsRadius();
    }

    // Where the renderer's joints for `skin` start in this frame's bone texture: worked out
    // once a frame, whichever pass asks first.
    float posed(ModelRenderer& r, int skin) {
        // The renderer remembers one skin at a time. Asking for another places joints again at a
        // new spot, and Items gathered earlier stay right, since each keeps its own start.
        if (r.skinFrame != frameSerial || r.skinIndex != skin) {
            ProfileScope scope(ProfileSection::Animation);  // skinning is the animation's cost
            const auto& joints = r.model->skins[size_t(skin)].joints;
            std::vector<Mat4>& palette = r.palette;
            // A palette of another skin or size cannot be reused, whatever the rate says.
            // Otherwise a figure that is not due sends its last pose again: the joints have to be
            // written each frame, because render empties `bones`.
            if (palette.size() != joints.size() || r.paletteSkin != skin || poseDue(r)) {
                palette.resize(joints.size());
                r.skinMatrices(skin, palette.data());
                r.paletteSkin = skin;
            }
            size_t first = bones.size() / 12;
            // A skin never straddles two rows: its joints are read as one run.
            size_t room = size_t(kBonesPerRow) - first % size_t(kBonesPerRow);
            // With 250 joints gathered and a skin of 20 to come, 6 places are left in the row.
            // They are filled with zeros and the skin starts at 256.
            if (room < joints.size()) {
                bones.resize(bones.size() + room * 12, 0.f);
                first += room;
            }
            // glm holds columns, so row and column are swapped here to write rows. Each row
            // becomes one texel, which the shader multiplies with the vertex by a single dot
            // product.
            for (const Mat4& m : palette)
                for (int row = 0; row < 3; ++row)
                    for (int col = 0; col < 4; ++col) bones.push_back(m[col][row]);
            r.skinFrame = frameSerial;
            r.skinIndex = skin;
            r.skinStart = float(first);
        }
        return r.skinStart;
    }

    void lookFrom(const Camera& cam) {
        poseEye = cam.transform().position();
        // A narrow lens brings the far near: 60 degrees reads distances as they are.
        float half = glm::radians(std::clamp(cam.fieldOfView, 1.0f, 170.0f)) * 0.5f;
        // A 30 degree lens gives 0.268 / 0.577, about 0.46, so a figure 40 m off counts as 18.6 m
        // and is posed each frame. The clamp above keeps the tangent finite and over 0, which
        // leaves a scale of 0 free to mean that no figure may wait.
        poseScale = std::tan(half) / std::tan(glm::radians(30.0f));
    }

    // Whether a figure's joints are read this frame. Past 20 m (at the lens's zoom) limbs
    // move every second frame, past 45 m every fourth: a few pixels tall, nobody sees the
    // difference, and the frames skipped cost no pose. Figures take turns, so the work is
    // spread over the frames.
    bool poseDue(const ModelRenderer& r) const {
        if (poseScale <= 0) return true;
        float seen = glm::length(r.transform().position() - poseEye) * poseScale;
        uint64_t rate = seen < 20 ? 1 : seen < 45 ? 2 : 4;
        // The address, without its low bits, gives each figure a number that sets its turn. At
        // rate 4 a figure numbered 6 is due when (frame + 6) % 4 is 0: frames 2, 6, 10 and so on.
        return rate == 1 || (frameSerial + (reinterpret_cast<uintptr_t>(&r) >> 4)) % rate == 0;
    }

    // The joints gathered so far into the bone texture, grown when it has run out of rows.
    void sendBones() {
        // Nothing was posed since the last upload, as when a second skinned run of the same pass
        // is drawn.
        if (bonesSent == bones.size()) return;
        size_t texels = bones.size() / 4;
        // Rounds up to whole rows: 300 joints are 900 texels, a row holds 768, and (900 + 767) /
        // 768 gives 2.
        int rows = int((texels + kBonesPerRow * 3 - 1) / (kBonesPerRow * 3));
        // Whole rows go up: pad the last one.
        bones.resize(size_t(rows) * kBonesPerRow * 12, 0.f);
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, boneTex);
        if (rows > boneRows) {
            // At least doubled, so that a growing crowd seldom needs new storage: 5 rows wanted
            // with room for 4 makes 8. New storage starts out empty, which is why everything is
            // sent again.
            boneRows = std::max(rows, boneRows * 2);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, kBonesPerRow * 3, boneRows, 0, GL_RGBA, GL_FLOAT, nullptr);
            bonesSent = 0;
        }
        int firstRow = int(bonesSent / (kBonesPerRow * 12));
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, firstRow, kBonesPerRow * 3, rows - firstRow, GL_RGBA, GL_FLOAT,
                        &bones[size_t(firstRow) * kBonesPerRow * 12]);
        glActiveTexture(GL_TEXTURE0);
        bonesSent = bones.size();
    }

    // Sends items[first, last) (one mesh, one texture) as one instanced call.
    void drawRun(const std::vector<Item>& items, size_t first, size_t last, bool depthOnly = false) {
        // The first item speaks for the whole run: mesh, textures, tiling and unlit are read from
        // it alone. Callers must therefore group by sameRun, or by mesh when only depth is drawn,
        // and may not pass an empty range.
        const Item& head = items[first];
        if (!mesh(*head.mesh)) return;
        size_t base = instances.size();
        for (size_t i = first; i < last; ++i) {
            const Item& it = items[i];
            Instance in;
            std::memcpy(in.model, &it.model[0][0], sizeof in.model);
            // The inverse transpose keeps normals square to a surface that is scaled unevenly:
            // stretch x by 2 and a normal's x is halved. Its length does not matter, as the shader
            // normalizes it.
            glm::mat3 n = glm::transpose(glm::inverse(glm::mat3(it.model)));
            for (int c = 0; c < 3; ++c) {
                in.normal[c * 4] = n[c].x, in.normal[c * 4 + 1] = n[c].y, in.normal[c * 4 + 2] = n[c].z, in.normal[c * 4 + 3] = 0;
            }
            // Has to follow the loop, which sets the fourth float of each column to 0; a rigid
            // copy would otherwise seem to start at joint 0.
            in.normal[3] = it.bones;
            in.color[0] = it.color.r, in.color[1] = it.color.g, in.color[2] = it.color.b, in.color[3] = it.color.a;
            instances.push_back(in);
        }
        // A pass poses its figures while gathering, so the first skinned run sends the joints of
        // them all, and they are in the texture before the draw that reads them.
        if (head.bones >= 0) sendBones();
        glBindVertexArray(head.mesh->gpuVao);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        // Giving the buffer new contents as a whole lets the driver hand out fresh memory, without
        // waiting for the previous draw to finish reading the old.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr((instances.size() - base) * sizeof(Instance)), &instances[base], GL_STREAM_DRAW);
        // An attribute pointer records the buffer bound at the moment it is set, so instanceVbo
        // has to be bound before these lines. A matrix takes four slots, 16 bytes apart.
        for (GLuint c = 0; c < 4; ++c)
            glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), (void*)(offsetof(Instance, model) + c * 16));
        // Only slot 7 reads its column's fourth float, as that is where the bone start travels.
        for (GLuint c = 0; c < 3; ++c)
            glVertexAttribPointer(7 + c, c == 0 ? 4 : 3, GL_FLOAT, GL_FALSE, sizeof(Instance), (void*)(offsetof(Instance, normal) + c * 16));
        glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), (void*)offsetof(Instance, color));
        if (!depthOnly) {
            bool relief = head.normal != nullptr;
            // A relief texture laid in world space, with the sun's map drawn and no lamp near,
            // asks for 1 | 2 | 4 = 7.
            int features = (relief ? kRelief : 0) | (head.tiling > 0 ? kWorldUv : 0);
            // What shines on an unlit surface does not show: its program leaves light out.
            if (!head.unlit) features |= (shadowReady ? kShadow : 0) | (pointCount > 0 ? kPoints : 0);
            LitProgram* p = useLit(features);
            // The variant did not build: the run is left out of the picture and of the counts.
            if (!p) return;
            glUniform1f(p->unlit, head.unlit ? 1.0f : 0.0f);
            glUniform1f(p->tiling, head.tiling);
            if (relief) {
                // Selected before texture() is called, because a first upload binds on the active
                // unit and would otherwise displace what unit 0 holds.
                glActiveTexture(GL_TEXTURE3);
                glBindTexture(GL_TEXTURE_2D, texture(head.normal));
                // A bound sampler overrides the texture's own wrap and filter. The shader reads
                // relief a second time at 4.37 times the uv, far past 1, so it has to repeat.
                glBindSampler(3, repeatSampler);
                glActiveTexture(GL_TEXTURE0);
            }
            glBindTexture(GL_TEXTURE_2D, texture(head.texture));
            // World-laid uv runs far outside 0..1, and a texture that clamps would smear its edge
            // over the surface. Mesh-mapped items bind sampler 0, which hands wrap and filter back
            // to the texture.
            GLuint sampler = head.texture && !head.texture->filter ? repeatNearest : repeatSampler;
            glBindSampler(0, head.tiling > 0 ? sampler : 0);
        }
        GLsizei count = GLsizei(last - first);
        glDrawElementsInstanced(GL_TRIANGLES, GLsizei(head.mesh->indices.size()), GL_UNSIGNED_INT, nullptr, count);
        // Depth runs are counted here as well as in shadowDrawCalls, and their triangles are in
        // the total too.
        stats.drawCalls++;
        if (depthOnly) stats.shadowDrawCalls++;
        stats.triangles += int(head.mesh->indices.size() / 3) * count;
    }

    // Compares what drawRun reads from the first item only. Matrix, colour and bone start may
    // differ, since they travel with each copy; a new per-draw value in Item has to be added here
    // as well.
    static bool sameRun(const Item& a, const Item& b) {
        return a.mesh == b.mesh && a.texture == b.texture && a.normal == b.normal && a.unlit == b.unlit &&
               a.tiling == b.tiling;
    }

    // The sky on the far plane behind what is drawn: after the opaque pass the depth test
    // leaves it the uncovered pixels alone, instead of shading the whole screen first.
    bool skyPending = false;
    Mat4 skyViewProj{1};
    Vec3 skyCamPos{0};
    const RenderSettings* skySettings = nullptr;
    void drawSky() {
        skyPending = false;
        // Not attached to an object; it only lends its default colours to a scene without
        // settings.
        RenderSettings fallback;
        const RenderSettings& rs = skySettings ? *skySettings : fallback;
        glEnable(GL_DEPTH_TEST);
        // The sky lies at depth 1, the value the buffer was cleared to, so a plain less-than test
        // would reject all of it.
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);  // the full-screen triangle faces either way
        glDisable(GL_BLEND);
        glUseProgram(sky.id);
        litBound = nullptr;
        Mat4 inv = glm::inverse(skyViewProj);
        glUniformMatrix4fv(sky.loc("uInvViewProj"), 1, GL_FALSE, &inv[0][0]);
        glUniform3f(sky.loc("uCamPos"), skyCamPos.x, skyCamPos.y, skyCamPos.z);
        glUniform3f(sky.loc("uTop"), rs.skyTop.r, rs.skyTop.g, rs.skyTop.b);
        glUniform3f(sky.loc("uHorizon"), rs.skyHorizon.r, rs.skyHorizon.g, rs.skyHorizon.b);
        glUniform3f(sky.loc("uBottom"), rs.skyBottom.r, rs.skyBottom.g, rs.skyBottom.b);
        // No attribute is read, yet a core profile refuses to draw without a vertex array bound.
        glBindVertexArray(emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        stats.drawCalls++;
        // Puts back the state that the blended and additive runs after the sky expect.
        glDepthMask(GL_TRUE);
        glEnable(GL_CULL_FACE);
    }

    // Draws and empties the three lists in the order that blending needs: solid things fill the
    // depth, the sky takes what is left, and see-through things mix with both. A model view comes
    // here too, with skyPending false, so it gets no sky.
    void flush() {
        instances.clear();
        // The keys ahead of distance are the ones sameRun compares, so sorting by distance cannot
        // break up a run.
        std::sort(opaque.begin(), opaque.end(), [](const Item& a, const Item& b) {
            if (a.mesh != b.mesh) return a.mesh < b.mesh;
            if (a.texture != b.texture) return a.texture < b.texture;
            if (a.normal != b.normal) return a.normal < b.normal;
            if (a.tiling != b.tiling) return a.tiling < b.tiling;
            if (a.unlit != b.unlit) return a.unlit < b.unlit;
            // Near first within a call: what is hidden behind fails the depth test early.
            return a.distance < b.distance;
        });
        for (size_t i = 0; i < opaque.size();) {
            size_t j = i + 1;
            while (j < opaque.size() && sameRun(opaque[i], opaque[j])) ++j;
            drawRun(opaque, i, j);
            i = j;
        }
        if (skyPending) drawSky();
        if (!blended.empty()) {
            // Far to near; neighbours that match still share a call.
            std::sort(blended.begin(), blended.end(), [](const Item& a, const Item& b) { return a.distance > b.distance; });
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            // Still tested against the solid world but not written, so one pane does not block
            // another that is drawn after it.
            glDepthMask(GL_FALSE);
            for (size_t i = 0; i < blended.size();) {
                // Three panes whose textures go A, B, A from far to near stay three calls; joining
                // the two As would draw one of them out of order.
                size_t j = i + 1;
                while (j < blended.size() && sameRun(blended[i], blended[j])) ++j;
                drawRun(blended, i, j);
                i = j;
            }
            glDepthMask(GL_TRUE);
            glDisable(GL_BLEND);
        }
        if (!additive.empty()) {
            // Flashes and sparks add light: order does not matter, so like ones share a call.
            std::sort(additive.begin(), additive.end(), [](const Item& a, const Item& b) {
                // Items that differ only in tiling or unlit may come mixed. That splits a run, but
                // the sameRun test below still keeps unlike ones apart.
                if (a.mesh != b.mesh) return a.mesh < b.mesh;
                return a.texture < b.texture;
            });
            glEnable(GL_BLEND);
            // The item's alpha scales the light it adds, and nothing is taken from what lies
            // behind.
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            glDepthMask(GL_FALSE);
            for (size_t i = 0; i < additive.size();) {
                size_t j = i + 1;
                while (j < additive.size() && sameRun(additive[i], additive[j])) ++j;
                drawRun(additive, i, j);
                i = j;
            }
            glDepthMask(GL_TRUE);
            glDisable(GL_BLEND);
        }
        // Samplers belong to the unit and not to a program; left bound, the one on unit 0 would
        // override the wrap and filter of the interface's textures.
        glBindSampler(0, 0);
        glBindSampler(3, 0);
        opaque.clear();
        blended.clear();
        additive.clear();
    }

    // Everything a camera (or a model view) sees; `root` limits it to one UI subtree.
    void drawRenderers(const RenderWorld& world, const Vec4* planes, int mask, Vec3 camPos, GameObject* root,
                       const Mat4* rootInverse) {
        // Stands in for parts that name no material (an index below 0).
        static const Material plain;
        // Keeps the world and the interface apart. Without a root, it takes what is outside the
        // interface and on a layer in the mask; with one, it takes interface items at or below
        // that object and ignores the mask.
        auto wanted = [&](Component& c, bool inUi) {
            if (root) {
                if (!inUi) return false;
                for (GameObject* o = &c.gameObject(); o; o = o->parent())
                    if (o == root) return true;
                return false;
            }
            return !inUi && (mask & (1 << c.gameObject().layer())) != 0;
        };
        auto submit = [&](const Mesh& m, const Material& mat, const Mat4& world, Color tint, ModelRenderer* owner = nullptr,
                          int skin = -1) {
            // A model view works in its root's space, so where the interface object stands in the
            // world makes no difference.
            Mat4 model = rootInverse ? *rootInverse * world : world;
            if (planes) {
                Vec3 c = Vec3(model * Vec4(m.boundsCenter(), 1));
                if (!sphereVisible(planes, c, boundsRadius(m, skin) * maxScale(model))) {
                    stats.culled++;
                    return;
                }
            }
            Color c{mat.color.r * tint.r, mat.color.g * tint.g, mat.color.b * tint.b, mat.color.a * tint.a};
            Item item{&m, mat.texture.get(), mat.normalMap.get(), mat.unlit, mat.tiling, model, c,
                      glm::length(Vec3(model[3]) - camPos), skin >= 0 ? posed(*owner, skin) : -1.f};
            // Asked first, so a material marked both additive and transparent adds light. A solid
            // material whose tint has an alpha of 0.5 goes to the blended list by itself.
            if (mat.additive) {
                additive.push_back(item);
            } else if (mat.transparent || c.a < 1) {
                blended.push_back(item);
            } else {
                opaque.push_back(item);
            }
        };
        for (MeshRenderer* r : world.meshRenderers()) {
            if (!r->mesh || !wanted(*r, r->inInterface)) continue;
            submit(*r->mesh, r->material, r->transform().localToWorld(), {1, 1, 1, 1});
        }
        for (ModelRenderer* r : world.modelRenderers()) {
            if (!r->model || r->partsBuilt() || !wanted(*r, r->inInterface)) continue;
            const Mat4& base = r->transform().localToWorld();
            for (auto& node : r->model->nodes)
                for (auto& part : node.parts) {
                    const Material* mat = &plain;
                    // Replacements go by position and may be fewer than the file's: a list of 2
                    // covers materials 0 and 1, and a part with material 2 still takes the model's
                    // own.
                    if (part.material >= 0 && part.material < int(r->materials.size())) mat = &r->materials[part.material];
                    else if (part.material >= 0) mat = &r->model->materials[part.material];
                    if (part.skin >= 0) submit(*part.mesh, *mat, base, r->tint, r, part.skin);
                    else submit(*part.mesh, *mat, base * node.world, r->tint);
                }
        }
        flush();
    }

    void camera(Runtime&, const RenderWorld& world, Camera& cam, int W, int H) {
        Vec4 vp = cam.viewport;
        int x = int(vp.x * W), w = int(vp.z * W), h = int(vp.w * H);
        // A viewport of (0.5, 0.5, 0.5, 0.5) on an 800 by 600 window is its lower right quarter: x
        // 400, w 400, h 300, and y = 600 - 600 = 0.
        int y = H - int((vp.y + vp.w) * H);  // GL counts from the bottom
        if (w <= 0 || h <= 0) return;
        glViewport(x, y, w, h);
        glScissor(x, y, w, h);
        // glClear takes no notice of the viewport, only of the scissor; this keeps a camera from
        // wiping the others' pictures.
        glEnable(GL_SCISSOR_TEST);
        Mat4 proj = cam.projectionMatrix(float(w) / h), view = cam.viewMatrix(), viewProj = proj * view;
        Vec3 camPos = cam.transform().position();
        // Matters for figures not yet posed in this frame; those the shadow pass or an earlier
        // camera has posed keep their joints.
        lookFrom(cam);
        glDepthMask(GL_TRUE);
        switch (cam.clear) {
            case CameraClear::Color:
                glClearColor(cam.backgroundColor.r, cam.backgroundColor.g, cam.backgroundColor.b, 1);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                break;
            case CameraClear::Sky:
                // The sky goes in after the solid world, only where nothing stands (see drawSky).
                glClear(GL_DEPTH_BUFFER_BIT);
                // Noted down for flush, which has no camera to ask. The old colours need no
                // clearing, as the sky covers each pixel that nothing solid took.
                skyPending = true;
                skyViewProj = viewProj;
                skyCamPos = camPos;
                skySettings = world.settings();
                break;
            // The picture so far stays, but no longer hides anything this camera draws.
            case CameraClear::DepthOnly: glClear(GL_DEPTH_BUFFER_BIT); break;
            case CameraClear::Nothing: break;
        }
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CW);
        setScene(world, viewProj, camPos);
        Vec4 planes[6];
        frustum(viewProj, planes);
        drawRenderers(world, planes, cam.cullingMask, camPos, nullptr, nullptr);
        glDisable(GL_SCISSOR_TEST);
    }

    void debugLines(const RenderWorld& world, Camera* cam, int W, int H) {
        if (!world.debugDraw || world.debugLines().empty() || !cam) return;
        lines.clear();
        for (auto& l : world.debugLines()) {
            lines.push_back({l.a, l.color});
            lines.push_back({l.b, l.color});
        }
        Vec4 vp = cam->viewport;
        int w = int(vp.z * W), h = int(vp.w * H);
        // Also keeps the aspect ratio below from dividing by 0.
        if (w <= 0 || h <= 0) return;
        glViewport(int(vp.x * W), H - int((vp.y + vp.w) * H), w, h);
        Mat4 viewProj = cam->projectionMatrix(float(w) / h) * cam->viewMatrix();
        // Lines show through walls. The interface passes that follow set the depth test for
        // themselves.
        glDisable(GL_DEPTH_TEST);
        glUseProgram(line.id);
        litBound = nullptr;
        glUniformMatrix4fv(line.loc("uViewProj"), 1, GL_FALSE, &viewProj[0][0]);
        glBindVertexArray(lineVao);
        glBindBuffer(GL_ARRAY_BUFFER, lineVbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(lines.size() * sizeof(LineVertex)), lines.data(), GL_STREAM_DRAW);
        glDrawArrays(GL_LINES, 0, GLsizei(lines.size()));
        stats.drawCalls++;
    }

    // Draws the models under one interface object into a rectangle, through a camera fitted to
    // their bounds. It overwrites litScene, shadowReady, pointCount and poseScale, so it must come
    // after the world's cameras; the next frame's passes set them again.
    void modelView(const RenderWorld& world, const ModelFraming& view, GameObject* root, const ScreenRect& rect,
                   const ScreenRect& clip, int W, int H, double time) {
        Mat4 rootInv = glm::inverse(root->transform().localToWorld());
        // Frame what is under the view: bounds in the view's own space.
        bool any = false;
        Vec3 lo(0), hi(0);
        // All eight corners are turned, since any of them may end up outermost. The bits of i
        // choose them: 5 is binary 101, which gives largest x, smallest y, largest z.
        auto grow = [&](const Mesh& m, const Mat4& w) {
            Mat4 local = rootInv * w;
            for (int i = 0; i < 8; ++i) {
                Vec3 c((i & 1) ? m.boundsMax.x : m.boundsMin.x, (i & 2) ? m.boundsMax.y : m.boundsMin.y,
                       (i & 4) ? m.boundsMax.z : m.boundsMin.z);
                Vec3 p = Vec3(local * Vec4(c, 1));
                // The first point starts the box. Growing it from (0,0,0) would include the root's
                // origin even when the model stands well away from it.
                lo = any ? glm::min(lo, p) : p;
                hi = any ? glm::max(hi, p) : p;
                any = true;
            }
        };
        auto under = [&](Component& c) {
            for (GameObject* o = &c.gameObject(); o; o = o->parent())
                if (o == root) return true;
            return false;
        };
        for (MeshRenderer* r : world.meshRenderers())
            if (r->inInterface && r->mesh && under(*r)) grow(*r->mesh, r->transform().localToWorld());
        for (ModelRenderer* r : world.modelRenderers())
            if (r->inInterface && r->model && under(*r))
                for (auto& n : r->model->nodes)
                    for (auto& p : n.parts) grow(*p.mesh, r->transform().localToWorld() * n.world);
        if (!any) return;
        ScreenRect area = rect.intersect(clip).intersect({0, 0, float(W), float(H)});
        if (area.empty() || rect.empty()) return;
        Vec3 centre = (lo + hi) * 0.5f;
        // Half the box's diagonal: a sphere that holds the model whichever way it is spun. The
        // floor keeps the distance above 0 for a box that is a single point.
        float radius = std::max(0.001f, glm::length(hi - lo) * 0.5f);
        float fov = glm::radians(std::clamp(view.fieldOfView, 5.0f, 120.0f));
        float aspect = rect.w / rect.h;
        // The narrower of the vertical and horizontal angles. With 60 degrees and an aspect of 0.5
        // the horizontal one is 2 * atan(0.577 * 0.5), about 32 degrees, and a sphere that fits it
        // fits the other as well.
        float fit = std::min(fov, 2 * std::atan(std::tan(fov / 2) * aspect));
        // A sphere touches the sides of the view at radius / sin(half angle): radius 1 at 60
        // degrees gives 2. A zoom of 2 halves that, and the floor of 0.05 guards against dividing
        // by 0.
        float dist = radius / std::sin(fit / 2) / std::max(0.05f, view.zoom);
        // Near and far lie two radii either side of the centre. Close up, the near plane would
        // drop to 0 or below, which a perspective matrix cannot take, hence its floor.
        Mat4 proj = glm::perspectiveLH_NO(fov, aspect, std::max(0.001f, dist - radius * 2), dist + radius * 2);
        // The turn is wrapped in double precision before it becomes a float; after hours of
        // running, a large float angle would move in visible steps.
        Quat spin = math::euler(view.rotation + Vec3(0, float(std::fmod(time * view.spinSpeed, 360.0)), 0));
        // Read from right to left: the bounds' centre goes to the origin, is spun there, and is
        // then pushed away from the lens, so the model turns about its own middle.
        Mat4 viewMat = glm::translate(Mat4(1), Vec3(0, 0, dist)) * glm::mat4_cast(spin) * glm::translate(Mat4(1), -centre);
        Mat4 viewProj = proj * viewMat;
        // The viewport is the full rectangle while the scissor is its visible part, so a view
        // scrolled half out of sight is cut off and not squeezed.
        glViewport(int(rect.x), int(H - rect.y - rect.h), int(rect.w), int(rect.h));
        glEnable(GL_SCISSOR_TEST);
        glScissor(int(area.x), int(H - area.y - area.h), int(area.w), int(area.h));
        glDepthMask(GL_TRUE);
        // Only depth is cleared, so the interface drawn before it shows behind the model.
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        // Its own winding, not whatever a world camera's pass left (a menu may have none).
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CW);
        glCullFace(GL_BACK);
        glDisable(GL_BLEND);
        poseScale = 0;  // a figure in a window of the interface is seen up close
        // A studio light of its own: no sun's shadow, no lamps, no fog.
        LitScene& sc = litScene;
        sc.viewProj = viewProj;
        // The lamp stands by the lens, whichever way the model is turned: lit from the upper left.
        sc.lightDir = glm::inverse(spin) * glm::normalize(Vec3(0.4f, -0.6f, 0.7f));
        sc.lightColor = Vec3(view.lightColor.r, view.lightColor.g, view.lightColor.b) * 0.8f;
        sc.ambient = Vec3(0.45f, 0.45f, 0.5f);
        sc.camPos = Vec3(0, 0, -dist);
        sc.fogColor = Vec3(0);
        sc.fog = Vec3(0, 1, 0);
        ++sc.serial;
        shadowReady = false;
        pointCount = 0;
        // No planes, as the camera was fitted to hold these models; the mask is not looked at when
        // a root is given.
        drawRenderers(world, nullptr, -1, Vec3(0, 0, -dist), root, &rootInv);
    }

    // Batches go out in the order of the list, model views among them, so what comes later lies on
    // top.
    void uiPass(Runtime& rt, ScreenLayer& layer, const RenderWorld& world, int W, int H) {
        const UIDrawList& list = layer.build();
        stats.uiQuads = int(list.quadCount());
        stats.uiBatches = int(list.batches.size());
        if (list.batches.empty()) return;
        size_t quads = list.quadCount();
        // The index pattern is the same for each quad, so the buffer is filled once and only
        // rebuilt when a frame has more quads than it has room for.
        if (quads > uiEboQuads) {
            uiEboQuads = std::max<size_t>(quads, 1024);
            std::vector<uint32_t> idx(uiEboQuads * 6);
            for (size_t q = 0; q < uiEboQuads; ++q) {
                // Quad 2 owns vertices 8 to 11 and gets the triangles 8 9 10 and 8 10 11.
                uint32_t b = uint32_t(q * 4);
                uint32_t* p = &idx[q * 6];
                p[0] = b, p[1] = b + 1, p[2] = b + 2, p[3] = b, p[4] = b + 2, p[5] = b + 3;
            }
            glBindVertexArray(uiVao);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiEbo);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * 4), idx.data(), GL_STATIC_DRAW);
        }
        glBindVertexArray(uiVao);
        glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(list.vertices.size() * sizeof(UIVertex)), list.vertices.data(), GL_STREAM_DRAW);
        // While uiState is false, the next plain batch has to set the interface's GL state first.
        bool uiState = false, sdfOn = false;
        auto enterUi = [&]() {
            glViewport(0, 0, W, H);
            glDisable(GL_DEPTH_TEST);
            glDisable(GL_CULL_FACE);
            glEnable(GL_BLEND);
            // Colour blends as usual, but alpha is added in full. Drawing 0.5 over an opaque 1
            // leaves 0.5 + 1 * 0.5 = 1; with the colour's factors it would fall to 0.75.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            glEnable(GL_SCISSOR_TEST);
            glUseProgram(ui.id);
            litBound = nullptr;
            glUniform2f(ui.loc("uScreen"), float(W), float(H));
            glUniform1i(ui.loc("uTex"), 0);
            glUniform1f(uiSdf, 0);
            sdfOn = false;
            glActiveTexture(GL_TEXTURE0);
            glBindVertexArray(uiVao);
            uiState = true;
        };
        for (const UIBatch& b : list.batches) {
            if (b.view) {
                modelView(world, *b.view, b.viewRoot, b.rect, b.clip, W, H, rt.time().unscaledTime);
                // A model view changes program, viewport, vertex array, depth test and scissor, so
                // all of it is set again for the batch after it.
                uiState = false;
                continue;
            }
            if (!uiState) enterUi();
            ScreenRect c = b.clip.intersect({0, 0, float(W), float(H)});
            if (c.empty()) continue;
            // Turned over to count from the bottom: y 10 and height 30 on a 600 high window start
            // at 560. The size is rounded up, so a fraction of a pixel is not cut off.
            glScissor(int(c.x), int(H - c.y - c.h), int(std::ceil(c.w)), int(std::ceil(c.h)));
            bool sdf = b.texture && b.texture->distanceField;
            if (sdf != sdfOn) {
                glUniform1f(uiSdf, sdf ? 1.0f : 0.0f);
                sdfOn = sdf;
            }
            glBindTexture(GL_TEXTURE_2D, texture(b.texture));
            // The offset is in bytes, at six indices of four bytes a quad: quad 3 starts at 72.
            glDrawElements(GL_TRIANGLES, GLsizei(b.quadCount * 6), GL_UNSIGNED_INT, (void*)(size_t(b.firstQuad) * 6 * 4));
            stats.drawCalls++;
        }
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_BLEND);
    }
};

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete, because the unique_ptr has to delete it.
Renderer::~Renderer() { shutdown(); }
bool Renderer::ready() const { return impl_->ready; }
const RenderStats& Renderer::stats() const { return impl_->stats; }
// Takes effect with the next frame. init sets the same switch from the settings, so a choice made
// before it is lost.
void Renderer::setShadows(bool on) { impl_->shadowsWanted = on; }
bool Renderer::shadows() const { return impl_->shadowsWanted && impl_->shadowFbo != 0; }

// Needs a current GL context. Returns false with the reason in `error` when a program does not
// build, and `ready` is then not set. After a new context it is called again, and the old ids are
// simply overwritten.
bool Renderer::init(bool gles, std::string* error) {
    Impl& m = *impl_;
    m.gles = gles;
#ifdef __EMSCRIPTEN__
    m.texStorage = true;  // WebGL 2 has it
#else
    // glTexStorage2D is core in GLES 3.0 and in desktop GL from 4.2; an older desktop driver may
    // offer it as an extension.
    m.texStorage = gles || epoxy_gl_version() >= 42 || epoxy_has_gl_extension("GL_ARB_texture_storage");
#endif
    std::string head = gles ? "#version 300 es\n" : "#version 330 core\n";
    m.shaderHead = head;
    // A new context holds none of the old one's programs.
    for (auto& p : m.lit) p = Impl::LitProgram{};
    m.litBound = nullptr;
    const std::string depthVs = std::string(kSkinGlsl) + kDepthVs;
    // The plainest lit program and the fullest are built now: a device that cannot run them
    // is told at once, and the rest follow when first drawn.
    for (int f : {0, int(Impl::kLitVariants) - 1}) {
        // Marked by hand, since this goes past useLit, which would otherwise build the two again.
        m.lit[f].tried = true;
        if (!m.linkLit(m.lit[f], f, error)) return false;
    }
    if (!link(m.sky, head, kSkyVs, kSkyFs, error) ||
        !link(m.line, head, kLineVs, kLineFs, error) || !link(m.ui, head, kUiVs, kUiFs, error) ||
        !link(m.depth, head, depthVs.c_str(), kDepthFs, error))
        return false;
    m.depthViewProj = m.depth.loc("uViewProj");
    glGenSamplers(1, &m.repeatSampler);
    glSamplerParameteri(m.repeatSampler, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glSamplerParameteri(m.repeatSampler, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glSamplerParameteri(m.repeatSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glSamplerParameteri(m.repeatSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glGenSamplers(1, &m.repeatNearest);
    glSamplerParameteri(m.repeatNearest, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glSamplerParameteri(m.repeatNearest, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glSamplerParameteri(m.repeatNearest, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glSamplerParameteri(m.repeatNearest, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Weak phones turn the sun's shadows off ("shadows": false); the map size is a setting too.
    m.shadowsWanted = Settings::getBool("shadows", true);
    m.shadowSize = std::clamp(int(Settings::getNumber("shadowMapSize", 2048)), 256, 4096);
    // Whether the device has shadow maps is learnt on a small one: the full map (16 MB at 2048)
    // is made when a sun first casts, and menus never pay for clearing it.
    glGenTextures(1, &m.shadowTex);
    glBindTexture(GL_TEXTURE_2D, m.shadowTex);
    // Smaller than the least size allowed above, so shadowPass is sure to make the full map before
    // it draws.
    m.shadowStorage = 16;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, m.shadowStorage, m.shadowStorage, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // With this, the shader's shadow sampler returns the result of comparing depths, 1 where the
    // light reaches, in place of the stored depth.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &m.shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, m.shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m.shadowTex, 0);
    // A colour target the depth shader may write to is left out: no draw buffers.
    GLenum none = GL_NONE;
    // The plural call is used because GLES has no glDrawBuffer.
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        Log::warning("Renderer: no shadow map on this device; the sun casts none");
        glDeleteFramebuffers(1, &m.shadowFbo);
        m.shadowFbo = 0;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    m.uiSdf = m.ui.loc("uSdf");
    // Joint matrices are read texel by texel: no filtering (float textures have none on GLES 3.0).
    glGenTextures(1, &m.boneTex);
    glBindTexture(GL_TEXTURE_2D, m.boneTex);
    // Four rows are room for 1024 joints; sendBones enlarges it when a frame needs more.
    m.boneRows = 4;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, Impl::kBonesPerRow * 3, m.boneRows, 0, GL_RGBA, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    m.bones.reserve(size_t(Impl::kBonesPerRow) * 12 * 4);
    // The depth program is built without linkLit, so its bone texture unit is set here, and it has
    // to be in use for that.
    glUseProgram(m.depth.id);
    glUniform1i(m.depth.loc("uBones"), 2);
    glUseProgram(0);
    // The bone texture stays on unit 2 from here on, so other code must keep off that unit.
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, m.boneTex);
    glActiveTexture(GL_TEXTURE0);
    glGenVertexArrays(1, &m.emptyVao);
    glGenBuffers(1, &m.instanceVbo);
    m.opaque.reserve(1024);
    m.blended.reserve(64);
    m.additive.reserve(64);
    m.instances.reserve(1024);

    // The pointers are recorded once: lineVbo gets new contents when lines are drawn but keeps its
    // name, and the same goes for the interface's buffers below.
    glGenVertexArrays(1, &m.lineVao);
    glBindVertexArray(m.lineVao);
    glGenBuffers(1, &m.lineVbo);
    glBindBuffer(GL_ARRAY_BUFFER, m.lineVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(LineVertex), (void*)offsetof(LineVertex, p));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(LineVertex), (void*)offsetof(LineVertex, c));

    glGenVertexArrays(1, &m.uiVao);
    glBindVertexArray(m.uiVao);
    glGenBuffers(1, &m.uiVbo);
    glBindBuffer(GL_ARRAY_BUFFER, m.uiVbo);
    glGenBuffers(1, &m.uiEbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.uiEbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UIVertex), (void*)offsetof(UIVertex, x));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UIVertex), (void*)offsetof(UIVertex, u));
    glEnableVertexAttribArray(2);
    // Normalised, so the four colour bytes reach the shader as 0..1: 255 becomes 1.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UIVertex), (void*)offsetof(UIVertex, rgba));
    glBindVertexArray(0);

    glGenTextures(1, &m.white);
    glBindTexture(GL_TEXTURE_2D, m.white);
    const uint8_t px[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    // GL's default filter expects smaller levels, and this texture has one only; without this it
    // would count as incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // A new context: every texture and mesh uploads again on first use.
    m.generation = ++g_contextGeneration;
    m.stats.gpuTextures = m.stats.gpuMeshes = 0;
    m.ready = true;
    return true;
}

void Renderer::shutdown() {
    // The context goes with the window; its objects go with it.
    impl_->ready = false;
    impl_->last = nullptr;
}

void Renderer::render(Runtime& rt, int W, int H) {
    Impl& m = *impl_;
    if (!m.ready || W <= 0 || H <= 0) return;
    m.last = &rt;
    m.lastW = W, m.lastH = H;
    // A frame's counts start over; what the GPU holds carries on.
    m.stats = RenderStats{.gpuTextures = m.stats.gpuTextures, .gpuMeshes = m.stats.gpuMeshes};
    // Joints are posed afresh each frame; the texture keeps its room.
    ++m.frameSerial;
    // Both must go back together: with an old bonesSent, sendBones could take this frame's joints
    // for sent.
    m.bones.clear();
    m.bonesSent = 0;
    RenderWorld& world = rt.system<RenderWorld>();
    glViewport(0, 0, W, H);
    // Start every frame from the same state, whatever the last pass left behind.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    // Black shows wherever no camera's viewport reaches, in place of an older frame.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    m.shadowPass(world);
    // shadowPass may have left the viewport at the size of its map.
    glViewport(0, 0, W, H);
    for (Camera* c : world.cameras())
        if (c->isActiveAndEnabled()) m.camera(rt, world, *c, W, H);
    m.debugLines(world, world.mainCamera(), W, H);
    if (ScreenLayer* layer = world.screenLayer()) m.uiPass(rt, *layer, world, W, H);
}

// Needs an earlier render call for the runtime and size. Fails with a reason in `error`, which may
// be null.
bool Renderer::screenshot(const std::string& path, std::string* error) {
    Impl& m = *impl_;
    if (!m.ready || !m.last) {
        if (error) *error = "no frame has been drawn yet";
        return false;
    }
    // Drawn again because the back buffer's contents are undefined after a swap. It counts as a
    // full frame, so the joint rates move on by one.
    render(*m.last, m.lastW, m.lastH);
    int W = m.lastW, H = m.lastH;
    std::vector<uint8_t> px(size_t(W) * H * 4), flipped(px.size());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    // GL hands over the bottom row first, while a PNG starts at the top: in a picture 600 high,
    // row 0 comes from row 599.
    for (int y = 0; y < H; ++y) std::copy_n(&px[size_t(H - 1 - y) * W * 4], size_t(W) * 4, &flipped[size_t(y) * W * 4]);
    // Blending can leave alpha below 255 in the window, which would make the saved picture partly
    // see-through.
    for (size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
    if (!stbi_write_png(path.c_str(), W, H, 4, flipped.data(), W * 4)) {
        if (error) *error = "cannot write '" + path + "'";
        return false;
    }
    return true;
}

}  // namespace engine
