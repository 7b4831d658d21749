#include "render_gl/gl_program.h"

#include <vector>

namespace gl {
namespace {

std::string Header(bool fragment) {
  if (epoxy_is_desktop_gl()) return "#version 330 core\n";
  return fragment ? "#version 300 es\nprecision mediump float;\n" : "#version 300 es\n";
}

GLuint Compile(GLenum kind, const char* body, std::string& error) {
  std::string source = Header(kind == GL_FRAGMENT_SHADER) + body;
  const char* text = source.c_str();
  GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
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

bool Program::Build(const char* vertexBody, const char* fragmentBody, std::string& error) {
  GLuint vs = Compile(GL_VERTEX_SHADER, vertexBody, error);
  if (!vs) return false;
  GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentBody, error);
  if (!fs) {
    glDeleteShader(vs);
    return false;
  }
  id_ = glCreateProgram();
  glAttachShader(id_, vs);
  glAttachShader(id_, fs);
  glLinkProgram(id_);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(id_, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetProgramInfoLog(id_, sizeof log, nullptr, log);
    error = std::string("shader link: ") + log;
    return false;
  }
  return true;
}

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
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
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
  gl_Position = uViewProjection * world;
}
)";

const char* const kSceneFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
uniform int uLit;
uniform int uTextured;
uniform int uDisc;
uniform sampler2D uTexture;
uniform vec3 uCameraPosition;
uniform vec3 uAmbient;
uniform vec3 uLightDirection;  // where the light shines to
uniform vec3 uLightColor;      // colour times intensity
uniform int uPointCount;
uniform vec4 uPointPosition[4];  // xyz, range
uniform vec3 uPointColor[4];
out vec4 fragColor;
void main() {
  vec4 base = vColor;
  if (uTextured == 1) base *= texture(uTexture, vUv);
  if (uDisc == 1) {
    float r = length(vUv - vec2(0.5)) * 2.0;
    base.a *= clamp((1.0 - r) * 3.0, 0.0, 1.0);
  }
  vec3 rgb = base.rgb;
  if (uLit == 1) {
    vec3 n = normalize(vNormal);
    if (dot(n, uCameraPosition - vWorld) < 0.0) n = -n;
    vec3 light = uAmbient + uLightColor * max(dot(n, -uLightDirection), 0.0);
    for (int i = 0; i < 4; ++i) {
      if (i >= uPointCount) break;
      vec3 d = uPointPosition[i].xyz - vWorld;
      float dist = length(d);
      float fall = clamp(1.0 - dist / uPointPosition[i].w, 0.0, 1.0);
      light += uPointColor[i] * fall * fall * max(dot(n, d / max(dist, 1e-4)), 0.0);
    }
    rgb *= light;
  }
  fragColor = vec4(rgb, base.a);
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

const char* const kOutlineFragment = R"(
uniform vec4 uColor;
out vec4 fragColor;
void main() { fragColor = uColor; }
)";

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

const char* const kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTexture, vUv); }
)";

}  // namespace gl
