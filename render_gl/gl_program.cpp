/*
 * Turns shader bodies kept as strings into linked GL programs, and holds the bodies for the scene,
 * shadow, present, outline and UI passes. Build sends a vertex and a fragment body through
 * Compile, which puts a version header, the caller's defines and shared helper functions in front,
 * so one body serves desktop GL and GLES and can be built in several variants. Attribute locations
 * are written into the bodies and have to match the vertex arrays: in the scene shaders the mesh
 * takes 0 to 2, the instance matrix 3 to 6 and the instance colour 7. A current GL context is
 * needed throughout.
 */
#include "render_gl/gl_program.h"

#include <string_view>
#include <vector>

namespace gl {
namespace {

// Put in front of both stages of every program. A stored 0.5 becomes 0.25 in linear light and
// returns to 0.5. The clamp comes before the root because the root of a negative number is
// undefined in GLSL.
const char* const kColorFunctions = R"(
// Colours as pictures store them (sRGB) to linear light and back, with a
// gamma of 2: within a few levels of the exact curve, at the price of a
// multiply and a square root, which a software renderer can afford per pixel.
vec3 ToLinear(vec3 c) { return c * c; }
vec3 ToSrgb(vec3 c) { return sqrt(clamp(c, 0.0, 1.0)); }
)";

// The tone curve, for the scene shaders: straight through the darks and
// mids, so colours stay true, with a shoulder that rolls bright light off
// toward white instead of clipping it flat.
const char* const kToneFunction = R"(
uniform float uExposure;
vec3 Tone(vec3 x) {
  x *= uExposure;
  const float knee = 0.6;
  vec3 over = max(x - knee, 0.0);
  return min(x, knee) + over / (1.0 + over / (1.0 - knee));
}
)";

// The version line has to come before any other code in a shader, so this goes first in the
// source. GLES gives fragment shaders no default precision for floats or shadow samplers; without
// these lines they would not compile.
std::string Header(bool fragment) {
  if (epoxy_is_desktop_gl()) return "#version 330 core\n";
  // Shadow lookups need full precision; every GLES 3.0 device has it.
  return fragment ? "#version 300 es\nprecision highp float;\nprecision highp sampler2DShadow;\n" : "#version 300 es\n";
}

// Returns 0 and fills `error` on failure; otherwise the caller owns the shader. Several defines
// need a line break between them, but the last may go without, since kColorFunctions begins with
// one.
GLuint Compile(GLenum kind, const char* body, const std::string& defines, std::string& error) {
  std::string source = Header(kind == GL_FRAGMENT_SHADER) + defines + kColorFunctions;
  // A plain text search, made before the preprocessor runs: a body that names the curve in a
  // disabled branch or a comment gets it too. At exposure 1 the curve leaves 0.5 alone, turns 1.0
  // into 0.8 and approaches 1 for very bright light.
  if (std::string_view(body).find("Tone(") != std::string_view::npos) source += kToneFunction;
  source += body;
  // Points into `source`, which must not change until glShaderSource has copied the text.
  const char* text = source.c_str();
  GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // At least one zeroed byte, so an empty log still reads as an empty string.
    std::vector<char> log(static_cast<size_t>(length > 0 ? length : 1));
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

Program::~Program() {
  if (id_) glDeleteProgram(id_);
}

// Both stages get the same defines, which keeps the vertex outputs and fragment inputs of a
// variant in step. On failure `error` says which stage failed, or that linking did.
bool Program::Build(const char* vertexBody, const char* fragmentBody, std::string& error,
                    const std::string& defines) {
  GLuint vs = Compile(GL_VERTEX_SHADER, vertexBody, defines, error);
  if (!vs) return false;
  GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentBody, defines, error);
  if (!fs) {
    // Not yet attached to a program, so nothing else would free it.
    glDeleteShader(vs);
    return false;
  }
  id_ = glCreateProgram();
  glAttachShader(id_, vs);
  glAttachShader(id_, fs);
  glLinkProgram(id_);
  // Attached shaders are only marked here; GL frees them when the program is deleted.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(id_, GL_LINK_STATUS, &ok);
  if (!ok) {
    // A longer log is cut to fit and still ends in a zero.
    char log[1024] = {};
    glGetProgramInfoLog(id_, sizeof log, nullptr, log);
    error = std::string("shader link: ") + log;
    // The failed program stays in id_ and is deleted by the destructor.
    return false;
  }
  return true;
}

// REFERENCE and SHADOWS exclude each other: with both, the fragment stage would use shadow inputs
// it never declares. The normal is divided by the squared axis scales before the matrix multiplies
// them back: at scale (2, 1, 1), (1, 1, 0) becomes (0.25, 1, 0), then (0.5, 1, 0), still square to
// the stretched surface. Normals facing away from the camera are flipped, so both sides of a sheet
// are lit. The shadow point is moved along the normal to keep a surface from shadowing itself. A
// point light at half its range gives a quarter of its strength, before the angle counts.
const char* const kSceneVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iColor;
uniform mat4 uViewProjection;
uniform vec3 uCameraPosition;
uniform int uLit;
#ifdef SHADOWS
uniform mat4 uShadowMatrix;  // world to the shadow map's texture space and depth
uniform float uShadowNormalOffset;
out vec3 vShadow;
#endif
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec3 vAlbedo;  // the colour as linear light
#ifndef REFERENCE
// The light is gathered per vertex: the sky and ground, the sun, up to four
// point lights. The game's surfaces are flat or small, and shaded per vertex
// they look the same as per pixel, at a fraction of a software renderer's
// time. Only the shadow is looked up per pixel.
uniform vec3 uSky;             // ambient from above, linear
uniform vec3 uGround;          // ambient from below (bounce), linear
uniform vec3 uLightDirection;  // where the light shines to
uniform vec3 uLightColor;      // colour times intensity, linear
uniform int uPointCount;
uniform vec4 uPointPosition[4];  // xyz, range
uniform vec3 uPointColor[4];
#ifdef SHADOWS
out vec3 vAmbient;   // all the light but the sun's
out vec3 vSunlight;  // the sun's where nothing is in its way
#else
out vec3 vShade;  // the albedo times all the light: a pixel brings in its texture and tones it
#endif
#endif
void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  vec4 world = model * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  // Rows of the inverse-transpose, cheaply: exact for rotations with any scale per axis.
  mat3 m = mat3(model);
  vec3 s = vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2]));
  vNormal = m * (aNormal / max(s, vec3(1e-8)));
  vUv = aUv;
  vColor = iColor;
#ifdef REFERENCE
  vAlbedo = iColor.rgb;
#else
  vAlbedo = uLit == 1 ? ToLinear(iColor.rgb) : iColor.rgb;
  vec3 n = normalize(vNormal);
  if (dot(n, uCameraPosition - vWorld) < 0.0) n = -n;
#ifdef SHADOWS
  vShadow = (uShadowMatrix * vec4(vWorld + n * uShadowNormalOffset, 1.0)).xyz;
#endif
  // Sky from above, bounce from the ground below: nothing goes black.
  vec3 ambient = mix(uGround, uSky, n.y * 0.5 + 0.5);
  for (int i = 0; i < 4; ++i) {
    if (i >= uPointCount) break;
    vec3 d = uPointPosition[i].xyz - vWorld;
    float dist = length(d);
    float fall = clamp(1.0 - dist / uPointPosition[i].w, 0.0, 1.0);
    ambient += uPointColor[i] * fall * fall * max(dot(n, d / max(dist, 1e-4)), 0.0);
  }
  vec3 sunlight = uLightColor * max(dot(n, -uLightDirection), 0.0);
#ifdef SHADOWS
  vAmbient = ambient;
  vSunlight = sunlight;
#else
  vShade = vAlbedo * (ambient + sunlight);
#endif
#endif
  gl_Position = uViewProjection * world;
}
)";

// With uDisc set, a quad is cut to a soft circle: alpha is full out to two thirds of the radius
// and fades to zero at the rim, so at 0.8 it is 0.6. Points outside the shadow map count as
// sunlit, and the map is not read where the sun adds nothing. Lit colours are multiplied in linear
// light, then toned, then converted back; toning after the conversion would change the look. Flat
// colours skip all of this.
const char* const kSceneFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec3 vAlbedo;
uniform int uLit;
uniform int uDisc;
uniform sampler2D uTexture;
#ifdef REFERENCE
uniform vec3 uCameraPosition;
uniform vec3 uSky;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform int uPointCount;
uniform vec4 uPointPosition[4];  // xyz, range
uniform vec3 uPointColor[4];
#elif defined(SHADOWS)
uniform highp sampler2DShadow uShadowMap;
uniform vec2 uShadowTexel;
in vec3 vShadow;
in vec3 vAmbient;
in vec3 vSunlight;
#else
in vec3 vShade;
#endif
out vec4 fragColor;

#ifdef SHADOWS
// Two filtered looks across the point (each a 2 x 2 comparison): a soft
// edge about three texels wide, for half the price of four.
float Sunlit() {
  if (any(lessThan(vShadow, vec3(0.0))) || any(greaterThan(vShadow, vec3(1.0)))) return 1.0;
  vec2 o = uShadowTexel * vec2(0.8, -0.6);
  float sum = texture(uShadowMap, vec3(vShadow.xy + o, vShadow.z));
  sum += texture(uShadowMap, vec3(vShadow.xy - o, vShadow.z));
  return sum * 0.5;
}
#endif

void main() {
  vec4 tex = texture(uTexture, vUv);  // a white one when the surface has none
  float alpha = vColor.a * tex.a;
  if (uDisc == 1) {
    float r = length(vUv - vec2(0.5)) * 2.0;
    alpha *= clamp((1.0 - r) * 3.0, 0.0, 1.0);
  }
  if (uLit == 0) {
    // Drawn flat: the colour exactly as given.
    fragColor = vec4(vColor.rgb * tex.rgb, alpha);
    return;
  }
#ifdef REFERENCE
  // The old look, lit per pixel: flat ambient, the sun, four point lights,
  // colours lit as stored.
  vec3 n = normalize(vNormal);
  if (dot(n, uCameraPosition - vWorld) < 0.0) n = -n;
  vec3 light = uSky + uLightColor * max(dot(n, -uLightDirection), 0.0);
  for (int i = 0; i < 4; ++i) {
    if (i >= uPointCount) break;
    vec3 d = uPointPosition[i].xyz - vWorld;
    float dist = length(d);
    float fall = clamp(1.0 - dist / uPointPosition[i].w, 0.0, 1.0);
    light += uPointColor[i] * fall * fall * max(dot(n, d / max(dist, 1e-4)), 0.0);
  }
  fragColor = vec4(vAlbedo * tex.rgb * light, alpha);
#elif defined(SHADOWS)
  vec3 light = vAmbient;
  if (max(vSunlight.r, max(vSunlight.g, vSunlight.b)) > 0.0) light += vSunlight * Sunlit();
  fragColor = vec4(ToSrgb(Tone(vAlbedo * ToLinear(tex.rgb) * light)), alpha);
#else
  fragColor = vec4(ToSrgb(Tone(vShade * ToLinear(tex.rgb))), alpha);
#endif
}
)";

// Uses the scene shader's locations for position and matrix, so the same mesh and instance buffers
// can be drawn from the light's view.
const char* const kShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
uniform mat4 uViewProjection;
void main() { gl_Position = uViewProjection * (mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPosition, 1.0)); }
)";

// Empty because depth is written without it; there is no colour output.
const char* const kShadowFragment = R"(
void main() {}
)";

// Needs no vertex data, just a draw of three vertices. Their numbers 0, 1 and 2 give the corners
// (-1, -1), (3, -1) and (-1, 3), which cover the screen with vUv running from 0 to 1 across the
// visible part.
const char* const kPresentVertex = R"(
out vec2 vUv;
void main() {
  // One triangle over the whole screen.
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vUv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const kPresentFragment = R"(
in vec2 vUv;
uniform sampler2D uScene;
uniform vec2 uTexel;
out vec4 fragColor;
float Luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
// A cheap edge filter where there is no multisampling: across a sharp step
// in brightness the pixel takes in its neighbours; flat areas stay as they
// are. Each of the two looks half a pixel off the diagonal is filtered, the
// average of four pixels: three looks see the eight around.
void main() {
  vec3 c = texture(uScene, vUv).rgb;
  vec3 a = texture(uScene, vUv + uTexel * 0.5).rgb;
  vec3 b = texture(uScene, vUv - uTexel * 0.5).rgb;
  float lc = Luma(c), la = Luma(a), lb = Luma(b);
  float range = max(lc, max(la, lb)) - min(lc, min(la, lb));
  float edge = clamp((range - 0.05) * 5.0, 0.0, 0.7);
  fragColor = vec4(mix(c, (a + b) * 0.5, edge), 1.0);
}
)";

const char* const kOutlineVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
uniform mat4 uViewProjection;
uniform vec3 uCenter;     // the outlined object's centre, world space
uniform vec2 uGrow;       // how far to push out, in clip units per axis (0 for the mask)
void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  vec4 clip = uViewProjection * (model * vec4(aPosition, 1.0));
  vec4 center = uViewProjection * vec4(uCenter, 1.0);
  vec2 away = clip.xy / clip.w - center.xy / center.w;
  float len = length(away);
  if (len > 1e-6) clip.xy += away / len * uGrow * clip.w;
  gl_Position = clip;
}
)";

// The colour is written as given, with no toning or conversion.
const char* const kOutlineFragment = R"(
uniform vec4 uColor;
out vec4 fragColor;
void main() { fragColor = uColor; }
)";

// Positions share the unit of uScreen and start at the bottom left: on an 800 by 600 screen, (0,
// 0) maps to (-1, -1) and (400, 300) to the middle. uScreen must not be zero.
const char* const kUiVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Tint and texture are multiplied as stored, without the scene's linear light, so a white texture
// shows the vertex colour unchanged.
const char* const kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTexture, vUv); }
)";

}  // namespace gl
