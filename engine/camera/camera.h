// Cameras: what the screen shows, and the conversions between world points,
// screen pixels and viewport fractions that picking and UI placement use.
//
// A camera looks along its object's forward (+z), up is its object's +y.
// Spaces:
//   screen    pixels, origin at the bottom-left of the screen; z is the
//             distance in front of the camera along its forward axis.
//   viewport  the camera's rectangle from (0, 0) bottom-left to (1, 1)
//             top-right; z as for the screen.
// The main camera is the first enabled camera on an active object tagged
// "MainCamera".
//
// Scene fields: "orthographic", "orthographicSize" (half the view's height in
// world units), "fieldOfView" (vertical, degrees), "aspect" (width / height;
// 0 follows the screen), "nearClipPlane", "farClipPlane", "backgroundColor",
// "clearFlags" (1 skybox, 2 solid colour, 3 depth only, 4 nothing), "depth"
// (cameras draw from low to high), "cullingMask" (a bit per layer), "rect"
// (the part of the screen it draws to, as viewport fractions).
#pragma once

#include <vector>

#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace engine {

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

// A rectangle in fractions of the screen, from the bottom-left.
struct ViewportRect {
  static constexpr const char* kTypeName = "ViewportRect";
  static void Reflect(Reflector<ViewportRect>& r);
  float x = 0, y = 0, width = 1, height = 1;
};

// A rectangle in pixels.
struct PixelRect {
  float x = 0, y = 0, width = 0, height = 0;
};

class Camera : public Component {
 public:
  static constexpr const char* kTypeName = "Camera";
  static void Reflect(Reflector<Camera>& r);

  // Null when there is none.
  static Camera* main(const World& world);
  // Enabled cameras on active objects, in drawing order (by depth).
  static std::vector<Camera*> allCameras(const World& world);
  // The same in the current engine's world (facades.h); null or none
  // without an engine.
  static Camera* main();
  static std::vector<Camera*> allCameras();

  // The current engine's screen size now (1080 x 1920 without an engine).
  static int screenWidth();
  static int screenHeight();
  // The part of the screen this camera draws to, in pixels.
  PixelRect pixelRect() const;
  float pixelWidth() const { return pixelRect().width; }
  float pixelHeight() const { return pixelRect().height; }

  // Width over height: as set, or else of the camera's pixel rectangle.
  float aspect() const;
  void SetAspect(float aspect) { aspect_ = aspect; }
  void ResetAspect() { aspect_ = 0; }

  // For the renderer, in the OpenGL convention: the view matrix takes world
  // points into a right-handed camera space looking down -z; the projection
  // takes those into clip space with depth from -1 (near) to 1 (far).
  Mat4 worldToCameraMatrix() const;
  Mat4 cameraToWorldMatrix() const { return worldToCameraMatrix().inverse(); }
  Mat4 projectionMatrix() const;
  Mat4 viewProjectionMatrix() const { return projectionMatrix() * worldToCameraMatrix(); }

  Vec3 WorldToScreenPoint(Vec3 world) const;
  Vec3 WorldToViewportPoint(Vec3 world) const;
  Vec3 ScreenToViewportPoint(Vec3 screen) const;
  Vec3 ViewportToScreenPoint(Vec3 viewport) const;
  // The world point at the viewport point, z in front of the camera.
  Vec3 ViewportToWorldPoint(Vec3 viewport) const;
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  // A ray from the near plane at that point: away from the camera's position
  // in perspective, along the camera's forward in orthographic views.
  Ray ViewportPointToRay(Vec3 viewport) const;
  Ray ScreenPointToRay(Vec3 screen) const;

  bool orthographic = false;
  float orthographicSize = 5;
  float fieldOfView = 60;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  Color backgroundColor{0.19f, 0.3f, 0.47f, 0};
  CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
  float depth = 0;
  int cullingMask = -1;  // every layer
  ViewportRect rect;

 private:
  // Half the view's height and width at distance `d` in front of the camera.
  float HalfHeightAt(float d) const;

  float aspect_ = 0;
};

}  // namespace engine
