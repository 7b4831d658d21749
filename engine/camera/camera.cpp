/*
 * Picks the cameras that count as shown and converts points between world, viewport and screen
 * pixels. Screen conversions go through the viewport, with pixelRect supplying the rectangle. The
 * way from the world uses the view-projection matrix, while the way back rebuilds the point from
 * HalfHeightAt and aspect, so both must agree on field of view, size and aspect. No result is
 * cached: each call reads the transform, fields and screen size as they are then.
 */
#include "engine/camera/camera.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/platform.h"
#include "engine/scene/game_object.h"
#include "engine/scene/reflector.h"
#include "engine/scene/world.h"

namespace engine {

void ViewportRect::Reflect(Reflector<ViewportRect>& r) {
  r.Field("x", &ViewportRect::x)
      .Field("y", &ViewportRect::y)
      .Field("width", &ViewportRect::width)
      .Field("height", &ViewportRect::height);
}

void Camera::Reflect(Reflector<Camera>& r) {
  r.Field("orthographic", &Camera::orthographic)
      .Field("orthographicSize", &Camera::orthographicSize)
      .Field("fieldOfView", &Camera::fieldOfView)
      .Field("aspect", &Camera::aspect_)
      .Field("nearClipPlane", &Camera::nearClipPlane)
      .Field("farClipPlane", &Camera::farClipPlane)
      .Field("backgroundColor", &Camera::backgroundColor)
      .Field("clearFlags", &Camera::clearFlags)
      .Field("depth", &Camera::depth)
      .Field("cullingMask", &Camera::cullingMask)
      .Field("rect", &Camera::rect);
}

namespace {
bool Shows(const Camera& c) { return c.enabled() && c.gameObject().activeInHierarchy(); }
}  // namespace

// The first shown camera on an object tagged "MainCamera", in hierarchy
// order: found among the world's few cameras, not by a walk of every object.
Camera* Camera::main(const World& world) {
  for (Camera* c : world.FindObjectsOfType<Camera>())
    if (c->gameObject().tag() == "MainCamera" && Shows(*c)) return c;
  return nullptr;
}

std::vector<Camera*> Camera::allCameras(const World& world) {
  std::vector<Camera*> out;
  for (Camera* c : world.FindObjectsOfType<Camera>())
    if (Shows(*c)) out.push_back(c);
  // Stable, so cameras of equal depth keep the order in which the world lists them.
  std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  return out;
}

PixelRect Camera::pixelRect() const {
  const PlatformSettings& screen = gameObject().world().screen();
  const auto w = static_cast<float>(std::max(screen.screenWidth, 1));
  const auto h = static_cast<float>(std::max(screen.screenHeight, 1));
  // Both edges are clamped, not the width, so a rectangle hanging off the screen is cut there: x
  // -0.25 and width 0.5 on a 1000 pixel wide screen give 0 to 250.
  const float x0 = Mathf::Clamp01(rect.x) * w, x1 = Mathf::Clamp01(rect.x + rect.width) * w;
  const float y0 = Mathf::Clamp01(rect.y) * h, y1 = Mathf::Clamp01(rect.y + rect.height) * h;
  // Never narrower than a pixel, so conversions stay defined.
  return {x0, y0, std::max(x1 - x0, 1.0f), std::max(y1 - y0, 1.0f)};
}

float Camera::aspect() const {
  if (aspect_ > 0) return aspect_;
  const PixelRect r = pixelRect();
  return r.width / r.height;
}

float Camera::HalfHeightAt(float d) const {
  // The perspective view widens with distance: at 60 degrees and d = 10 this is 10 * tan(30
  // degrees), about 5.77. An orthographic view ignores d.
  return orthographic ? orthographicSize : d * std::tan(fieldOfView * 0.5f * kDeg2Rad);
}

Mat4 Camera::worldToCameraMatrix() const {
  // Builds the inverse of the camera's rotation and position directly, with unit scale, so the
  // scale of the camera's own object does not zoom or skew the view.
  const Quat toCamera = transform().rotation().inverse();
  Mat4 v = Mat4::TRS(toCamera * -transform().position(), toCamera, Vec3::one());
  // Camera space looks down -z in the renderer's convention.
  for (int c = 0; c < 4; ++c) v.m[c][2] = -v.m[c][2];
  return v;
}

Mat4 Camera::projectionMatrix() const {
  const float n = nearClipPlane, f = farClipPlane;
  Mat4 p;
  if (orthographic) {
    p.m[0][0] = 1.0f / (orthographicSize * aspect());
    p.m[1][1] = 1.0f / orthographicSize;
    p.m[2][2] = -2.0f / (f - n);
    p.m[3][2] = -(f + n) / (f - n);
  } else {
    const float cot = 1.0f / std::tan(fieldOfView * 0.5f * kDeg2Rad);
    p.m[0][0] = cot / aspect();
    p.m[1][1] = cot;
    // With m[3][2] this maps the depth range: at z = -n clip z is -n and w is n, giving -1; at z =
    // -f both are f, giving 1.
    p.m[2][2] = (f + n) / (n - f);
    // Puts the distance in front of the camera into w, so the divide by w makes far things
    // smaller.
    p.m[2][3] = -1.0f;
    p.m[3][2] = 2.0f * f * n / (n - f);
    // A new Mat4 is the identity, so the 1 left here would be added to w.
    p.m[3][3] = 0.0f;
  }
  return p;
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
  const Vec4 clip = viewProjectionMatrix() * Vec4{world.x, world.y, world.z, 1.0f};
  float w = clip.w;
  // A point level with the camera has w near 0; a tiny value of the same sign keeps the divide
  // defined. Behind the camera w is negative in perspective, so x and y come out mirrored there,
  // and callers can tell by a negative z.
  if (std::abs(w) < 1e-20f) w = std::copysign(1e-20f, w);
  // Distance along forward rather than clip depth, because ViewportToWorldPoint takes z in that
  // form.
  const float depth = Vec3::Dot(world - transform().position(), transform().forward());
  return {(clip.x / w + 1.0f) * 0.5f, (clip.y / w + 1.0f) * 0.5f, depth};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }

Vec3 Camera::ScreenToViewportPoint(Vec3 screen) const {
  const PixelRect r = pixelRect();
  return {(screen.x - r.x) / r.width, (screen.y - r.y) / r.height, screen.z};
}

Vec3 Camera::ViewportToScreenPoint(Vec3 viewport) const {
  const PixelRect r = pixelRect();
  return {r.x + viewport.x * r.width, r.y + viewport.y * r.height, viewport.z};
}

Vec3 Camera::ViewportToWorldPoint(Vec3 viewport) const {
  const float d = viewport.z;
  const float halfH = HalfHeightAt(d), halfW = halfH * aspect();
  // Maps 0..1 to -1..1 across the half extents: 0.5 lies on the camera's axis, and 0.75 is halfway
  // from there to the right or top edge.
  const Vec3 local{(viewport.x * 2.0f - 1.0f) * halfW, (viewport.y * 2.0f - 1.0f) * halfH, d};
  return transform().position() + transform().rotation() * local;
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const { return ViewportToWorldPoint(ScreenToViewportPoint(screen)); }

Ray Camera::ViewportPointToRay(Vec3 viewport) const {
  const Vec3 origin = ViewportToWorldPoint({viewport.x, viewport.y, nearClipPlane});
  // In perspective this needs a near plane above 0; at 0 the origin is the camera's position and
  // no direction is left.
  const Vec3 direction = orthographic ? transform().forward() : origin - transform().position();
  return {origin, direction};
}

Ray Camera::ScreenPointToRay(Vec3 screen) const { return ViewportPointToRay(ScreenToViewportPoint(screen)); }

}  // namespace engine

KNK_REFLECTED(engine::ViewportRect)
KNK_REFLECTED(engine::Camera)
